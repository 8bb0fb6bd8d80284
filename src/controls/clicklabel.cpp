/*
 * Brings mouse and keyboard presses together in the one mouseDown signal; a press delivered by
 * Accessibility arrives as a mouse event and takes the same path.
 */
#include "clicklabel.h"

#include "accessibility.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

ClickLabel::ClickLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText); // link texts come from the service
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    Accessibility::setLink(this);
}

void ClickLabel::setTextColor(const QColor &color)
{
    // The role is set in all colour groups, active, inactive and disabled alike.
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

QColor ClickLabel::textColor() const
{
    return palette().color(QPalette::WindowText);
}

void ClickLabel::mousePressEvent(QMouseEvent *event)
{
    // The event is marked and read before the emit, which comes last because a handler may close
    // the window holding this label.
    event->ignore();
    const QPoint at = event->position().toPoint();
    Q_EMIT mouseDown(at.x(), at.y());
}

void ClickLabel::keyPressEvent(QKeyEvent *event)
{
    const bool press = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
                       || event->key() == Qt::Key_Space;
    // Ctrl or Alt with these keys goes to QLabel instead; Shift+Return still counts as a press.
    if (!press || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        QLabel::keyPressEvent(event);
        return;
    }
    event->accept();
    Q_EMIT mouseDown(0, 0);
}

void ClickLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // A label draws no focus of its own; without this the keyboard user cannot see where it is.
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}
