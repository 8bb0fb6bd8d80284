#pragma once

#include <QColor>
#include <QString>

// How a model asks for one of its cells to be drawn, beyond its text: the same answer serves
// the screen, a screen reader, the saved table and the printout. The colour is named by its
// role; the list picks the role's colour for the light or dark appearance when it draws.
struct CellLook
{
    enum class Colour {
        Own,        // the list's text colour
        Link,       // the application's link colour: a cell a click acts on
        Name,       // a station's name
        Heading,    // a section's header row
        Settlement, // a settlement station's name
    };

    Colour colour = Colour::Own;
    bool bold = false;
    bool underline = false;
    QString suffix; // drawn after a text that is not empty

    // The role's colour for the appearance; invalid for the list's own.
    static QColor colourOf(Colour colour, bool darkAppearance);
};
