/*
 * Works out the text and weight of a list's cells for one row number, without the widget. The row
 * number is split into a section and a row within it, which decide what is asked of the source.
 * The source's look and then the paint hook are applied to each cell before its drawn text is
 * taken.
 */
#include "tablesnapshot.h"

TableSnapshot::TableSnapshot(std::shared_ptr<ListDataSource> source, SectionRows shown,
                             qint64 flatRows, int columns, CellPaintHook hook, QStringList headings)
    : m_source(std::move(source))
    , m_shown(std::move(shown))
    , m_flatRows(flatRows)
    , m_columns(columns)
    , m_hook(std::move(hook))
    , m_headings(std::move(headings))
{}

qint64 TableSnapshot::rowCount() const
{
    if (!m_source)
        return 0;
    return m_shown.isSectioned() ? m_shown.rowCount() : m_flatRows;
}

TavrinListRow TableSnapshot::row(qint64 row) const
{
    TavrinListRow shown;
    // Without a source, or for a row out of range, the caller gets a default-built row.
    if (!m_source || row < 0 || row >= rowCount())
        return shown;
    TavrinListCellStyle rowStyle;
    rowStyle.row = int(row);
    rowStyle.source = m_source.get();
    rowStyle.section = m_shown.sectionOf(row);
    rowStyle.rowInSection = m_shown.rowInSection(rowStyle.section, row);
    QStringList texts;
    if (!m_shown.isSectioned()) {
        texts = m_source->RowData(0, row);
    } else if (rowStyle.rowInSection == SectionRows::kHeaderRow) {
        rowStyle.header = true;
        texts = m_source->SectionTitle(rowStyle.section);
    } else {
        texts = m_source->RowData(rowStyle.section, rowStyle.rowInSection);
    }
    shown.header = rowStyle.header;
    shown.cells.reserve(m_columns);
    for (int column = 0; column < m_columns; ++column) {
        TavrinListCellStyle style = rowStyle;
        style.column = column;
        style.text = texts.value(column);
        // Colours are not kept: only the text and its weight leave the list.
        style.takeLook(false);
        if (m_hook)
            m_hook(style);
        shown.cells.append(style.drawnText());
        // One bit per column: bold columns 0 and 2 give 1 + 4 = 5. Column 64 and beyond do not
        // fit.
        if (style.bold && column < 64)
            shown.boldColumns |= quint64(1) << column;
    }
    return shown;
}
