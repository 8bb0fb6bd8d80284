#include "loginreply.h"

#include "replyenvelope.h"

#include <QJsonObject>

std::optional<LoginReply> decodeLoginReply(const QByteArray &reply)
{
    const std::optional<ReplyEnvelope> envelope = ReplyEnvelope::decode(reply);
    if (!envelope)
        return std::nullopt;
    LoginReply decoded;
    decoded.accepted = envelope->accepted();
    if (!decoded.accepted) {
        decoded.confirmString = envelope->confirmString;
        return decoded;
    }
    const std::optional<qint64> uid
        = ReplyValue::requiredInteger(envelope->data.value(QLatin1String("uid")));
    const QJsonValue token = envelope->data.value(QLatin1String("token"));
    if (!uid)
        return std::nullopt;
    if (token.isString()) {
        decoded.token = token.toString();
    } else if (const auto number
               = token.isDouble() ? ReplyValue::requiredInteger(token) : std::nullopt) {
        decoded.token = QString::number(*number);
    } else {
        return std::nullopt;
    }
    decoded.uid = *uid;
    return decoded;
}

std::optional<AutoLoginReply> decodeAutoLoginReply(const QByteArray &reply)
{
    const std::optional<ReplyEnvelope> envelope = ReplyEnvelope::decode(reply);
    if (!envelope || (!envelope->confirmed && !envelope->hasSuccess))
        return std::nullopt;
    AutoLoginReply decoded;
    if (envelope->accepted()) {
        decoded.outcome = AutoLoginReply::Outcome::Accepted;
    } else if (!envelope->confirmed && !envelope->success) {
        decoded.outcome = AutoLoginReply::Outcome::Expired;
    } else if (envelope->confirmed) {
        decoded.outcome = AutoLoginReply::Outcome::Refused;
        decoded.confirmString = envelope->confirmString;
    }
    return decoded;
}
