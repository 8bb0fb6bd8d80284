/*
 * Turns a cell's colour role into the colour to draw for the light or dark appearance.
 */
#include "celllook.h"

#include "colorgroup.h"

namespace {

constexpr ColorGroup kHeadingColour(qRgb(0x2A, 0x52, 0xBE), qRgb(0xB2, 0xFF, 0xFF));
constexpr ColorGroup kNameColour(qRgb(0, 0, 0), qRgb(0xFF, 0xFF, 0xFF));
// Orange in either appearance.
constexpr QRgb kSettlementColour = qRgb(0xFF, 0xA5, 0x00);

} // namespace

QColor CellLook::colourOf(Colour colour, bool darkAppearance)
{
    switch (colour) {
    case Colour::Own:
        break;
    case Colour::Link:
        return LinkColorGroup().color(darkAppearance);
    case Colour::Name:
        return kNameColour.color(darkAppearance);
    case Colour::Heading:
        return kHeadingColour.color(darkAppearance);
    case Colour::Settlement:
        return QColor::fromRgb(kSettlementColour);
    }
    // Reached for Own and for a value without a case: an invalid colour stands for the list's own.
    return QColor();
}
