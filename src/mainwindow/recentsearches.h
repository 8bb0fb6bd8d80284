#pragma once

#include "searchroutelistdata.h"

#include <QList>
#include <QString>

// The user's latest searches that reached the service, newest first, at most kMost, each with its
// kind. They are kept in the settings file under kKey as a JSON array of objects
// {"text": ..., "criterion": 0 by station, 1 by line}, and go with the rest of the settings at
// logout. A file written before they were kept has no such key; it, and a value this version
// cannot read, hold none. Unreadable entries of an array are skipped.
namespace RecentSearches {

struct Entry
{
    QString text;
    SearchRouteListData::SearchCriterion criterion = SearchRouteListData::ByStation;

    bool operator==(const Entry &) const = default;
};

inline constexpr int kMost = 20;
inline const QString kKey = QStringLiteral("recentSearches");

QList<Entry> parse(const QString &stored);
QString serialize(const QList<Entry> &entries);
// entries with entry put first: an equal one further down goes, and the oldest past kMost too.
QList<Entry> withNewest(QList<Entry> entries, const Entry &entry);

// The entries kept in the settings file now.
QList<Entry> load();
// Keeps a search that reached the service. An empty text is not kept. A file that cannot be
// written keeps what it had: the search itself went through.
void remember(const Entry &entry);

} // namespace RecentSearches
