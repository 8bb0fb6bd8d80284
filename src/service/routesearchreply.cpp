#include "routesearchreply.h"

#include "replyenvelope.h"

std::optional<RouteSearchReply> decodeRouteSearchReply(const QByteArray &reply)
{
    const std::optional<ReplyEnvelope> envelope = ReplyEnvelope::decode(reply);
    if (!envelope)
        return std::nullopt;
    RouteSearchReply decoded;
    decoded.accepted = envelope->accepted();
    if (!decoded.accepted) {
        decoded.confirmString = envelope->confirmString;
        return decoded;
    }
    const QJsonValue rows = envelope->data.value(QLatin1String("data"));
    if (!rows.isArray())
        return std::nullopt;
    for (const QJsonValue &row : rows.toArray()) {
        if (!row.isObject())
            return std::nullopt;
        decoded.rows.append(row.toObject());
    }
    return decoded;
}
