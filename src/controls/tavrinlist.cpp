#include "tavrinlist.h"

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

#include <algorithm>
#include <utility>

TavrinList::TavrinList(QWidget *parent)
    : QTreeView(parent)
    , m_model(new TavrinListModel(this))
{
    setModel(m_model);
    setItemDelegate(new TavrinListDelegate(this));
    setUniformRowHeights(true);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    setEditTriggers(NoEditTriggers);
    setAllColumnsShowFocus(true);
    setHeaderHidden(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setDisclosureEnabled(false);
    // Screen readers read a cell as it is shown: with the text the paint hook gives it, but
    // without the prefix and suffix, which only decorate it.
    m_model->setShownText([this](const QModelIndex &index) {
        return m_paintHook ? cellStyle(index, selectionModel()->isSelected(index)).text : QString();
    });

    const auto layoutChanged = [this] {
        m_shownEndsDirty = true;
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
    m_shownEndsDirty = true;
    if (m_model->isSectioned()) {
        expandSections();
        return;
    }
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
    m_shownEndsDirty = true;
}

const std::vector<qint64> &TavrinList::shownEnds() const
{
    if (!m_shownEndsDirty)
        return m_shownEnds;
    m_shownEnds.clear();
    if (m_model->isSectioned()) {
        const int sections = m_model->rowCount();
        m_shownEnds.reserve(sections);
        qint64 end = 0;
        for (int section = 0; section < sections; ++section) {
            end += 1;
            if (isExpanded(m_model->index(section, 0)))
                end += m_model->rowsInSection(section);
            m_shownEnds.push_back(end);
        }
    }
    m_shownEndsDirty = false;
    return m_shownEnds;
}

qint64 TavrinList::shownStart(qint64 section) const
{
    return section <= 0 ? 0 : shownEnds()[size_t(section) - 1];
}

// Both mappings give, for a fully expanded list, exactly what ListDataSource computes from the
// counts (including its answers for rows past the end and for a list without sections); the
// difference is that a collapsed section only takes its header row.
qint64 TavrinList::getSectionByRow(qint64 row) const
{
    const qint64 sections = m_model->sectionCount();
    if (!m_model->isSectioned())
        return sections == 1 ? 0 : sections - 1;
    const std::vector<qint64> &ends = shownEnds();
    const auto it = std::upper_bound(ends.begin(), ends.end(), row);
    return it == ends.end() ? qint64(ends.size()) - 1 : qint64(it - ends.begin());
}

qint64 TavrinList::getRowInSection(qint64 section, qint64 row) const
{
    const qint64 sections = m_model->sectionCount();
    if (!m_model->isSectioned()) {
        if (sections == 1)
            return row;
        return (section == sections - 1 ? std::max<qint64>(row + 1, 0) : 0) - 2;
    }
    const std::vector<qint64> &ends = shownEnds();
    const qint64 last = qint64(ends.size()) - 1;
    if (section < 0 || section > last)
        return -2;
    // Rows past the end count on in the last section, as the count-based mapping does.
    const qint64 until = section == last ? row : std::min(row, ends[size_t(section)] - 1);
    return std::max<qint64>(until - shownStart(section) + 1, 0) - 2;
}

int TavrinList::rowCount() const
{
    if (!m_model->isSectioned())
        return m_model->rowCount();
    const std::vector<qint64> &ends = shownEnds();
    return ends.empty() ? 0 : int(ends.back());
}

QModelIndex TavrinList::indexOfRow(int row, int column) const
{
    if (row < 0)
        return {};
    if (!m_model->isSectioned())
        return m_model->index(row, column);
    const std::vector<qint64> &ends = shownEnds();
    const auto it = std::upper_bound(ends.begin(), ends.end(), qint64(row));
    if (it == ends.end())
        return {};
    const int section = int(it - ends.begin());
    const qint64 start = shownStart(section);
    if (row == start)
        return m_model->index(section, column);
    return m_model->index(int(row - start - 1), column, m_model->index(section, 0));
}

int TavrinList::rowOfIndex(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != m_model)
        return -1;
    if (!m_model->isSectioned())
        return index.row();
    const QModelIndex header = index.parent();
    if (!header.isValid())
        return int(shownStart(index.row()));
    const qint64 start = shownStart(header.row());
    const qint64 shownRows = shownEnds()[size_t(header.row())] - start - 1;
    return index.row() < shownRows ? int(start + 1 + index.row()) : -1;
}

QVariant TavrinList::rowTag(int row) const
{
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
    style.selected = selected;
    style.text = index.data().toString();
    if (m_paintHook)
        m_paintHook(style);
    return style;
}

QString TavrinList::shownCellText(int row, int column) const
{
    const QModelIndex index = indexOfRow(row, column);
    if (!index.isValid())
        return QString();
    const CellStyle style = cellStyle(index, false);
    return style.text.isEmpty() ? style.text : style.prefix + style.text + style.suffix;
}

QString TavrinList::rowText(int row) const
{
    QStringList cells;
    for (int column = 0; column < columnCount(); ++column)
        cells.append(shownCellText(row, column));
    return cells.join(u'\t');
}

QString TavrinList::allRowsText() const
{
    QString text;
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        text += rowText(row);
        text += u'\n';
    }
    return text;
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
        selectionModel()->clear();
        return;
    }
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                 | QItemSelectionModel::Rows);
    scrollTo(index);
}

int TavrinList::selectedRow() const
{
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
    if (columns == m_model->columns())
        return;
    m_model->setColumns(columns);
    if (m_model->isSectioned())
        expandSections();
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
    if (!enabled && m_model->isSectioned())
        expandSections();
}

void TavrinList::setRowHeight(int height)
{
    m_rowHeight = std::max(height, 1);
    scheduleDelayedItemsLayout();
}

void TavrinList::doItemsLayout()
{
    QTreeView::doItemsLayout();
    m_shownEndsDirty = true;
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
    if (oneColumn && uniformRowHeights() && topLeft.row() != bottomRight.row()) {
        const int column = topLeft.column();
        viewport()->update(columnViewportPosition(column), 0, columnWidth(column),
                           viewport()->height());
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
    m_shownEndsDirty = true;
    QTreeView::updateGeometries();
}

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
        const int row = rowOfIndex(index);
        const int column = index.column();
        const bool consumed = m_clickHook && m_clickHook(row, column);
        emit cellClicked(row, column);
        if (consumed) {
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
    QTreeView::mouseDoubleClickEvent(event);
}

void TavrinList::keyPressEvent(QKeyEvent *event)
{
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
    copy->setEnabled(selectedRow() >= 0);
    QAction *copyAll = menu.addAction(QStringLiteral("复制全部"), this, &TavrinList::copyAll);
    copyAll->setObjectName(QStringLiteral("TavrinListCopyAll"));
    copyAll->setEnabled(rowCount() > 0);
    menu.exec(event->globalPos());
    event->accept();
}

void TavrinList::resizeEvent(QResizeEvent *event)
{
    // Also called when only the viewport changes size, e.g. as the scroll bar comes and goes.
    QTreeView::resizeEvent(event);
    applyColumnWidths();
}
