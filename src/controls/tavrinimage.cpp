/*
 * Paints a stored pixmap and passes further painting and mouse presses on as signals.
 */
#include "tavrinimage.h"

#include <QMouseEvent>
#include <QPainter>

TavrinImage::TavrinImage(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void TavrinImage::setImage(const QPixmap &picture)
{
    if (picture.isNull())
        return;
    m_image = picture;
    update();
}

void TavrinImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_image.isNull())
        painter.drawPixmap(0, 0, m_image);
    // The painter lives on this stack frame, so a slot must use it during the call and not keep
    // it.
    emit paint(&painter, rect());
}

void TavrinImage::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    emit mouseDown(at.x(), at.y());
}
