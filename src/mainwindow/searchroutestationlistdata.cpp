/*
 * Splits a line's flat station list into one section per branch and answers the detail list's
 * questions about rows, looks and distances. Sections hold indices into m_data, so a station
 * common to several branches is stored once. The constructor builds the sections, their end
 * mileages and the pass numbers, then calls setSelection, which stores a base post for each
 * section. Questions about a single row go through station(), and the tables are indexed after it
 * has accepted the row. Section numbers count from 0, branch numbers from 1.
 */
#include "searchroutestationlistdata.h"

#include <QHash>

#include <algorithm>
#include <cstdlib>

SearchRouteStationListData::SearchRouteStationListData(QList<Station> stations,
                                                       const SearchRouteDetailView &selection)
    : m_data(std::move(stations))
{
    // Starting at 1 leaves one section even for an empty list or a line whose stations are all
    // common. Branches 0, 0, 2 give 2 sections.
    qint64 count = 1;
    for (const Station &s : std::as_const(m_data))
        count = std::max(count, s.branch);
    m_sections.resize(size_t(count));

    for (int i = 0; i < int(m_data.size()); ++i) {
        const qint64 branch = m_data.at(i).branch;
        if (branch == 0) {
            // Common stations join every section at the point where they are met, which keeps line
            // order. Branches 0, 1, 2, 0 at indices 0 to 3 give the sections {0, 1, 3} and {0, 2,
            // 3}.
            for (Section &section : m_sections)
                section.stations.push_back(i);
        } else {
            m_sections[size_t(branch - 1)].stations.push_back(i);
        }
    }
    for (Section &section : m_sections) {
        // A branch number that is skipped, on a line without a common part, leaves a section
        // with no station: it keeps its place with a length of 0.
        if (section.stations.empty())
            continue;
        // These are the posts of the first and last listed stations, not the smallest and largest,
        // so firstKm may exceed lastKm where the posts run downwards.
        section.firstKm = m_data.at(section.stations.front()).mileage;
        section.lastKm = m_data.at(section.stations.back()).mileage;
        // Counts passes afresh for each section. A new key starts at 0, so ids 7, 9, 7 give the
        // pass numbers 1, 1, 2.
        QHash<qint64, int> passes;
        section.appearance.reserve(section.stations.size());
        for (const int index : section.stations)
            section.appearance.push_back(++passes[m_data.at(index).id]);
    }
    // Has to come last, because baseMileage reads the station indices and firstKm set above.
    setSelection(selection);
}

void SearchRouteStationListData::setSelection(const SearchRouteDetailView &selection)
{
    m_selection = selection;
    // The two -1 arguments leave the choice of row and pass to the record stored just before.
    for (size_t s = 0; s < m_sections.size(); ++s)
        m_sections[s].baseKm = baseMileage(m_sections[s], qint64(s), -1, -1);
}

// Picks the kilometre post that distances are measured from: a named row first, then a pass of the
// record's station. Whatever cannot be resolved falls back to firstKm, which makes the "自选站"
// distance equal the "自首站" one.
qint64 SearchRouteStationListData::baseMileage(const Section &section, qint64 sectionIndex,
                                               qint64 selectedRow, qint64 appearance) const
{
    // The record applies to its own branch alone: branchID 2 matches section 1. Other sections
    // answer firstKm even when the caller names a row.
    if (m_selection.branchID != sectionIndex + 1)
        return section.firstKm;
    if (selectedRow != -1) {
        if (selectedRow < 0 || selectedRow >= qint64(section.stations.size()))
            return section.firstKm;
        return m_data.at(section.stations[size_t(selectedRow)]).mileage;
    }
    const qint64 wanted = appearance != -1 ? appearance : m_selection.appearanceID;
    // Station id 0 or a pass below 1 names no base station.
    if (m_selection.fromStationID == 0 || wanted < 1)
        return section.firstKm;
    qint64 seen = 0;
    for (const int index : section.stations) {
        const Station &s = m_data.at(index);
        // The count rises only on a matching id, since && stops before ++seen otherwise. For ids
        // 7, 9, 7 and station 7, pass 2 gives the third row's post, while pass 3 runs out of the
        // loop.
        if (s.id == m_selection.fromStationID && ++seen == wanted)
            return s.mileage;
    }
    return section.firstKm;
}

qint64 SearchRouteStationListData::SectionCount() const
{
    return qint64(m_sections.size());
}

QStringList SearchRouteStationListData::headings()
{
    return {QStringLiteral("限"),     QStringLiteral("站名"),   QStringLiteral("拼音码"),
            QStringLiteral("电报码"), QStringLiteral("企业"),   QStringLiteral("省"),
            QStringLiteral("自首站"), QStringLiteral("自末站"), QStringLiteral("自选站"),
            QStringLiteral("详")};
}

CellLook SearchRouteStationListData::cellLook(qint64 section, qint64 row, int column) const
{
    CellLook look;
    // Answered before station() is asked, because a header row has no station behind it.
    if (row == SectionRows::kHeaderRow) {
        look.colour = CellLook::Colour::Heading;
        return look;
    }
    if (!station(section, row))
        return look;
    switch (column) {
    case Limitation:
    case Detail:
        look.colour = CellLook::Colour::Link;
        break;
    case Name:
        // The suffix is set independently of the look below, so a settlement station that is also
        // a line post gets both.
        if (getIsXianlusuoByRow(section, row))
            look.suffix = QStringLiteral("*");
        if (getIsJiesuanzhanByRow(section, row)) {
            look.bold = true;
            look.underline = true;
            look.colour = CellLook::Colour::Settlement;
        } else {
            look.colour = CellLook::Colour::Name;
        }
        break;
    default:
        break;
    }
    return look;
}

