#pragma once

#include <QStringList>
#include <QtGlobal>

class TavrinList;

// What a TavrinList needs from the model it shows: rows grouped in sections, each row and each
// section header given as an array of cell texts, column 0 first. The names are the ones every
// model of the application implements, so they keep their capitals.
class ListDataSourceBase
{
public:
    virtual ~ListDataSourceBase() = default;

    virtual qint64 RowCount(qint64 section) const = 0;
    virtual qint64 SectionCount() const = 0;
    virtual QStringList SectionTitle(qint64 section) const = 0;
    virtual QStringList RowData(qint64 section, qint64 row) const = 0;
    // Styling hook for a row the list has just filled; called in flat mode only, once per row.
    virtual void Beautify(TavrinList *list, qint64 row) = 0;
};
