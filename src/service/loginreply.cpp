/*
 * Turns the raw replies of both logins into typed results, checking size, then envelope, then
 * content.
 */
#include "loginreply.h"

#include "replyenvelope.h"

#include <QJsonObject>

LoginReply decodeLoginReply(const QByteArray &reply)
{
    // Tested before decoding, so an oversized body is not parsed; a default-constructed reply is
    // Malformed.
    if (reply.size() > kMaxAccountReplyBytes)
        return {};
    const std::optional<ReplyEnvelope> envelope = ReplyEnvelope::decode(reply);
    if (!envelope || !envelope->accepted())
        return LoginReply::notAccepted(envelope);
    const std::optional<qint64> uid
        = ReplyValue::requiredInteger(envelope->data.value(QLatin1String("uid")));
    const QJsonValue token = envelope->data.value(QLatin1String("token"));
    if (!uid)
        return {};
    LoginSession session;
    if (token.isString()) {
        session.token = token.toString();
    } else if (const auto number
               = token.isDouble() ? ReplyValue::requiredInteger(token) : std::nullopt) {
        session.token = QString::number(*number);
    } else {
        return {};
    }
    session.uid = *uid;
    return LoginReply::accepted(std::move(session));
}

AutoLoginReply decodeAutoLoginReply(const QByteArray &reply)
{
    if (reply.size() > kMaxAccountReplyBytes)
        return {};
    const std::optional<ReplyEnvelope> envelope = ReplyEnvelope::decode(reply);
    // Must come before the mapping below, which looks at success alone and could not tell a
    // missing flag from false.
    if (!envelope || (!envelope->confirmed && !envelope->hasSuccess))
        return {};
    if (envelope->confirmed && !envelope->success)
        return AutoLoginReply::notAccepted(envelope);
    if (envelope->accepted())
        return AutoLoginReply::accepted(SessionState::Valid);
    // Unconfirmed with success true gives Unknown, with false Ended. Both have kind Accepted, so a
    // caller must read the state as well as the kind.
    return AutoLoginReply::accepted(envelope->success ? SessionState::Unknown
                                                      : SessionState::Ended);
}