qint64 SearchRouteStationListData::RowCount(qint64 section) const
{
    if (section < 0 || section >= SectionCount())
        return 0;
    return qint64(m_sections[size_t(section)].stations.size());
}

QStringList SearchRouteStationListData::SectionTitle(qint64 section) const
{
    // A line with a single section gets no title, as there is no other branch to tell it from.
    if (SectionCount() <= 1 || section < 0 || section >= SectionCount())
        return {};
    const Section &s = m_sections[size_t(section)];
    // A section without stations shows blank names, and its length is 0 because both end posts
    // keep their initial 0.
    const QString first = s.stations.empty() ? QString() : m_data.at(s.stations.front()).name();
    const QString last = s.stations.empty() ? QString() : m_data.at(s.stations.back()).name();
    const QString dash = QStringLiteral("—");
    return {QStringLiteral("支线"),
            first,
            dash,
            dash,
            last,
            dash,
            dash,
            QStringLiteral("里程："),
            QString::number(std::abs(s.lastKm - s.firstKm)),
            QStringLiteral("km")};
}

// The order of the values must follow the Column enum, since cellLook picks its styling by column
// number.
QStringList SearchRouteStationListData::RowData(qint64 section, qint64 row) const
{
    const Station *s = station(section, row);
    if (!s)
        return {};
    return {s->limitation(),
            s->name(),
            s->pinyinCode(),
            s->telegraphCode(),
            s->company(),
            s->province(),
            QString::number(getMileageToFirstStation(section, row)),
            QString::number(getMileageToLastStation(section, row)),
            QString::number(getMileageToSelectedStation(section, row)),
            QStringLiteral("详")};
}

// The row test also covers a bad section, for which RowCount answers 0. The pointer leads into
// m_data, which is not changed after construction, so it holds for the model's lifetime.
const SearchRouteStationListData::Station *SearchRouteStationListData::station(qint64 section,
                                                                               qint64 row) const
{
    if (row < 0 || row >= RowCount(section))
        return nullptr;
    return &m_data.at(m_sections[size_t(section)].stations[size_t(row)]);
}

QList<SearchRouteStationListData::Station>
SearchRouteStationListData::getStationList(qint64 section) const
{
    // Built as a new list on each call; common stations are repeated in the list of each section.
    QList<Station> list;
    if (section < 0 || section >= SectionCount())
        return list;
    for (const int index : m_sections[size_t(section)].stations)
        list.append(m_data.at(index));
    return list;
}

qint64 SearchRouteStationListData::getIDByRow(qint64 section, qint64 row) const
{
    const Station *s = station(section, row);
    return s ? s->id : 0;
}

QString SearchRouteStationListData::getNameByRow(qint64 section, qint64 row) const
{
    const Station *s = station(section, row);
    return s ? s->name() : QString();
}

QString SearchRouteStationListData::getLimitationByRow(qint64 section, qint64 row) const
{
    const Station *s = station(section, row);
    return s ? s->limitation() : QString();
}

QString SearchRouteStationListData::getPinyinCodeByRow(qint64 section, qint64 row) const
{
    const Station *s = station(section, row);
    return s ? s->pinyinCode() : QString();
}

QString SearchRouteStationListData::getTeleCodeByRow(qint64 section, qint64 row) const
{
    const Station *s = station(section, row);
    return s ? s->telegraphCode() : QString();
}

bool SearchRouteStationListData::getIsJiesuanzhanByRow(qint64 section, qint64 row) const
{
    const Station *s = station(section, row);
    return s && s->settlementStation();
}

bool SearchRouteStationListData::getIsXianlusuoByRow(qint64 section, qint64 row) const
{
    const Station *s = station(section, row);
    return s && s->linePost();
}

qint64 SearchRouteStationListData::getAppearanceByRow(qint64 section, qint64 row) const
{
    if (!station(section, row))
        return 0;
    // The appearance table has one entry for each station of the section, so a row accepted by
    // station() is valid here too.
    return m_sections[size_t(section)].appearance[size_t(row)];
}

qint64 SearchRouteStationListData::getMileageToFirstStation(qint64 section, qint64 row) const
{
    const Station *s = station(section, row);
    // The absolute value keeps distances positive whichever way the posts run: a first post of 120
    // and a row at 35 give 85.
    return s ? std::abs(s->mileage - m_sections[size_t(section)].firstKm) : 0;
}

qint64 SearchRouteStationListData::getMileageToLastStation(qint64 section, qint64 row) const
{
    const Station *s = station(section, row);
    return s ? std::abs(s->mileage - m_sections[size_t(section)].lastKm) : 0;
}

qint64 SearchRouteStationListData::getMileageToSelectedStation(qint64 section, qint64 row,
                                                               qint64 selectedRow,
                                                               qint64 appearance) const
{
    const Station *s = station(section, row);
    if (!s)
        return 0;
    const Section &sec = m_sections[size_t(section)];
    // Without a named row or pass the stored base is enough, so filling a cell costs no search.
    // Naming either one works the base out for this call and leaves the stored one alone. A base
    // of 40 and a row at 25 give 15.
    const qint64 base = selectedRow == -1 && appearance == -1
                            ? sec.baseKm
                            : baseMileage(sec, section, selectedRow, appearance);
    return std::abs(s->mileage - base);
}
