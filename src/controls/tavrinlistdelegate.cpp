/*
 * Sizes and styles the cells of an item view through two callbacks, one giving the row height and
 * one a cell's look. initStyleOption folds that look into the style option; the base class calls
 * it to measure and paint, and helpEvent calls it to decide whether the text is cut. Drawing and
 * tooltip thus work from the same text and font.
 */
#include "tavrinlistdelegate.h"

#include "fontsize.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>

// Both functions are called without a check, and an empty std::function throws when called, so
// both must be filled.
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

bool TavrinListDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                   const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QStyle *style = cell.widget ? cell.widget->style() : QApplication::style();
    // The room the style gives the text: its text rectangle less the margin it draws inside.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, cell.widget) + 1;
    // With a text rectangle 100 wide and a margin of 3, the room is 94: a text 94 wide gets no
    // tooltip, one 95 wide does.
    const int room = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, cell.widget).width()
                     - 2 * margin;
    if (cell.text.isEmpty() || cell.fontMetrics.horizontalAdvance(cell.text) <= room) {
        // Takes away a tip still showing for another cell.
        QToolTip::hideText();
        return true;
    }
    // The service's text, shown as plain text even where it looks like markup.
    const QString tip = Qt::mightBeRichText(cell.text)
                            ? QStringLiteral("<p style='white-space:pre'>")
                                  + cell.text.toHtmlEscaped() + QStringLiteral("</p>")
                            : cell.text;
    // The tip goes once the pointer leaves cell.rect, which is in viewport coordinates.
    QToolTip::showText(event->globalPos(), tip, view->viewport(), cell.rect);
    return true;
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

    option->text = style.drawnText();
    if (style.fontSize > 0 || style.bold || style.underline) {
        if (style.fontSize > 0)
            option->font = FontSize::designed(option->font, style.fontSize);
        if (style.bold)
            option->font.setBold(true);
        if (style.underline)
            option->font.setUnderline(true);
        // The option holds its metrics apart from its font; without this, helpEvent would measure
        // with the old font.
        option->fontMetrics = QFontMetrics(option->font);
    }
    if (style.textColor.isValid())
        option->palette.setColor(QPalette::Text, style.textColor);
    if (style.backgroundColor.isValid())
        option->backgroundBrush = style.backgroundColor;
}
