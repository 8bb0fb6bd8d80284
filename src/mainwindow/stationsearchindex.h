#pragma once

#include <QString>
#include <QStringView>

#include <vector>

class SearchRouteStationListData;

// A line's stations row by row as the station list shows them (a header row before each
// section when there are several), each in the forms people look a station up by: its name,
// pinyin code, telegraph code and TMIS number. Built once per line, so a search only compares
// texts: case folded once here, and once per search for what was typed.
class StationSearchIndex
{
public:
    enum class Direction { Forward, Backward };

    StationSearchIndex() = default;
    explicit StationSearchIndex(const SearchRouteStationListData &line);

    // The first row from `from` on (itself included) in direction whose station holds text in
    // one of its forms, wrapping at either end; -1 when none does or text is empty.
    int find(QStringView text, int from, Direction direction) const;
    int rowCount() const { return int(m_rows.size()); }

private:
    // The forms of a station row, folded and joined by line breaks, which typed text cannot hold,
    // so that no match runs from one form into the next; empty for a header row.
    std::vector<QString> m_rows;
};
