#pragma once

#include <QStyledItemDelegate>

class TavrinList;

// Draws the cells of a TavrinList after letting the list's paint hook restyle each one, and
// gives every row the list's row height.
class TavrinListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TavrinListDelegate(TavrinList *list);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    TavrinList *m_list;
};
