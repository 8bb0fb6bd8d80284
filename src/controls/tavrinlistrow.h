#pragma once

#include <QStringList>
#include <QtGlobal>

// One row of a TavrinList as the list shows it, for what takes the table out of the window (the
// clipboard, a file, paper): each cell's text as drawn, with what the paint hook adds around it,
// and the cells the hook draws bold.
struct TavrinListRow
{
    bool header = false; // a section's header row
    QStringList cells;
    quint64 boldColumns = 0; // bit c set: column c is bold

    bool isBold(int column) const
    {
        return column >= 0 && column < 64 && (boldColumns >> column) & 1;
    }
};
