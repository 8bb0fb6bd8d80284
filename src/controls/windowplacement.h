#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QScreen;
class QWidget;

// Where a top-level window opens. A window opens at its designed size wherever the available
// area of its screen (the desktop less task bars and docks) holds it with its frame; on a smaller
// screen it gets what the area holds, down to its minimum. It never opens partly off its screen:
// where even the minimum does not fit, the title bar stays on the screen.
//
// Every rectangle here is a window's client area in device-independent pixels; the frame the
// window system draws around it is given as margins.
namespace WindowPlacement {

// The size a window of the given designed size gets in area.
QSize fittedSize(const QSize &designed, const QSize &minimum, const QMargins &frame,
                 const QRect &area);
// client moved the least distance that puts it, with its frame, inside area (its top left
// corner inside where it is larger than the area).
QRect within(const QRect &client, const QMargins &frame, const QRect &area);
// Both: client's size fitted, then moved inside area.
QRect fitted(const QRect &client, const QSize &minimum, const QMargins &frame, const QRect &area);

// The screen that shows most of frameRect, or none where it lies off every screen.
QScreen *screenShowing(const QRect &frameRect);

// Gives a window that is not shown yet its size and place: a kept client rectangle where it
// still lies on a screen (its size fitted to that screen), otherwise the designed size, centred
// on the window that opens it (or on the screen's available area without one). Where the frame
// is not known before the window is shown (X11), it is estimated, and the window is fitted
// again once the window system has framed it. Returns whether the kept rectangle was used.
bool place(QWidget *window, const QSize &designed, const QSize &minimum,
           const std::optional<QRect> &kept, const QWidget *opener = nullptr);

// A client rectangle as it is kept in the settings file, "x,y,width,height", and back; a text
// that is not four integers with a positive size gives none.
QString rectToText(const QRect &rect);
std::optional<QRect> rectFromText(const QString &text);
// A window's place, "x,y", and back.
QString pointToText(const QPoint &point);
std::optional<QPoint> pointFromText(const QString &text);

} // namespace WindowPlacement
