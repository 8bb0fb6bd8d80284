/*
 * Unwraps the envelope of a search reply, then copies the rows of its inner "data" array into a
 * list.
 */
#include "routesearchreply.h"

RouteSearchReply decodeRouteSearchReply(const QByteArray &reply)
{
    const std::optional<ReplyEnvelope> envelope = ReplyEnvelope::decode(reply);
    if (!envelope || !envelope->accepted())
        return RouteSearchReply::notAccepted(envelope);
    const QJsonValue rows = envelope->data.value(QLatin1String("data"));
    if (!rows.isArray())
        return {};
    QList<QJsonObject> found;
    for (const QJsonValue &row : rows.toArray()) {
        // A single row of another kind rejects the reply, rows already collected included.
        if (!row.isObject())
            return {};
        found.append(row.toObject());
    }
    return RouteSearchReply::accepted(std::move(found));
}
