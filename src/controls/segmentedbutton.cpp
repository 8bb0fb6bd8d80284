#include "segmentedbutton.h"

#include <QButtonGroup>
#include <QHBoxLayout>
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
    m_layout->addStretch();
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedButton::segmentPressed);
}

void SegmentedButton::addSegment(const QString &caption, int width)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(u"segment"_s + QString::number(segmentCount()));
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedWidth(width);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_group->addButton(button, segmentCount());
    m_layout->insertWidget(m_layout->count() - 1, button);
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
