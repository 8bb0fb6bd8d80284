#pragma once

#include <QColor>
#include <QLabel>

// A label that acts on a press: it reports the mouse press as mouseDown and, so the keyboard
// reaches it too, takes focus by Tab and reports Return, Enter and Space as a press at (0, 0).
// It never handles the press itself: the event goes on to its parent as not handled.
class ClickLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ClickLabel(QWidget *parent = nullptr);

    void setTextColor(const QColor &color);
    QColor textColor() const;

Q_SIGNALS:
    void mouseDown(int x, int y);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
