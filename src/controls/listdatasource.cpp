#include "listdatasource.h"

#include <algorithm>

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

qint64 ListDataSource::getSectionByRow(qint64 row) const
{
    const qint64 sections = SectionCount();
    if (sections == 1)
        return 0;
    qint64 end = 0;
    for (qint64 section = 0; section < sections; ++section) {
        end += RowCount(section) + 1; // the section's rows and its header row
        if (row < end)
            return section;
    }
    return sections - 1;
}

qint64 ListDataSource::getRowInSection(qint64 section, qint64 row) const
{
    const qint64 sections = SectionCount();
    if (sections == 1)
        return row;

    // The answer is the number of rows 0..row that getSectionByRow gives to this section, less
    // two. Those rows form one run: a row belongs to a section when it lies at or past the end of
    // every earlier section and before the section's own end (the last section also takes every
    // row past the end), so the run is counted from the section ends instead of row by row.
    // Ends are compared with the largest earlier end, which keeps the count exact even for a
    // source that reports a negative row count.
    const auto runLength = [row](qint64 first, qint64 last) {
        return std::max<qint64>(std::min(last, row) - std::max<qint64>(first, 0) + 1, 0);
    };
    if (sections < 1) // every row maps to sections - 1
        return (section == sections - 1 ? runLength(0, row) : 0) - 2;

    qint64 reached = 0;
    qint64 end = 0;
    for (qint64 s = 0; s < sections; ++s) {
        end += RowCount(s) + 1;
        if (s == section)
            return runLength(reached, s == sections - 1 ? row : end - 1) - 2;
        reached = std::max(reached, end);
    }
    return -2;
}
