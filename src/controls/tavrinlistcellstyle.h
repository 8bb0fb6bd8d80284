#pragma once

#include <QColor>
#include <QString>
#include <QtGlobal>

class ListDataSource;

// How a TavrinList draws one cell: first as its data source's look says (takeLook), then as the
// list's paint hook, where it has one, changes it (it is TavrinList::CellStyle there). Row and
// column are list terms; section and rowInSection are what getSectionByRow and getRowInSection
// give.
struct TavrinListCellStyle
{
    int row = -1;
    int column = -1;
    qint64 section = -1;
    qint64 rowInSection = -1;
    // The data source the row comes from: the list's own, or the one a snapshot of the list
    // keeps after the list has moved on to another.
    const ListDataSource *source = nullptr;
    bool header = false; // a section header row
    bool selected = false;
    QString text;   // the cell's text; the hook may replace it
    QString prefix; // put before and after the text, unless the text is empty
    QString suffix;
    int fontSize = 0; // the designed size (see FontSize); 0 keeps the list's font size
    bool bold = false;
    bool underline = false;
    QColor textColor;       // invalid: the palette's; not used while the row is selected
    QColor backgroundColor; // invalid: none

    // Takes the look the source gives the cell: bold, underline, suffix, and the colour of its
    // role for the appearance.
    void takeLook(bool darkAppearance);

    // The text as drawn: prefix, text and suffix, or nothing for an empty text.
    QString drawnText() const
    {
        // Most cells have neither: they keep their own text, without a copy.
        if (text.isEmpty() || (prefix.isEmpty() && suffix.isEmpty()))
            return text;
        return prefix + text + suffix;
    }
};
