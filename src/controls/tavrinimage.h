#pragma once

#include <QPixmap>
#include <QWidget>

class QPainter;

// A canvas showing one picture at its natural size from the top-left corner. It reacts to
// nothing itself: the window holding it handles its clicks and, if it wants to draw more,
// its painting. It never takes the keyboard focus.
class TavrinImage : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QPixmap Image READ image WRITE setImage)

public:
    explicit TavrinImage(QWidget *parent = nullptr);

    QPixmap image() const { return m_image; }
    // A null picture is ignored: the picture shown stays as it was.
    void setImage(const QPixmap &picture);

signals:
    // A mouse button went down at (x, y), in the canvas's own coordinates.
    void mouseDown(int x, int y);
    // Emitted on every repaint after the picture has been drawn; area is the whole canvas.
    void paint(QPainter *painter, const QRect &area);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPixmap m_image;
};
