#pragma once

#include "celllook.h"
#include "listdatasourcebase.h"
#include "sectionrows.h"

// The base class of every list model: an empty source by default, plus the mapping from a row of
// a fully expanded list (header rows included) to its section and its index within the section
// (SectionRows, over the source's counts as they are at each call).
class ListDataSource : public ListDataSourceBase
{
public:
    qint64 RowCount(qint64 section) const override;
    qint64 SectionCount() const override;
    QStringList SectionTitle(qint64 section) const override;
    QStringList RowData(qint64 section, qint64 row) const override;
    void Beautify(TavrinList *list, qint64 row) override;

    // How a cell is drawn beyond its text; row is SectionRows::kHeaderRow for a section's
    // header row. The list's own look unless a model says otherwise.
    virtual CellLook cellLook(qint64 section, qint64 row, int column) const;

    // Section of a list row; a row past the end belongs to the last section, and with no
    // sections the answer is -1.
    virtual qint64 getSectionByRow(qint64 row) const;
    // Index of a list row within the given section: SectionRows::kHeaderRow for the section's
    // header row, 0 for the first row under it, SectionRows::kNotInSection for a row outside it.
    // Meaningful when section is getSectionByRow(row).
    virtual qint64 getRowInSection(qint64 section, qint64 row) const;

private:
    SectionRows sectionRows() const;
};
