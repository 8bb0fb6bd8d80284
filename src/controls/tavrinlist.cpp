/*
 * Shows a ListDataSource in a QTreeView and translates between model indexes and row numbers
 * counted as shown. That translation rests on a cached SectionRows: whatever may change the shown
 * rows marks it dirty, and the next query rebuilds it. A cell's style is put together in
 * cellStyle, with the source's look first and the paint hook after it; copied text takes the same
 * steps through a snapshot. Presses and keys go to the owner's hooks first and reach the tree view
 * when no hook consumes them.
 */
#include "tavrinlist.h"

#include "colorgroup.h"
#include "tableexport.h"
#include "tavrinlistdelegate.h"
#include "tavrinlistmodel.h"

#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleFactory>

#include <algorithm>
#include <utility>

TavrinList::TavrinList(QWidget *parent)
    : QTreeView(parent)
    , m_model(new TavrinListModel(this))
{
    setModel(m_model);
    // Both callbacks read the list's state when they are called, so a new row height or paint hook
    // needs no new delegate.
    setItemDelegate(new TavrinListDelegate(
        this, [this] { return m_rowHeight; },
        [this](const QModelIndex &index, bool selected) -> std::optional<CellStyle> {
            return cellStyle(index, selected);
        }));
    setUniformRowHeights(true);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    setEditTriggers(NoEditTriggers);
    setAllColumnsShowFocus(true);
    setHeaderHidden(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // QTreeView starts with decoration, expandable items and double-click expansion switched on;
    // this brings them in line with m_disclosure, which starts false.
    setDisclosureEnabled(false);
    // Screen readers read a cell as it is shown: with the text the paint hook gives it, but
    // without the prefix and suffix, which only decorate it.
    m_model->setShownText([this](const QModelIndex &index) {
        return cellStyle(index, selectionModel()->isSelected(index)).text;
    });

    // Marking is all that happens here. The rebuild waits for the next shownRows() call, so a run
    // of changes costs one rebuild.
    const auto layoutChanged = [this] {
        m_shownRowsDirty = true;
    };
    connect(m_model, &QAbstractItemModel::modelReset, this, layoutChanged);
    connect(this, &QTreeView::expanded, this, layoutChanged);
    connect(this, &QTreeView::collapsed, this, layoutChanged);
}

TavrinList::~TavrinList() = default;

std::shared_ptr<ListDataSource> TavrinList::DataSource() const
{
    return m_model->source();
}

void TavrinList::setDataSource(std::shared_ptr<ListDataSource> source)
{
    m_model->setSource(std::move(source));
    m_shownRowsDirty = true;
    // A sectioned list is done once its sections are open; the Beautify pass below is for flat
    // lists.
    if (m_model->isSectioned()) {
        expandSections();
        return;
    }
    // This pointer keeps the source alive through the loop, even if Beautify, which is handed the
    // list, sets another source.
    const std::shared_ptr<ListDataSource> ds = m_model->source();
    if (!ds)
        return;
    const int rows = m_model->rowCount();
    for (int row = 0; row < rows; ++row)
        ds->Beautify(this, row);
}

void TavrinList::expandSections()
{
    expandAll();
    m_shownRowsDirty = true;
}

// Rebuilds the cache when it is dirty, which is why a const method can change the mutable members.
// The reference shows the new layout after a later rebuild, so keep a copy where the old one is
// needed.
const SectionRows &TavrinList::shownRows() const
{
    if (!m_shownRowsDirty)
        return m_shownRows;
    const qint64 sections = m_model->sectionCount();
    // With sections of 3 and 4 rows and the second one collapsed, the calls below add 4 and 1,
    // which makes 5 shown rows.
    m_shownRows = SectionRows(sections);
    if (m_model->isSectioned()) {
        // A collapsed section shows its header row only.
        for (int section = 0; section < int(sections); ++section)
            m_shownRows.addSection(
                1 + (isExpanded(m_model->index(section, 0)) ? m_model->rowsInSection(section) : 0));
    }
    m_shownRowsDirty = false;
    return m_shownRows;
}

qint64 TavrinList::getSectionByRow(qint64 row) const
{
    return shownRows().sectionOf(row);
}

qint64 TavrinList::getRowInSection(qint64 section, qint64 row) const
{
    return shownRows().rowInSection(section, row);
}

int TavrinList::rowCount() const
{
    if (!m_model->isSectioned())
        return m_model->rowCount();
    return int(shownRows().rowCount());
}

QModelIndex TavrinList::indexOfRow(int row, int column) const
{
    if (row < 0)
        return {};
    if (!m_model->isSectioned())
        return m_model->index(row, column);
    const SectionRows &shown = shownRows();
    if (row >= shown.rowCount())
        return {};
    const int section = int(shown.sectionOf(row));
    const qint64 start = shown.start(section);
    if (row == start)
        return m_model->index(section, column);
    // The header takes the section's first row, hence the 1: in a section starting at 4, row 6 is
    // child 6 - 4 - 1 = 1. Rows hang from the header's column 0, whichever column is asked for.
    return m_model->index(int(row - start - 1), column, m_model->index(section, 0));
}

// The reverse of indexOfRow. It gives -1 for an index of another model and for a row hidden in a
// collapsed section.
int TavrinList::rowOfIndex(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != m_model)
        return -1;
    if (!m_model->isSectioned())
        return index.row();
    const QModelIndex header = index.parent();
    if (!header.isValid())
        return int(shownRows().start(index.row()));
    const SectionRows &shown = shownRows();
    const qint64 start = shown.start(header.row());
    // The header row is taken off. A collapsed section spans one row, so this is 0 and none of its
    // rows passes the test below.
    const qint64 rows = shown.end(header.row()) - start - 1;
    return index.row() < rows ? int(start + 1 + index.row()) : -1;
}

