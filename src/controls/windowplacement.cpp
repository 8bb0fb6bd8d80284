#include "windowplacement.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// A frame as large as the common desktops draw one (Windows 10 at 100 %: a 31-pixel title bar,
// 8-pixel borders, most of them invisible), for a window the window system has not framed yet.
constexpr QMargins kTypicalFrame(8, 31, 8, 8);
// The window system frames a window within moments of its showing; a move after that is the
// user's, and is left alone.
constexpr int kFramingTimeMs = 2000;

int clampedStart(int start, int length, int areaStart, int areaLength)
{
    // The near edge wins where the window is longer than the area: its title bar stays on it.
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

// The frame of a window not shown yet: its own where the window system already knows it
// (Windows does once the native window exists), otherwise that of a window already on the
// screen, otherwise a typical one.
QMargins estimatedFrame(QWidget *window)
{
    if (const QWindow *handle = window->windowHandle(); handle && !handle->frameMargins().isNull())
        return handle->frameMargins();
    for (const QWindow *other : QGuiApplication::topLevelWindows()) {
        if (other->isVisible() && other->type() == Qt::Window && !other->frameMargins().isNull())
            return other->frameMargins();
    }
    return kTypicalFrame;
}

// Fits the window again once its real frame is known, where the estimate fell short: then the
// frame would stick out of the area it was fitted into.
class FrameWatch : public QObject
{
public:
    FrameWatch(QWidget *window, const QSize &minimum, const QRect &area)
        : QObject(window->windowHandle())
        , m_window(window)
        , m_minimum(minimum)
        , m_area(area)
    {
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, &QObject::deleteLater);
        window->windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose || event->type() == QEvent::Move
            || event->type() == QEvent::Resize) {
            if (!m_started) {
                m_started = true;
                m_deadline.start(kFramingTimeMs);
            }
            refit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void refit()
    {
        if (!m_window || !m_window->isVisible()
            || (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            return;
        const QMargins frame = m_window->windowHandle()->frameMargins();
        if (frame.isNull() || m_area.contains(m_window->frameGeometry()))
            return;
        const QRect client
            = WindowPlacement::fitted(m_window->geometry(), m_minimum, frame, m_area);
        if (client != m_window->geometry())
            m_window->setGeometry(client);
    }

    QPointer<QWidget> m_window;
    QSize m_minimum;
    QRect m_area;
    QTimer m_deadline;
    bool m_started = false;
};

std::optional<QList<int>> integersFromText(const QString &text, qsizetype count)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != count)
        return std::nullopt;
    QList<int> values;
    for (const QString &part : parts) {
        bool ok = false;
        const int value = part.trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        values.append(value);
    }
    return values;
}

} // namespace

namespace WindowPlacement {

QSize fittedSize(const QSize &designed, const QSize &minimum, const QMargins &frame,
                 const QRect &area)
{
    const QSize room = area.size().shrunkBy(frame);
    return designed.boundedTo(room).expandedTo(minimum);
}

QRect within(const QRect &client, const QMargins &frame, const QRect &area)
{
    const QRect outer = client.marginsAdded(frame);
    const QPoint topLeft(clampedStart(outer.x(), outer.width(), area.x(), area.width()),
                         clampedStart(outer.y(), outer.height(), area.y(), area.height()));
    return client.translated(topLeft - outer.topLeft());
}

QRect fitted(const QRect &client, const QSize &minimum, const QMargins &frame, const QRect &area)
{
    return within(QRect(client.topLeft(), fittedSize(client.size(), minimum, frame, area)), frame,
                  area);
}

QScreen *screenShowing(const QRect &frameRect)
{
    QScreen *best = nullptr;
    qint64 bestArea = 0;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect shown = screen->availableGeometry().intersected(frameRect);
        const qint64 area = qint64(shown.width()) * shown.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}

bool place(QWidget *window, const QSize &designed, const QSize &minimum,
           const std::optional<QRect> &kept, const QWidget *opener)
{
    window->winId(); // the native window, whose frame the window system may know already
    const QMargins frame = estimatedFrame(window);

    QScreen *keptScreen = kept ? screenShowing(kept->marginsAdded(frame)) : nullptr;
    QRect client;
    QRect area;
    if (keptScreen) {
        area = keptScreen->availableGeometry();
        client = fitted(*kept, minimum, frame, area);
    } else {
        const QWidget *over = opener ? opener->window() : nullptr;
        QScreen *screen = over && over->screen() ? over->screen() : window->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return false;
        area = screen->availableGeometry();
        QRect outer(QPoint(), fittedSize(designed, minimum, frame, area).grownBy(frame));
        outer.moveCenter(over && over->isVisible() ? over->frameGeometry().center()
                                                   : area.center());
        client = within(outer.marginsRemoved(frame), frame, area);
    }
    window->setGeometry(client);
    if (window->windowHandle())
        new FrameWatch(window, minimum, area);
    return keptScreen != nullptr;
}

QString rectToText(const QRect &rect)
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

std::optional<QRect> rectFromText(const QString &text)
{
    const auto values = integersFromText(text, 4);
    if (!values || values->at(2) <= 0 || values->at(3) <= 0)
        return std::nullopt;
    return QRect(values->at(0), values->at(1), values->at(2), values->at(3));
}

QString pointToText(const QPoint &point)
{
    return QStringLiteral("%1,%2").arg(point.x()).arg(point.y());
}

std::optional<QPoint> pointFromText(const QString &text)
{
    const auto values = integersFromText(text, 2);
    if (!values)
        return std::nullopt;
    return QPoint(values->at(0), values->at(1));
}

} // namespace WindowPlacement
