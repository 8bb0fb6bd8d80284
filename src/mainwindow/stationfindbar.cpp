/*
 * Lays a search field over the top right corner of a list and moves the list's selection to the
 * stations that match. Typing, Return and F3 all lead to find(), which asks the search index for a
 * row and then updates the selection and the no-match label. The index is built on demand and kept
 * until m_line supplies a different line. Event filters on the field and the list handle the keys
 * and keep the field in its corner.
 */
#include "stationfindbar.h"

#include "searchroutestationlistdata.h"

#include "controls/accessibility.h"
#include "controls/tavrinlist.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 24;
constexpr int kMargin = 4;

const QString kNoMatch = QStringLiteral("无匹配");

} // namespace

// The field belongs to the list and the label to the field, so Qt deletes them with their parents.
// The label's initialiser uses m_field, which must therefore be declared before it.
StationFindBar::StationFindBar(TavrinList *list, Line line)
    : QObject(list)
    , m_list(list)
    , m_line(std::move(line))
    , m_field(new QLineEdit(list))
    , m_noMatch(new QLabel(kNoMatch, m_field))
{
    m_field->setObjectName(QStringLiteral("RouteDetailFindInput"));
    m_field->setPlaceholderText(QStringLiteral("站名/拼音码/电报码/TMIS"));
    m_field->setClearButtonEnabled(true);
    Accessibility::setName(
        m_field, QStringLiteral("查找车站"),
        QStringLiteral("输入站名、拼音码、电报码或 TMIS 号；回车或 F3 查找下一个，"
                       "Shift+F3 查找上一个，Esc 关闭"));
    m_field->hide();

    // "无匹配" sits at the right end of the field, inside it, while the text matches nothing.
    m_noMatch->setObjectName(QStringLiteral("RouteDetailFindNoMatch"));
    m_noMatch->setForegroundRole(QPalette::PlaceholderText);
    // Clicks on the label go through to the field beneath.
    m_noMatch->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *inside = new QHBoxLayout(m_field);
    inside->setContentsMargins(0, 0, kHeight, 0); // clear of the clear button
    inside->addStretch();
    inside->addWidget(m_noMatch);
    m_noMatch->hide();

    // textEdited reports the user's typing but not text set by the program.
    connect(m_field, &QLineEdit::textEdited, this, &StationFindBar::findFromCurrent);
    m_field->installEventFilter(this);
    m_list->installEventFilter(this);
}

void StationFindBar::open()
{
    // Placed before it is shown, so it does not appear at an old position first.
    place();
    m_field->show();
    m_field->raise();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

void StationFindBar::close()
{
    // The text stays in the field, and the next open() offers it selected, ready to be reused or
    // typed over.
    m_field->hide();
    m_list->setFocus(Qt::OtherFocusReason);
}

bool StationFindBar::isOpen() const
{
    return m_field->isVisible();
}

bool StationFindBar::findFromCurrent()
{
    const int current = m_list->rowOfIndex(m_list->currentIndex());
    // Starts at the current row itself, not after it, so a match can stay selected while more
    // letters are typed.
    return find(current < 0 ? 0 : current, StationSearchIndex::Direction::Forward);
}

bool StationFindBar::findNext()
{
    const int current = m_list->rowOfIndex(m_list->currentIndex());
    return find(current + 1, StationSearchIndex::Direction::Forward);
}

bool StationFindBar::findPrevious()
{
    const int current = m_list->rowOfIndex(m_list->currentIndex());
    // Row 0 and no current row both pass -1 as the start.
    return find(current < 0 ? -1 : current - 1, StationSearchIndex::Direction::Backward);
}

bool StationFindBar::showsNoMatch() const
{
    // isHidden reads the label's own state; isVisible would also be false whenever the field is
    // closed.
    return !m_noMatch->isHidden();
}

bool StationFindBar::find(int from, StationSearchIndex::Direction direction)
{
    const QString text = m_field->text();
    const int row = index().find(text, from, direction);
    // An empty field counts as no search rather than a failed one.
    showNoMatch(row < 0 && !text.isEmpty());
    if (row < 0)
        return false;
    showRow(row);
    return true;
}

// As the arrow keys move: the row becomes the selected and current one, and nothing else.
void StationFindBar::showRow(int row)
{
    m_list->selectRow(row);
    // A row that came to lie under the field is brought to the middle instead.
    const QModelIndex at = m_list->indexOfRow(row);
    // The field's geometry is in the list's coordinates but visualRect answers in the viewport's,
    // so the corner is mapped before the two are compared.
    const QRect field(m_list->viewport()->mapFrom(m_list, m_field->geometry().topLeft()),
                      m_field->size());
    if (m_field->isVisible() && m_list->visualRect(at).intersects(field))
        m_list->scrollTo(at, QAbstractItemView::PositionAtCenter);

    // The focus stays in the field, so the list does not tell screen readers itself.
    Accessibility::announceSelected(m_list, row, SearchRouteStationListData::Name);
}

void StationFindBar::showNoMatch(bool noMatch)
{
    m_noMatch->setVisible(noMatch);
    // What is typed stops short of the words.
    m_field->setTextMargins(0, 0, noMatch ? m_noMatch->sizeHint().width() + kMargin : 0, 0);
    m_field->setAccessibleDescription(noMatch ? kNoMatch : QString());
}

// The top right corner of the rows, below the column headings.
void StationFindBar::place()
{
    const QRect rows = m_list->viewport()->geometry();
    const int width = std::min(kWidth, rows.width() - 2 * kMargin);
    // QRect::right() is left + width - 1, hence the + 1. With rows from 0 to 299 the field is 240
    // wide and starts at 56, leaving 4 pixels free on the right.
    m_field->setGeometry(rows.right() - kMargin - width + 1, rows.top() + kMargin, width, kHeight);
}

const StationSearchIndex &StationFindBar::index()
{
    std::shared_ptr<const SearchRouteStationListData> line = m_line();
    // Compares the objects, not their contents. Holding m_indexed keeps the indexed line alive, so
    // a new line cannot turn up at the same address and pass for it.
    if (line != m_indexed) {
        m_index = line ? StationSearchIndex(*line) : StationSearchIndex();
        m_indexed = std::move(line);
    }
    return m_index;
}

bool StationFindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
            place();
        return false;
    }
    if (watched != m_field || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Escape:
        close();
        // Returning true keeps the key from the field and from the widgets around it.
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        findNext();
        return true;
    case Qt::Key_F3:
        if (key->modifiers() & Qt::ShiftModifier)
            findPrevious();
        else
            findNext();
        return true;
    default:
        return false;
    }
}