QVariant TavrinList::rowTag(int row) const
{
    // An invalid index yields an invalid QVariant, so a row that is not shown counts as no header
    // row.
    return indexOfRow(row).data(TavrinListModel::RowTagRole);
}

int TavrinList::rowDepth(int row) const
{
    const QModelIndex index = indexOfRow(row);
    if (!index.isValid())
        return -1;
    return index.parent().isValid() ? 1 : 0;
}

QString TavrinList::cellText(int row, int column) const
{
    // This is the model's own text, before the paint hook and without prefix or suffix;
    // shownCellText gives the drawn one.
    return indexOfRow(row, column).data().toString();
}

TavrinList::CellStyle TavrinList::cellStyle(const QModelIndex &index, bool selected) const
{
    CellStyle style;
    style.row = rowOfIndex(index);
    style.column = index.column();
    style.section = getSectionByRow(style.row);
    style.rowInSection = getRowInSection(style.section, style.row);
    style.header = index.data(TavrinListModel::RowTagRole).isValid();
    // A plain pointer that does not keep the source alive, so a hook should not store it.
    style.source = m_model->source().get();
    style.selected = selected;
    style.text = index.data().toString();
    style.fontSize = m_cellFontSize;
    style.takeLook(isDarkAppearance());
    // The hook runs last: it sees the finished style, and what it sets is not overwritten by the
    // source's look.
    if (m_paintHook)
        m_paintHook(style);
    return style;
}

QString TavrinList::shownCellText(int row, int column) const
{
    const QModelIndex index = indexOfRow(row, column);
    if (!index.isValid())
        return QString();
    // Styled as not selected, so a hook that looks at the selection does not make the text vary
    // with it.
    return cellStyle(index, false).drawnText();
}

QString TavrinList::rowText(int row) const
{
    // tabText ends each line with a line break; chopped(1) takes it off, so a single row is pasted
    // without one.
    return QString::fromUtf8(TableExport::tabText({snapshot().row(row)})).chopped(1);
}

