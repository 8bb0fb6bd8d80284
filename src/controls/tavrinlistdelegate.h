#pragma once

#include "tavrinlistcellstyle.h"

#include <QStyledItemDelegate>

#include <functional>
#include <optional>

// Draws the cells of a TavrinList as the list styles each one, and
// gives every row the list's row height. A cell whose text is cut at its column's width shows
// the whole text in a tooltip. It asks the list through the two functions it is given, so it
// needs nothing else of it.
class TavrinListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The cell's style as the list gives it; nothing leaves the cell as the view draws it.
    using CellStyler = std::function<std::optional<TavrinListCellStyle>(const QModelIndex &index,
                                                                        bool selected)>;

    TavrinListDelegate(QObject *list, std::function<int()> rowHeight, CellStyler styler);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    std::function<int()> m_rowHeight;
    CellStyler m_styler;
};
