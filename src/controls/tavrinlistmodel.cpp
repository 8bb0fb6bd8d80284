/*
 * Presents a data source's sections and rows as a tree at most two levels deep. setSource reads
 * the counts inside a model reset, and index, parent and rowCount then answer from those counts
 * and the internal ids without asking the source. A cell's text goes from data through cellText
 * and rowTexts to rowCells, which fetches a whole row once and keeps it in m_cells until the
 * source is set again or a column is refreshed.
 */
#include "tavrinlistmodel.h"

#include <algorithm>
#include <limits>

namespace {

// Item ids: 0 for a top-level item, section + 1 for a row under a header.
constexpr quintptr TopLevel = 0;

// Qt counts rows in int: -1 becomes 0, and 3000000000 becomes 2147483647 where a plain cast would
// turn negative.
int clampedCount(qint64 count)
{
    return int(std::clamp<qint64>(count, 0, std::numeric_limits<int>::max()));
}

quint64 cellKey(qint64 section, qint64 row)
{
    // The section fills the high 32 bits and row + 1 the low ones, so a title (row -1) gets low
    // part 0 and never meets row 0, whose low part is 1.
    return (quint64(quint32(section)) << 32) | quint32(row + 1);
}

} // namespace

const QString &TavrinListModel::headerDescription()
{
    static const QString description = QStringLiteral("分组");
    return description;
}

TavrinListModel::TavrinListModel(QObject *parent)
    : QAbstractItemModel(parent)
{}

void TavrinListModel::setSource(std::shared_ptr<ListDataSource> source)
{
    beginResetModel();
    m_source = std::move(source);
    readCounts();
    endResetModel();
}

void TavrinListModel::readCounts()
{
    // Keys hold positions only, so cells left from the former source would pass for the new one's.
    m_cells.clear();
    m_rowCounts.clear();
    m_sectionCount = m_source ? m_source->SectionCount() : 0;
    if (!m_source)
        return;
    if (!isSectioned()) {
        // A flat list shows section 0 even when the source reports no section at all.
        m_rowCounts.push_back(clampedCount(m_source->RowCount(0)));
        return;
    }
    const int sections = clampedCount(m_sectionCount);
    m_rowCounts.reserve(sections);
    for (int section = 0; section < sections; ++section)
        m_rowCounts.push_back(clampedCount(m_source->RowCount(section)));
}

int TavrinListModel::rowsInSection(int section) const
{
    return section >= 0 && size_t(section) < m_rowCounts.size() ? m_rowCounts[section] : 0;
}

bool TavrinListModel::isHeader(const QModelIndex &index) const
{
    // The id alone does not tell a header, since the rows of a flat list are top-level too.
    return index.isValid() && isSectioned() && index.internalId() == TopLevel;
}

void TavrinListModel::setColumns(int columns)
{
    columns = std::max(columns, 1);
    if (columns == m_columns)
        return;
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void TavrinListModel::setHeadings(const QStringList &headings)
{
    m_headings = headings;
    emit headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
}

void TavrinListModel::refreshColumn(int column)
{
    if (column < 0 || column >= m_columns)
        return;
    // An entry holds all columns of its row, so one column cannot be dropped alone; rows are
    // fetched again as they are asked for.
    m_cells.clear();
    emitColumnChanged(column, {});
    // One dataChanged covers cells under a single parent, so each section needs its own.
    if (isSectioned()) {
        for (int section = 0; section < int(m_rowCounts.size()); ++section)
            emitColumnChanged(column, index(section, 0));
    }
}

void TavrinListModel::emitColumnChanged(int column, const QModelIndex &parent)
{
    const int rows = rowCount(parent);
    if (rows > 0)
        emit dataChanged(index(0, column, parent), index(rows - 1, column, parent),
                         {Qt::DisplayRole});
}

QModelIndex TavrinListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column, TopLevel);
    // The id carries the section plus one, keeping section 0 apart from TopLevel: a row under
    // section 2 gets id 3, and parent() turns 3 back into header row 2.
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex TavrinListModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == TopLevel)
        return {};
    // Column 0, to agree with rowCount, which gives children to that column alone.
    return createIndex(int(child.internalId() - 1), 0, TopLevel);
}

int TavrinListModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid()) {
        if (isSectioned())
            return int(m_rowCounts.size());
        return rowsInSection(0);
    }
    // Only a header's first column has children, as views of a tree expect.
    if (isHeader(parent) && parent.column() == 0)
        return rowsInSection(parent.row());
    return 0;
}

int TavrinListModel::columnCount(const QModelIndex &) const
{
    return m_columns;
}

QVariant TavrinListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (role == Qt::DisplayRole)
        return cellText(index);
    if (role == RowTagRole && isHeader(index))
        return QVariant::fromValue<qint64>(index.row());
    if (role == Qt::AccessibleTextRole && m_shownText)
        return m_shownText(index);
    // A screen reader reads the section's title, then that the row heads a group.
    if (role == Qt::AccessibleDescriptionRole && isHeader(index) && index.column() == 0)
        return headerDescription();
    return {};
}

QString TavrinListModel::cellText(const QModelIndex &index) const
{
    // A column beyond the texts the source gave yields an empty string.
    return rowTexts(index).value(index.column());
}

QStringList TavrinListModel::rowTexts(const QModelIndex &index) const
{
    // rowCells uses m_source unchecked, so a missing source must stop here.
    if (!m_source || !index.isValid())
        return {};
    if (isHeader(index))
        return rowCells(index.row(), -1);
    if (index.internalId() == TopLevel)
        return rowCells(0, index.row());
    return rowCells(qint64(index.internalId()) - 1, index.row());
}

// The reference points into m_cells and may dangle after the next insertion or clearing; rowTexts
// copies the list at once.
const QStringList &TavrinListModel::rowCells(qint64 section, qint64 row) const
{
    const quint64 key = cellKey(section, row);
    auto it = m_cells.constFind(key);
    if (it == m_cells.constEnd()) {
        it = m_cells.insert(key, row < 0 ? m_source->SectionTitle(section)
                                         : m_source->RowData(section, row));
    }
    return *it;
}

QVariant TavrinListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headings.value(section);
    return QAbstractItemModel::headerData(section, orientation, role);
}

Qt::ItemFlags TavrinListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Rows that are not headers can never be expanded, and the flag spares views from asking.
    return isHeader(index) ? flags : flags | Qt::ItemNeverHasChildren;
}
