#include "tavrinlistdelegate.h"

#include "fontsize.h"

#include <QFontMetrics>

TavrinListDelegate::TavrinListDelegate(QObject *list, std::function<int()> rowHeight,
                                       CellStyler styler)
    : QStyledItemDelegate(list)
    , m_rowHeight(std::move(rowHeight))
    , m_styler(std::move(styler))
{}

QSize TavrinListDelegate::sizeHint(const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    return {QStyledItemDelegate::sizeHint(option, index).width(), m_rowHeight()};
}

void TavrinListDelegate::initStyleOption(QStyleOptionViewItem *option,
                                         const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const std::optional<TavrinListCellStyle> styled
        = m_styler(index, option->state.testFlag(QStyle::State_Selected));
    if (!styled)
        return;
    const TavrinListCellStyle &style = *styled;

    option->text = style.text.isEmpty() ? style.text : style.prefix + style.text + style.suffix;
    if (style.fontSize > 0 || style.bold || style.underline) {
        if (style.fontSize > 0)
            option->font = FontSize::written(option->font, style.fontSize);
        if (style.bold)
            option->font.setBold(true);
        if (style.underline)
            option->font.setUnderline(true);
        option->fontMetrics = QFontMetrics(option->font);
    }
    if (style.textColor.isValid())
        option->palette.setColor(QPalette::Text, style.textColor);
    if (style.backgroundColor.isValid())
        option->backgroundBrush = style.backgroundColor;
}
