#pragma once

#include <QtGlobal>

#include <vector>

// Where each section of a list lies among the list's rows, and the mapping from a row to its
// section and its index within the section that TavrinList (over the rows it shows) and
// ListDataSource (over every row, all sections expanded) both answer by.
//
// With more than one section, each section is its header row followed by its rows. With one
// section the list is flat: row r is row r of section 0. With none, every row belongs to
// section -1. A row past the end belongs to the last section.
class SectionRows
{
public:
    // The index within its section of a section's header row, and of a row outside the section
    // asked about.
    static constexpr qint64 kHeaderRow = -1;
    static constexpr qint64 kNotInSection = -2;

    // A list of `sections` sections; with more than one, addSection gives each its rows, in order.
    explicit SectionRows(qint64 sections = 0);
    // The next section takes `rows` rows, its header row included.
    void addSection(qint64 rows);

    bool isSectioned() const { return m_sections > 1; }
    qint64 sectionOf(qint64 row) const;
    // Meaningful when section is sectionOf(row).
    qint64 rowInSection(qint64 section, qint64 row) const;

    // Sectioned lists only: the rows of all sections, and where a section's rows begin (its
    // header row) and end (one past its last row).
    qint64 rowCount() const { return m_ends.empty() ? 0 : m_ends.back(); }
    qint64 start(qint64 section) const;
    qint64 end(qint64 section) const { return m_ends[size_t(section)]; }

private:
    qint64 m_sections;
    // Where each section ends; kept as the largest end so far, so that a source reporting a
    // negative row count still maps every row to the first section that reaches past it.
    std::vector<qint64> m_ends;
};
