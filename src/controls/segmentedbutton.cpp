/*
 * Keeps a row of checkable buttons in an exclusive button group, where each button's id is its
 * index from the left, so the group holds the selection and answers lookups by index. Clicks and
 * arrow keys both reach segmentPressed through the group's idClicked, while setSelectedSegment
 * checks buttons directly and emits nothing. An event filter on each button steers focus and keys.
 */
#include "segmentedbutton.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

using namespace Qt::StringLiterals;

SegmentedButton::SegmentedButton(QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
    , m_layout(new QHBoxLayout(this))
{
    setFocusPolicy(Qt::NoFocus);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The stretch stays last, which packs the segments to the left; addSegment inserts in front of
    // it.
    m_layout->addStretch();
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedButton::segmentPressed);
}

void SegmentedButton::addSegment(const QString &caption, int width)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(u"segment"_s + QString::number(segmentCount()));
    button->setCheckable(true);
    button->setFixedWidth(width);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // A tab stop but no click focus: a click leaves the focus in the search field.
    button->setFocusPolicy(Qt::TabFocus);
    button->installEventFilter(this);
    // The count is taken before the button joins, so ids run 0, 1, 2 without gaps, as arrowKey's
    // id plus or minus one needs.
    m_group->addButton(button, segmentCount());
    m_layout->insertWidget(m_layout->count() - 1, button);
}

bool SegmentedButton::eventFilter(QObject *watched, QEvent *event)
{
    auto *button = qobject_cast<QAbstractButton *>(watched);
    if (!button || m_group->id(button) < 0)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        // Tab comes into the row at its selected segment.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // The redirected focus raises a second FocusIn, on the selected button itself, where the
        // test below fails and the redirection ends.
        QAbstractButton *selected = m_group->checkedButton();
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && selected
            && selected != button)
            selected->setFocus(reason);
        return false;
    }
    if (event->type() == QEvent::KeyPress)
        return arrowKey(button, static_cast<QKeyEvent *>(event));
    return false;
}

bool SegmentedButton::arrowKey(QAbstractButton *focused, const QKeyEvent *key)
{
    // Arrow keys may carry the keypad modifier; with any other modifier the key is left to the
    // button.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    int step = 0;
    if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Up)
        step = -1;
    else if (key->key() == Qt::Key_Right || key->key() == Qt::Key_Down)
        step = 1;
    if (step == 0)
        return false;
    // At either end the key does nothing.
    if (QAbstractButton *next = m_group->button(m_group->id(focused) + step)) {
        next->click();
        // The click has already checked this segment, so the filter does not send the focus
        // elsewhere.
        next->setFocus(Qt::TabFocusReason);
    }
    // Consumed at the ends too, so the button's own arrow key handling never runs.
    return true;
}

bool SegmentedButton::focusNextPrevChild(bool next)
{
    // Asked by a focused segment: Tab and Shift+Tab leave the row, past the other segments.
    const QList<QAbstractButton *> buttons = m_group->buttons();
    // The focused button keeps its policy; the others drop out of the tab chain only while the
    // base class searches it.
    for (QAbstractButton *button : buttons) {
        if (!button->hasFocus())
            button->setFocusPolicy(Qt::NoFocus);
    }
    const bool moved = QWidget::focusNextPrevChild(next);
    for (QAbstractButton *button : buttons)
        button->setFocusPolicy(Qt::TabFocus);
    return moved;
}

int SegmentedButton::segmentCount() const
{
    return int(m_group->buttons().size());
}

QAbstractButton *SegmentedButton::segment(int index) const
{
    return m_group->button(index);
}

int SegmentedButton::selectedSegment() const
{
    return m_group->checkedId();
}

void SegmentedButton::setSelectedSegment(int index)
{
    // An index without a button, such as -1, falls through to clearing the selection.
    if (QAbstractButton *button = m_group->button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group refuses to uncheck its last checked button.
    if (QAbstractButton *checked = m_group->checkedButton()) {
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
    }
}
