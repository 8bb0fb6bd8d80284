#pragma once

#include "listdatasource.h"
#include "sectionrows.h"
#include "tablesnapshot.h"
#include "tavrinlistcellstyle.h"
#include "tavrinlistrow.h"

#include <QString>
#include <QTreeView>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;
class TavrinListModel;

// A multi-column list filled from a ListDataSource. With more than one section every section
// shows as a header row (its title cells, tagged with the section index) followed by its rows one
// level in; with one section or none the rows are listed flat.
//
// Rows are counted as the list shows them: row 0 is the top row, header rows included, and the
// rows of a section the user collapsed are not counted. The data source says how its cells are
// drawn (ListDataSource::cellLook); the owning window sees clicks and handles keys through the
// hooks and signals below.
//
// `DataSource` and `ds` keep the names the windows use for the list's source; getSectionByRow and
// getRowInSection keep those of ListDataSource.
class TavrinList : public QTreeView
{
    Q_OBJECT

public:
    using CellStyle = TavrinListCellStyle;
    using CellPaintHook = std::function<void(CellStyle &style)>;
    // Return true to consume the press: the list then neither selects nor toggles anything.
    using CellClickHook = std::function<bool(int row, int column)>;
    // Return true to consume the key; otherwise the list handles it as usual.
    using KeyHook = std::function<bool(QKeyEvent *event)>;

    explicit TavrinList(QWidget *parent = nullptr);
    ~TavrinList() override;

    std::shared_ptr<ListDataSource> DataSource() const;
    // Discards every row and fills the list from source, also when it is the source already
    // shown: that is how a window shows new values of its model. Selection is cleared.
    void setDataSource(std::shared_ptr<ListDataSource> source);
    std::shared_ptr<ListDataSource> ds() const { return DataSource(); }

    qint64 getSectionByRow(qint64 row) const;
    qint64 getRowInSection(qint64 section, qint64 row) const;

    // Rows as shown, header rows included.
    int rowCount() const;
    // The section index (qint64) of a header row; an invalid QVariant for other rows.
    QVariant rowTag(int row) const;
    // Whether the row is a section's header row.
    bool isHeaderRow(int row) const { return rowTag(row).isValid(); }
    // 0 for header rows and for the rows of a flat list, 1 for a section's rows, -1 for no row.
    int rowDepth(int row) const;
    QString cellText(int row, int column) const;
    // The cell's style as the paint hook leaves it, for the cell at index drawn selected or not.
    // Its text is the text shown, without the prefix and suffix drawn around it.
    CellStyle cellStyle(const QModelIndex &index, bool selected) const;
    // The cell's text as drawn: after the paint hook has had its say (a prefix or suffix it adds
    // is part of it).
    QString shownCellText(int row, int column) const;
    // One row as shown, its cells joined by tabs; every row as shown, one line each, each line
    // ending in "\n" (a tab or line break inside a cell is a space there, so that a row stays
    // one line and a cell one column). This is what the copy commands put on the clipboard.
    QString rowText(int row) const;
    QString allRowsText() const;
    // Every row as shown, each cell as drawn; what the copy, save and print commands take.
    QList<TavrinListRow> rowsAsShown() const;
    // The same rows, taken now and read one by one when asked for.
    TableSnapshot snapshot() const;
    // Copy the selected row (nothing without one) or every row to the clipboard. Ctrl+C, the
    // edit menu's copy command and the list's context menu ("复制", "复制全部") use them. The
    // context menu also offers the actions the owner adds to the list (QWidget::addAction), after
    // a separator.
    void copySelectedRow() const;
    void copyAll() const;
    QModelIndex indexOfRow(int row, int column = 0) const;
    int rowOfIndex(const QModelIndex &index) const;
    // Selects a row (and makes it current and visible); a row that is not shown clears the
    // selection. selectedRow() is -1 when nothing is selected.
    void selectRow(int row);
    int selectedRow() const;

    // Reads one column's cells again from the data source and repaints them, keeping selection and
    // scroll position; for a model whose values changed but whose rows did not.
    void refreshColumn(int column);

    int columnCount() const;
    // Changing the column count rebuilds the rows from the current data source.
    void setColumnCount(int columns);
    // Column headings; the heading row itself shows with setHeaderHidden(false).
    void setHeadings(const QStringList &headings);
    QStringList headings() const;
    // Comma-separated widths, "11%" a share of the list's inner width, "40" pixels. Columns without
    // an entry keep their width.
    void setColumnWidths(const QString &widths);
    // Lets the user collapse and expand sections (with disclosure arrows). Without it every
    // section stays expanded.
    void setDisclosureEnabled(bool enabled);
    bool disclosureEnabled() const { return m_disclosure; }
    void setRowHeight(int height);
    int defaultRowHeight() const { return m_rowHeight; }

    // The designed font size of every cell; 0 keeps the list's own.
    void setCellFontSize(int size) { m_cellFontSize = size; }
    // The hook restyles a cell after its data source's look (ListDataSource::cellLook). It is
    // also asked when a screen reader reads a cell, so it should only style it.
    void setCellPaintHook(CellPaintHook hook) { m_paintHook = std::move(hook); }
    void setCellClickHook(CellClickHook hook) { m_clickHook = std::move(hook); }
    void setKeyHook(KeyHook hook) { m_keyHook = std::move(hook); }

    void doItemsLayout() override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

signals:
    // Emitted on every left-button press on a cell, after the click hook, consumed or not.
    void cellClicked(int row, int column);
    void cellDoubleClicked(int row, int column);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void updateGeometries() override;

private:
    void matchHeadingToAppearance();

    struct ColumnWidth
    {
        double value = 0;
        bool percent = false;
    };

    void expandSections();
    void applyColumnWidths();
    // Where each section's rows lie in the list as shown, recomputed after expanding or
    // collapsing.
    const SectionRows &shownRows() const;
    bool onDisclosureArrow(const QModelIndex &index, const QPoint &pos) const;

    TavrinListModel *m_model;
    bool m_disclosure = false;
    int m_rowHeight = 20;
    int m_cellFontSize = 0;
    std::vector<ColumnWidth> m_columnWidths;
    CellPaintHook m_paintHook;
    CellClickHook m_clickHook;
    KeyHook m_keyHook;
    mutable SectionRows m_shownRows;
    mutable bool m_shownRowsDirty = true;
    bool m_releaseConsumed = false;
};
