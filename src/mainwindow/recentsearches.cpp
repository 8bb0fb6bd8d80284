/*
 * Turns the search history from JSON text into a list of entries and back, and keeps it in the
 * settings store. Remembering a search runs parse(), withNewest() and serialize() inside one store
 * update. No list is held between calls, so each call starts from the stored text.
 */
#include "recentsearches.h"

#include "foundation/settingsstore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace RecentSearches {

namespace {

const QString kText = QStringLiteral("text");
const QString kCriterion = QStringLiteral("criterion");

} // namespace

QList<Entry> parse(const QString &stored)
{
    QList<Entry> entries;
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8());
    if (!document.isArray())
        return entries;
    for (const QJsonValue &value : document.array()) {
        // A value that is not an object becomes an empty one, whose missing text fails the check
        // below.
        const QJsonObject object = value.toObject();
        const QJsonValue text = object.value(kText);
        const QJsonValue criterion = object.value(kCriterion);
        if (!text.isString() || text.toString().isEmpty() || !criterion.isDouble())
            continue;
        // A fraction such as 0.5 gives -1 here, which matches neither kind.
        const int kind = criterion.toInt(-1);
        if (kind != SearchRouteListData::ByStation && kind != SearchRouteListData::ByRoute)
            continue;
        const Entry entry{text.toString(), SearchRouteListData::SearchCriterion(kind)};
        // Of equal entries the first, so the newest, keeps its place.
        if (!entries.contains(entry))
            entries.append(entry);
        if (entries.size() == kMost)
            break;
    }
    return entries;
}

QString serialize(const QList<Entry> &entries)
{
    QJsonArray array;
    for (const Entry &entry : entries)
        array.append(QJsonObject{{kText, entry.text}, {kCriterion, int(entry.criterion)}});
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QList<Entry> withNewest(QList<Entry> entries, const Entry &entry)
{
    // Removed before the prepend, or the new entry would go too. The same text under the other
    // criterion is not equal and stays.
    entries.removeAll(entry);
    entries.prepend(entry);
    if (entries.size() > kMost)
        entries.resize(kMost);
    return entries;
}

QList<Entry> load()
{
    SettingsStore &store = SettingsStore::instance();
    if (!store.IsConnected)
        return {};
    return parse(store.getSetting(kKey));
}

void remember(const Entry &entry)
{
    SettingsStore &store = SettingsStore::instance();
    if (entry.text.isEmpty() || !store.IsConnected)
        return;
    // Read and written in one step: another instance of the program may keep its own searches.
    store.updateSetting(kKey, [&entry](const QString &stored) -> std::optional<QString> {
        return serialize(withNewest(parse(stored), entry));
    });
}

} // namespace RecentSearches
