#include "sectionrows.h"

#include <algorithm>

SectionRows::SectionRows(qint64 sections)
    : m_sections(sections)
{
    if (isSectioned())
        m_ends.reserve(size_t(sections));
}

void SectionRows::addSection(qint64 rows)
{
    const qint64 end = (m_ends.empty() ? 0 : m_ends.back()) + rows;
    m_ends.push_back(m_ends.empty() ? end : std::max(m_ends.back(), end));
}

qint64 SectionRows::start(qint64 section) const
{
    return section <= 0 ? 0 : std::max<qint64>(m_ends[size_t(section) - 1], 0);
}

qint64 SectionRows::sectionOf(qint64 row) const
{
    if (!isSectioned())
        return m_sections - 1;
    const auto it = std::upper_bound(m_ends.begin(), m_ends.end(), row);
    return it == m_ends.end() ? m_sections - 1 : qint64(it - m_ends.begin());
}

qint64 SectionRows::rowInSection(qint64 section, qint64 row) const
{
    if (m_sections == 1)
        return row;
    // Counted from the section's first row up to row, the header row is the first of the run.
    const auto runFrom = [row](qint64 first, qint64 last) {
        return kNotInSection + std::max<qint64>(std::min(last, row) - first + 1, 0);
    };
    if (!isSectioned()) // every row belongs to section m_sections - 1
        return section == m_sections - 1 ? runFrom(0, row) : kNotInSection;
    if (section < 0 || section >= m_sections)
        return kNotInSection;
    // Rows past the end count on in the last section.
    return runFrom(start(section), section == m_sections - 1 ? row : end(section) - 1);
}
