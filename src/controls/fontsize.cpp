#include "fontsize.h"

#include <QWidget>

namespace FontSize {

QFont written(QFont font, int size)
{
    font.setPixelSize(size);
    return font;
}

void apply(QWidget *widget, int size)
{
    widget->setFont(written(widget->font(), size));
}

} // namespace FontSize
