/*
 * A clickable label that is given the link colour at construction.
 */
#include "searchstationbutton.h"

#include "colorgroup.h"

SearchStationButton::SearchStationButton(QWidget *parent)
    : ClickLabel(parent)
{
    setTextColor(LinkColorGroup().color());
}