QString TavrinList::allRowsText() const
{
    return QString::fromUtf8(TableExport::tabText(rowsAsShown()));
}

QList<TavrinListRow> TavrinList::rowsAsShown() const
{
    // One snapshot serves the whole loop, so the row count and the rows belong to the same state
    // of the list.
    const TableSnapshot table = snapshot();
    QList<TavrinListRow> rows;
    rows.reserve(table.rowCount());
    for (qint64 row = 0; row < table.rowCount(); ++row)
        rows.append(table.row(row));
    return rows;
}

TableSnapshot TavrinList::snapshot() const
{
    // The snapshot gets its own copy of the shown rows and a share in the source, so later
    // collapsing or a new source does not reach it. Its flat row count is used for lists without
    // sections, hence 0 otherwise.
    return TableSnapshot(m_model->source(), shownRows(),
                         m_model->isSectioned() ? 0 : m_model->rowCount(), columnCount(),
                         m_paintHook, headings());
}

void TavrinList::copySelectedRow() const
{
    const int row = selectedRow();
    if (row >= 0)
        QGuiApplication::clipboard()->setText(rowText(row));
}

void TavrinList::copyAll() const
{
    QGuiApplication::clipboard()->setText(allRowsText());
}

void TavrinList::selectRow(int row)
{
    const QModelIndex index = indexOfRow(row);
    if (!index.isValid()) {
        // Unlike clearSelection(), clear() also drops the current index, so no row stays current.
        selectionModel()->clear();
        return;
    }
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                 | QItemSelectionModel::Rows);
    scrollTo(index);
}

int TavrinList::selectedRow() const
{
    // selectedRows() lists the rows selected across all columns, by their index in column 0. A
    // selected row inside a collapsed section still gives -1, through rowOfIndex.
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rowOfIndex(rows.first());
}

void TavrinList::refreshColumn(int column)
{
    m_model->refreshColumn(column);
}

int TavrinList::columnCount() const
{
    return m_model->columns();
}

void TavrinList::setColumnCount(int columns)
{
    // An unchanged count must not rebuild the rows, as that would reopen the sections the user
    // collapsed.
    if (columns == m_model->columns())
        return;
    m_model->setColumns(columns);
    // The rows are new after the change, so all sections are opened again, including those
    // collapsed before.
    if (m_model->isSectioned())
        expandSections();
    // A column that has just appeared may already have an entry in the stored widths.
    applyColumnWidths();
}

void TavrinList::setHeadings(const QStringList &headings)
{
    m_model->setHeadings(headings);
}

QStringList TavrinList::headings() const
{
    return m_model->headings();
}

// "11%, 40" is stored as a share of 11 and as 40 pixels. Entries belong to columns by position, so
// in "40,,20" the empty middle entry leaves column 1 alone and 20 goes to column 2.
void TavrinList::setColumnWidths(const QString &widths)
{
    m_columnWidths.clear();
    for (const QString &part : widths.split(u',')) {
        QString entry = part.trimmed();
        ColumnWidth width;
        width.percent = entry.endsWith(u'%');
        if (width.percent)
            entry.chop(1);
        bool ok = false;
        width.value = entry.trimmed().toDouble(&ok);
        if (!ok || width.value < 0)
            width.value = -1; // keeps the column's width
        m_columnWidths.push_back(width);
    }
    header()->setStretchLastSection(m_columnWidths.empty());
    applyColumnWidths();
}

void TavrinList::applyColumnWidths()
{
    const int available = viewport()->width();
    // Entries beyond the last column wait unused, and columns beyond the last entry are not
    // touched.
    const int columns = std::min(columnCount(), int(m_columnWidths.size()));
    // Shares are rounded on their running total so that they add up to the full width.
    double percentBefore = 0;
    for (int column = 0; column < columns; ++column) {
        const ColumnWidth &width = m_columnWidths[size_t(column)];
        if (width.value < 0)
            continue;
        if (!width.percent) {
            header()->resizeSection(column, qRound(width.value));
            continue;
        }
        // With 101 pixels and two shares of 50%, the edges fall at 0, 51 and 101, giving widths of
        // 51 and 50; rounding each share by itself would give 51 twice. Shares are taken of the
        // full width, with pixel columns not deducted.
        const int left = qRound(available * percentBefore / 100);
        percentBefore += width.value;
        header()->resizeSection(column, qRound(available * percentBefore / 100) - left);
    }
}

