#include "listdatasource.h"

qint64 ListDataSource::RowCount(qint64) const
{
    return 0;
}

qint64 ListDataSource::SectionCount() const
{
    return 0;
}

QStringList ListDataSource::SectionTitle(qint64) const
{
    return {};
}

QStringList ListDataSource::RowData(qint64, qint64) const
{
    return {};
}

void ListDataSource::Beautify(TavrinList *, qint64)
{}

CellLook ListDataSource::cellLook(qint64, qint64, int) const
{
    return {};
}

// Every section expanded: a header row and all its rows. One pass over the sections per
// question, never one per row, and the counts are asked each time, so the answer follows the
// values behind the source.
SectionRows ListDataSource::sectionRows() const
{
    SectionRows rows(SectionCount());
    if (rows.isSectioned()) {
        for (qint64 section = 0; section < SectionCount(); ++section)
            rows.addSection(RowCount(section) + 1);
    }
    return rows;
}

qint64 ListDataSource::getSectionByRow(qint64 row) const
{
    return sectionRows().sectionOf(row);
}

qint64 ListDataSource::getRowInSection(qint64 section, qint64 row) const
{
    return sectionRows().rowInSection(section, row);
}
