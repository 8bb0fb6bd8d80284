#pragma once

#include "listdatasource.h"
#include "sectionrows.h"
#include "tavrinlistcellstyle.h"
#include "tavrinlistrow.h"

#include <QStringList>

#include <functional>
#include <memory>

// The rows of a TavrinList as it shows them at one moment: its data source (which never changes
// once built), the sections then collapsed and the paint hook that restyles its cells. A row is
// read from the source when asked for and kept nowhere, so taking a table of a million rows out
// of the window costs the memory of one row; what the window shows later changes nothing here.
class TableSnapshot
{
public:
    using CellPaintHook = std::function<void(TavrinListCellStyle &style)>;

    TableSnapshot() = default;
    TableSnapshot(std::shared_ptr<ListDataSource> source, SectionRows shown, qint64 flatRows,
                  int columns, CellPaintHook hook, QStringList headings);

    qint64 rowCount() const;
    // Row 0 is the top row, header rows included; each cell's text as drawn.
    TavrinListRow row(qint64 row) const;
    const QStringList &headings() const { return m_headings; }

private:
    std::shared_ptr<ListDataSource> m_source;
    SectionRows m_shown;
    qint64 m_flatRows = 0; // the rows of a list without sections
    int m_columns = 0;
    CellPaintHook m_hook;
    QStringList m_headings;
};
