/*
 * Decodes a line's stations, all or nothing. decode opens the envelope, has decodeStation check
 * each element and fill a Station in place, then bounds the row count from expandedRows before it
 * reads the remaining texts. The Station getters look values up later in the stored object.
 */
#include "routedetailreply.h"

#include "replyenvelope.h"

#include <algorithm>
#include <optional>

namespace RouteDetailReply {

namespace {

// Fills s from an element of the list; false when the element is malformed.
bool decodeStation(QJsonValueConstRef value, Station &s)
{
    if (!value.isObject())
        return false;
    // Stored before the lookups below, since number reads from s.fields.
    s.fields = value.toObject();
    const auto number = [&s](QStringView key) {
        return ReplyValue::requiredInteger(ReplyValue::field(s.fields, key));
    };
    const std::optional<qint64> id = number(u"id");
    const std::optional<qint64> mileage = number(u"juqishizhanlicheng");
    const std::optional<qint64> branch = number(u"zhixian");
    if (!id || !mileage || !branch)
        return false;
    // Both limits are inclusive. Capping the branch here also keeps the product in expandedRows
    // far from overflow.
    if (*branch < 0 || *branch > kMaxBranch || *mileage < -kMaxMileage || *mileage > kMaxMileage)
        return false;
    s.id = *id;
    s.mileage = *mileage;
    s.branch = *branch;
    return true;
}

// The rows of every section together: one section per branch (at least one), each holding every
// common station and its branch's own.
qint64 expandedRows(const QList<Station> &stations)
{
    qint64 sections = 1;
    qint64 common = 0;
    for (const Station &s : stations) {
        sections = std::max(sections, s.branch);
        common += s.branch == 0;
    }
    // Branches 0, 0, 1 and 3 make 3 sections: 2 common stations times 3, plus 2 of their own, is 8
    // rows.
    return common * sections + (stations.size() - common);
}

} // namespace

QString Station::text(QStringView key) const
{
    return ReplyValue::text(ReplyValue::field(fields, key));
}

bool Station::flag(QStringView key) const
{
    // The number 1 and the text "1" count as set; a missing value, another number or a JSON true
    // does not.
    return ReplyValue::integer(ReplyValue::field(fields, key)) == 1;
}

Result decode(const QByteArray &body)
{
    const std::optional<ReplyEnvelope> envelope = ReplyEnvelope::decode(body);
    if (!envelope || !envelope->accepted())
        return Result::notAccepted(envelope);
    const QJsonValue stations = envelope->data.value(QLatin1String("data"));
    if (!stations.isArray())
        return {};
    Detail detail;
    const QJsonArray array = stations.toArray();
    detail.stations.reserve(array.size());
    for (QJsonValueConstRef value : array) {
        // One bad station discards the whole list, so no partial line gets out.
        if (!decodeStation(value, detail.stations.emplaceBack()))
            return {};
    }
    if (expandedRows(detail.stations) > kMaxRows)
        return {};
    detail.remarks = ReplyValue::text(envelope->data.value(QLatin1String("beizhu")));
    detail.pageNo = ReplyValue::text(envelope->data.value(QLatin1String("yema")));
    detail.dataType = ReplyValue::text(envelope->data.value(QLatin1String("type")));
    return Result::accepted(std::move(detail));
}

} // namespace RouteDetailReply
