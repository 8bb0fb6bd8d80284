#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRect>
#include <QTransform>
#include <QWidget>

#include <algorithm>
#include <climits>

// What a widget draws as text, run by run, with the font and pen of each: the widget is rendered
// into a paint device whose engine keeps every text item, so a test reads what the real paint
// path (view, delegate, style) drew.
class TextRecorder : public QPaintDevice
{
public:
    struct Run
    {
        QPointF at; // in the widget's coordinates
        QString text;
        QFont font;
        QColor colour;
        bool underline = false;
    };

    explicit TextRecorder(QWidget *widget)
        : m_size(widget->size())
    {
        widget->render(this);
    }

    // The runs that start inside rect, left to right; their texts joined make the text drawn.
    QList<Run> runsIn(const QRect &rect) const
    {
        QList<Run> runs;
        for (const Run &run : m_engine.runs)
            if (rect.contains(run.at.toPoint()))
                runs << run;
        std::sort(runs.begin(), runs.end(),
                  [](const Run &a, const Run &b) { return a.at.x() < b.at.x(); });
        return runs;
    }
    static QString text(const QList<Run> &runs)
    {
        QString joined;
        for (const Run &run : runs)
            joined += run.text;
        return joined;
    }

    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        Engine()
            : QPaintEngine(AllFeatures)
        {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &state) override
        {
            if (state.state() & DirtyPen)
                m_pen = state.pen().color();
            if (state.state() & DirtyTransform)
                m_transform = state.transform();
        }
        // Shapes and pictures are not recorded.
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath &) override {}
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            runs << Run{m_transform.map(p), item.text(), item.font(), m_pen,
                        item.font().underline()
                            || item.renderFlags().testFlag(QTextItem::Underline)};
        }
        Type type() const override { return User; }

        QList<Run> runs;

    private:
        QColor m_pen;
        QTransform m_transform;
    };

    mutable Engine m_engine;
    QSize m_size;
};