void TavrinList::setDisclosureEnabled(bool enabled)
{
    m_disclosure = enabled;
    setRootIsDecorated(enabled);
    // Items that are not expandable cannot be collapsed by clicks or keys either.
    setItemsExpandable(enabled);
    setExpandsOnDoubleClick(enabled);
    // Once disclosure is off the user cannot open a section any more, so collapsed ones are opened
    // now.
    if (!enabled && m_model->isSectioned())
        expandSections();
}

void TavrinList::setRowHeight(int height)
{
    // Zero and negative heights become 1. The new layout makes the view ask the delegate for the
    // height again.
    m_rowHeight = std::max(height, 1);
    scheduleDelayedItemsLayout();
}

void TavrinList::doItemsLayout()
{
    QTreeView::doItemsLayout();
    // Marked after the base call, so that a cache rebuilt while the layout was under way is
    // dropped as well.
    m_shownRowsDirty = true;
}

void TavrinList::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                             const QList<int> &roles)
{
    // A column read again over a whole section (refreshColumn): Qt would work out the rect of
    // every row of the range, thousands on a long line, to repaint what is on screen. Rows are
    // all one height and changed texts move nothing, so the column's strip of the viewport is
    // the same answer at once.
    const bool oneColumn = topLeft.isValid() && bottomRight.isValid()
                           && topLeft.column() == bottomRight.column()
                           && topLeft.parent() == bottomRight.parent();
    // The shortcut needs equal row heights and a range of several rows; a change within one row
    // goes the usual way.
    if (oneColumn && uniformRowHeights() && topLeft.row() != bottomRight.row()) {
        const int column = topLeft.column();
        viewport()->update(columnViewportPosition(column), 0, columnWidth(column),
                           viewport()->height());
        // Skipping the base call also skips its notice to assistive tools, so it is sent from here
        // when one is active.
        if (QAccessible::isActive()) {
            QAccessibleTableModelChangeEvent event(this,
                                                   QAccessibleTableModelChangeEvent::DataChanged);
            event.setFirstRow(topLeft.row());
            event.setLastRow(bottomRight.row());
            event.setFirstColumn(column);
            event.setLastColumn(column);
            QAccessible::updateAccessibility(&event);
        }
        return;
    }
    QTreeView::dataChanged(topLeft, bottomRight, roles);
}

void TavrinList::updateGeometries()
{
    // Every change of which rows are shown ends up here, also those made through QTreeView
    // slots that emit nothing (expandAll, collapseAll, expandToDepth).
    m_shownRowsDirty = true;
    QTreeView::updateGeometries();
}

// Tells the arrow from the rest of a header row, because a press on the arrow must go to the tree
// view without being reported as a cell click. A section without rows has no arrow, so its
// indentation counts as part of the cell.
bool TavrinList::onDisclosureArrow(const QModelIndex &index, const QPoint &pos) const
{
    // The tree column's visual rect starts after the indentation, where the arrow is drawn.
    return rootIsDecorated() && index.column() == 0
           && index.data(TavrinListModel::RowTagRole).isValid()
           && m_model->rowsInSection(index.row()) > 0 && pos.x() < visualRect(index).left();
}

