/*
 * Gives a clickable label the link colour once, at construction.
 */
#include "searchroutebutton.h"

#include "colorgroup.h"

SearchRouteButton::SearchRouteButton(QWidget *parent)
    : ClickLabel(parent)
{
    setTextColor(LinkColorGroup().color());
}
