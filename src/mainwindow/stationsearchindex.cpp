/*
 * Flattens a line's sections into one case-folded text per list row, which find then scans
 * circularly from a given row.
 */
#include "stationsearchindex.h"

#include "searchroutestationlistdata.h"

StationSearchIndex::StationSearchIndex(const SearchRouteStationListData &line)
{
    const qint64 sections = line.SectionCount();
    const bool headed = sections > 1; // one section is listed flat
    for (qint64 s = 0; s < sections; ++s) {
        // The empty entry keeps indexes equal to list rows and can match no non-empty text.
        if (headed)
            m_rows.emplace_back();
        for (const SearchRouteStationListData::Station &station : line.getStationList(s)) {
            const QString forms = station.name() + u'\n' + station.pinyinCode() + u'\n'
                                  + station.telegraphCode() + u'\n' + station.tmis();
            m_rows.push_back(forms.toCaseFolded());
        }
    }
}

int StationSearchIndex::find(QStringView text, int from, Direction direction) const
{
    const int n = rowCount();
    if (text.isEmpty() || n == 0)
        return -1;
    const QString folded = text.toString().toCaseFolded();
    // Adding n - 1 modulo n steps back one: with n = 5, row 0 goes to 4.
    const int step = direction == Direction::Forward ? 1 : n - 1;
    // A negative from wraps too: -1 with n = 5 becomes 4.
    int row = ((from % n) + n) % n;
    for (int i = 0; i < n; ++i, row = (row + step) % n) {
        if (m_rows[size_t(row)].contains(folded))
            return row;
    }
    return -1;
}