void TavrinList::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (event->button() == Qt::LeftButton && index.isValid() && !onDisclosureArrow(index, pos)) {
        // Row and column are worked out before the hook runs: it may refill the list and leave the
        // index stale, while the signal after it still needs both.
        const int row = rowOfIndex(index);
        const int column = index.column();
        const bool consumed = m_clickHook && m_clickHook(row, column);
        emit cellClicked(row, column);
        if (consumed) {
            // The tree view never saw this press, so the flag tells mouseReleaseEvent to keep the
            // matching release from it too.
            m_releaseConsumed = true;
            event->accept();
            return;
        }
    }
    QTreeView::mousePressEvent(event);
}

void TavrinList::mouseReleaseEvent(QMouseEvent *event)
{
    // The release of a consumed press must not select or toggle either.
    if (std::exchange(m_releaseConsumed, false)) {
        // The exchange has already lowered the flag, so the next release goes to the tree view
        // again.
        event->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void TavrinList::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (event->button() == Qt::LeftButton && index.isValid() && !onDisclosureArrow(index, pos))
        emit cellDoubleClicked(rowOfIndex(index), index.column());
    // The tree view still gets the event after the signal, and opens or closes a section where
    // disclosure is enabled.
    QTreeView::mouseDoubleClickEvent(event);
}

void TavrinList::keyPressEvent(QKeyEvent *event)
{
    // The hook comes before the copy check, so an owner can give Ctrl+C another meaning.
    if (m_keyHook && m_keyHook(event)) {
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copySelectedRow();
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

bool TavrinList::event(QEvent *event)
{
    // Ctrl+C is the list's own while it has the focus, also when a menu item carries it.
    if (event->type() == QEvent::ShortcutOverride
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        // An accepted override makes Qt deliver the combination as an ordinary key press, which
        // brings it to keyPressEvent instead of the menu item's shortcut.
        event->accept();
        return true;
    }
    return QTreeView::event(event);
}

void TavrinList::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copy = menu.addAction(QStringLiteral("复制"), this, &TavrinList::copySelectedRow);
    copy->setObjectName(QStringLiteral("TavrinListCopy"));
    // The state is read once as the menu is built, which is enough because the menu is made anew
    // for each request.
    copy->setEnabled(selectedRow() >= 0);
    QAction *copyAll = menu.addAction(QStringLiteral("复制全部"), this, &TavrinList::copyAll);
    copyAll->setObjectName(QStringLiteral("TavrinListCopyAll"));
    copyAll->setEnabled(rowCount() > 0);
    if (!actions().isEmpty()) {
        menu.addSeparator();
        // addActions does not take ownership, so the owner's actions outlive this local menu.
        menu.addActions(actions());
    }
    menu.exec(event->globalPos());
    event->accept();
}

void TavrinList::resizeEvent(QResizeEvent *event)
{
    // Also called when only the viewport changes size, e.g. as the scroll bar comes and goes.
    QTreeView::resizeEvent(event);
    // Columns with a valid entry are set again, pixel widths included, so a width the user drags
    // in the heading lasts until the next resize.
    applyColumnWidths();
}

void TavrinList::changeEvent(QEvent *event)
{
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        matchHeadingToAppearance();
}

// The native Windows style draws heading sections from the system theme, light whatever the
// palette says, but their text from the palette: in a dark appearance, light text on a light
// heading. There the heading is drawn by Fusion, which follows the palette; in a light
// appearance, and with every other style, it keeps the list's own style.
void TavrinList::matchHeadingToAppearance()
{
    // Created on the first call and shared by all lists. setStyle does not take ownership, so the
    // application object is made its parent and deletes it.
    static QStyle *const fusion = [] {
        QStyle *style = QStyleFactory::create(QStringLiteral("Fusion"));
        style->setParent(QCoreApplication::instance());
        return style;
    }();
    const bool themedHeading = style()->name() == u"windowsvista";
    QStyle *const wanted = themedHeading && isDarkAppearance() ? fusion : style();
    // Comparing first avoids restyling the header for nothing. Passing null takes the header's own
    // style off, so that it follows later changes of the application's style.
    if (header()->style() != wanted)
        header()->setStyle(wanted == style() ? nullptr : wanted);
}
