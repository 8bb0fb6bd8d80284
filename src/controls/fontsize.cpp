/*
 * Fixes a font's size in pixels, keeping its family, weight and style.
 */
#include "fontsize.h"

#include <QWidget>

namespace FontSize {

QFont designed(QFont font, int size)
{
    font.setPixelSize(size);
    return font;
}

void apply(QWidget *widget, int size)
{
    widget->setFont(designed(widget->font(), size));
}

} // namespace FontSize
