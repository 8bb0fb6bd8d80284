#pragma once

#include <QColor>

// A colour with one value for light appearance and one for dark. color() answers for the
// appearance the system has at the moment of the call, so a control coloured before the system
// switches keeps its colour and controls coloured afterwards get the new one.
class ColorGroup
{
public:
    constexpr ColorGroup(QRgb light, QRgb dark)
        : m_light(light)
        , m_dark(dark)
    {}

    QColor light() const { return QColor::fromRgb(m_light); }
    QColor dark() const { return QColor::fromRgb(m_dark); }
    QColor color() const;
    // For a caller that asked isDarkAppearance() once for many colours.
    QColor color(bool darkAppearance) const { return darkAppearance ? dark() : light(); }

private:
    QRgb m_light;
    QRgb m_dark;
};

// True when the application's palette is a dark one (light text on a dark window). Qt 6.4 has
// no colour-scheme query, so the palette's window and window-text lightness are compared; the
// palette follows the system on every platform Qt styles.
bool isDarkAppearance();

// The application's link colour and plain-label colour; each is one shared object.
const ColorGroup &LinkColorGroup();
const ColorGroup &LabelColorGroup();
