#pragma once

#include <QLayout>
#include <QList>
#include <QRect>

// Places widgets at fixed pixel positions and keeps the distance of each anchored edge to the
// same edge of the area when the area is resized: a widget anchored left and right stretches,
// one anchored bottom (and not top) moves down with the bottom edge.
//
// Geometries are given for the area at its reference size, normally the window's designed
// content size; without one, the first size the layout is given serves.
class AnchorLayout : public QLayout
{
    Q_OBJECT

public:
    explicit AnchorLayout(QWidget *parent = nullptr, const QSize &referenceSize = {});
    ~AnchorLayout() override;

    void addWidget(QWidget *widget, const QRect &geometry,
                   Qt::Edges anchors = Qt::LeftEdge | Qt::TopEdge);
    QSize referenceSize() const { return m_referenceSize; }

    // Items added without a geometry (QLayout::addWidget) keep their current geometry,
    // anchored left and top.
    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Where a widget placed with geometry and anchors goes in an area of the given size.
    static QRect place(const QRect &geometry, Qt::Edges anchors, const QSize &reference,
                       const QRect &area);

    struct Entry
    {
        QLayoutItem *item;
        QRect geometry;
        Qt::Edges anchors;
    };

    QList<Entry> m_entries;
    QSize m_referenceSize;
};
