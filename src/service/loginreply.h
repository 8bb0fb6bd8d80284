#pragma once

#include "decodedreply.h"

#include <QByteArray>
#include <QString>

// The replies of the two logins, decoded without touching any widget or setting.

// An accepted account reply is stored whole as the user's data; no real account's reply comes
// near this size, and a larger one is malformed.
inline constexpr qsizetype kMaxAccountReplyBytes = 1024 * 1024;

// What an accepted login with user name and password gives.
struct LoginSession
{
    qint64 uid = 0;
    QString token;
};
using LoginReply = DecodedReply<LoginSession>;

// Malformed: past kMaxAccountReplyBytes, not an envelope, or accepted without an integer "uid" (a
// JSON number or numeric text) and a "token" (text, or a whole number read as its decimal text) in
// its "data".
LoginReply decodeLoginReply(const QByteArray &reply);

// What the service says of the session an automatic login by token (the session check) names.
// Only a reply that is confirmed but not successful is refused (the service says why).
enum class SessionState {
    Valid,   // confirmed and successful: the session is good
    Ended,   // neither confirmed nor successful: the session ended
    Unknown, // successful but not confirmed: nothing to do
};
using AutoLoginReply = DecodedReply<SessionState>;

// Malformed also past kMaxAccountReplyBytes, and when unconfirmed without a "success" flag: that
// cannot be told apart from "the session ended" and must not end the session.
AutoLoginReply decodeAutoLoginReply(const QByteArray &reply);
