/*
 * Tells light from dark by the application palette, read afresh at each call, and holds the shared
 * colour pairs.
 */
#include "colorgroup.h"

#include <QGuiApplication>
#include <QPalette>

QColor ColorGroup::color() const
{
    return color(isDarkAppearance());
}

bool isDarkAppearance()
{
    const QPalette palette = QGuiApplication::palette();
    // Equal lightness counts as light, since the comparison is strict.
    return palette.color(QPalette::WindowText).lightness()
           > palette.color(QPalette::Window).lightness();
}

const ColorGroup &LinkColorGroup()
{
    static const ColorGroup group(qRgb(0, 165, 253), qRgb(91, 190, 255));
    return group;
}

const ColorGroup &LabelColorGroup()
{
    static const ColorGroup group(qRgb(44, 44, 46), qRgb(229, 229, 234));
    return group;
}
