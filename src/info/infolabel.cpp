/*
 * Creates labels at a designed place and widens them when their text does not fit. add stores that
 * place on the label and setText starts from it on each call, so a shorter text gets the designed
 * width back.
 */
#include "infolabel.h"

#include "controls/fontsize.h"
#include "controls/plainlabel.h"

#include <QLabel>

namespace InfoLabel {

namespace {
const char kDesigned[] = "designedGeometry";
} // namespace

QLabel *add(QWidget *window, const QString &name, const QString &text, const QRect &geometry,
            int fontSize)
{
    auto *label = new QLabel(window);
    label->setObjectName(name);
    PlainLabel::setUp(label);
    if (fontSize > 0)
        FontSize::apply(label, fontSize);
    label->setProperty(kDesigned, geometry);
    // Comes last, since it reads the stored geometry and measures with the font set above.
    setText(label, text);
    return label;
}

void setText(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setAccessibleName(text);
    QRect place = label->property(kDesigned).toRect();
    const int needed = label->fontMetrics().horizontalAdvance(text) + 2 * label->margin() + 2;
    if (needed > place.width() && label->parentWidget()) {
        const int width = qMin(needed, label->parentWidget()->width());
        // For x 130, width 100 and 140 needed, centre2 is 360 and x becomes (360 - 140) / 2 = 110.
        const int centre2 = 2 * place.x() + place.width(); // twice the centre, kept exact
        // setX moves the left edge alone, so the width must be set after it.
        place.setX(qMax(0, (centre2 - width) / 2));
        place.setWidth(width);
        if (place.right() >= label->parentWidget()->width())
            place.moveRight(label->parentWidget()->width() - 1);
    }
    label->setGeometry(place);
}

} // namespace InfoLabel
