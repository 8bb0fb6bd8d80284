#include "anchorlayout.h"

#include <QWidget>

#include <algorithm>
#include <utility>

AnchorLayout::AnchorLayout(QWidget *parent, const QSize &referenceSize)
    : QLayout(parent)
    , m_referenceSize(referenceSize)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

AnchorLayout::~AnchorLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void AnchorLayout::addWidget(QWidget *widget, const QRect &geometry, Qt::Edges anchors)
{
    addChildWidget(widget);
    m_entries.append({new QWidgetItem(widget), geometry, anchors});
    invalidate();
}

void AnchorLayout::addItem(QLayoutItem *item)
{
    const QRect geometry = item->widget() ? item->widget()->geometry() : item->geometry();
    m_entries.append({item, geometry, Qt::LeftEdge | Qt::TopEdge});
    invalidate();
}

QLayoutItem *AnchorLayout::itemAt(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).item : nullptr;
}

QLayoutItem *AnchorLayout::takeAt(int index)
{
    if (index < 0 || index >= m_entries.size())
        return nullptr;
    QLayoutItem *item = m_entries.takeAt(index).item;
    invalidate();
    return item;
}

int AnchorLayout::count() const
{
    return int(m_entries.size());
}

QSize AnchorLayout::sizeHint() const
{
    return m_referenceSize.isValid() ? m_referenceSize : QSize(0, 0);
}

QSize AnchorLayout::minimumSize() const
{
    // Windows set their own minimum size; the layout does not impose one.
    return {0, 0};
}

QRect AnchorLayout::place(const QRect &geometry, Qt::Edges anchors, const QSize &reference,
                          const QRect &area)
{
    // One axis: the near edge stays put unless only the far edge is anchored; the far edge's
    // distance is kept when it is anchored.
    const auto axis = [](int start, int length, int referenceLength, int areaLength,
                         bool nearAnchored, bool farAnchored) {
        const int farDistance = referenceLength - (start + length);
        if (nearAnchored && farAnchored)
            return std::pair(start, std::max(areaLength - farDistance - start, 0));
        if (farAnchored)
            return std::pair(areaLength - farDistance - length, length);
        return std::pair(start, length);
    };
    const auto [x, width] = axis(geometry.x(), geometry.width(), reference.width(), area.width(),
                                 anchors.testFlag(Qt::LeftEdge), anchors.testFlag(Qt::RightEdge));
    const auto [y, height]
        = axis(geometry.y(), geometry.height(), reference.height(), area.height(),
               anchors.testFlag(Qt::TopEdge), anchors.testFlag(Qt::BottomEdge));
    return {area.x() + x, area.y() + y, width, height};
}

void AnchorLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect area = contentsRect();
    if (!m_referenceSize.isValid())
        m_referenceSize = area.size();
    // Straight to the widget: a layout item would shrink a widget of fixed height to its style's
    // size hint and centre it (a line edit is 20 pixels high in the Windows style, not the 22
    // it is given), where every control must sit exactly where it is placed.
    for (const Entry &entry : std::as_const(m_entries))
        entry.item->widget()->setGeometry(
            place(entry.geometry, entry.anchors, m_referenceSize, area));
}
