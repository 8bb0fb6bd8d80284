/*
 * Copies the source's look for one cell into its style; without a source or with a negative
 * column, nothing changes.
 */
#include "tavrinlistcellstyle.h"

#include "listdatasource.h"

void TavrinListCellStyle::takeLook(bool darkAppearance)
{
    if (!source || column < 0)
        return;
    const CellLook look = source->cellLook(section, rowInSection, column);
    bold = look.bold;
    underline = look.underline;
    suffix = look.suffix;
    textColor = CellLook::colourOf(look.colour, darkAppearance);
}
