#pragma once

#include "listdatasource.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// The item model behind a TavrinList. With more than one section, each section is a top-level
// item (its header row) whose children are the section's rows; otherwise the rows of section 0
// are top-level items and there are no headers.
//
// Counts and titles are read from the data source when it is set; row cells only when the view
// first asks for them, and then kept, so a list of thousands of rows costs what is on screen.
// A data source is not expected to change its counts while it is shown: setting it again rebuilds.
class TavrinListModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // Role under which a header row carries its section index (qint64); unset on other rows.
    static constexpr int RowTagRole = Qt::UserRole;
    // What assistive tools read for a header row's first cell, besides its title.
    static const QString &headerDescription();

    // The text a cell shows, which can differ from its data where the owner restyles cells as
    // they are drawn; assistive tools read it. Where it gives an empty text they read the data.
    using ShownText = std::function<QString(const QModelIndex &index)>;
    void setShownText(ShownText shownText) { m_shownText = std::move(shownText); }

    explicit TavrinListModel(QObject *parent = nullptr);

    // Resets the model and reads the source's counts afresh, also when it is the source it holds.
    void setSource(std::shared_ptr<ListDataSource> source);
    const std::shared_ptr<ListDataSource> &source() const { return m_source; }

    // Section count as the source gave it when it was set; sectioned when more than one.
    qint64 sectionCount() const { return m_sectionCount; }
    bool isSectioned() const { return m_sectionCount > 1; }
    // Rows under header `section` in sectioned mode; in flat mode, section 0 is the whole list.
    int rowsInSection(int section) const;
    bool isHeader(const QModelIndex &index) const;
    // Every cell's text of the row of index (a header's title cells for a header row), as data()
    // gives them one by one.
    QStringList rowTexts(const QModelIndex &index) const;

    int columns() const { return m_columns; }
    void setColumns(int columns);
    void setHeadings(const QStringList &headings);
    const QStringList &headings() const { return m_headings; }

    // Reads the cells of one column again from the source and tells the views, leaving rows,
    // selection and scroll position alone.
    void refreshColumn(int column);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void readCounts();
    QString cellText(const QModelIndex &index) const;
    const QStringList &rowCells(qint64 section, qint64 row) const;
    void emitColumnChanged(int column, const QModelIndex &parent);

    std::shared_ptr<ListDataSource> m_source;
    qint64 m_sectionCount = 0;
    std::vector<int> m_rowCounts; // per section; in flat mode one entry for section 0
    QStringList m_headings;
    ShownText m_shownText;
    int m_columns = 1;
    // Cells read so far, keyed by section and row (row -1 holds a section's title cells).
    mutable QHash<quint64, QStringList> m_cells;
};
