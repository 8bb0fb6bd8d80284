#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The replies of the two logins, decoded without touching any widget or setting.

// The answer to a login with user name and password.
struct LoginReply
{
    bool accepted = false;
    QString confirmString; // the service's message when refused
    qint64 uid = 0;        // when accepted
    QString token;         // when accepted
};

// Nothing when the reply is malformed: not an envelope, or accepted without an integer "uid"
// (a JSON number or numeric text) and a "token" (text, or a whole number read as its decimal
// text) in its "data".
std::optional<LoginReply> decodeLoginReply(const QByteArray &reply);

// The answer to an automatic login by token (the session check).
struct AutoLoginReply
{
    enum class Outcome {
        Accepted, // the session is good
        Expired,  // neither confirmed nor successful: the session ended
        Refused,  // confirmed but not successful: the service says why
        Ignored,  // successful but not confirmed: nothing to do
    };
    Outcome outcome = Outcome::Ignored;
    QString confirmString;
};

// Nothing when the reply is malformed. An unconfirmed reply without a "success" flag cannot be
// told apart from "session ended" and must not end the session, so it is malformed too.
std::optional<AutoLoginReply> decodeAutoLoginReply(const QByteArray &reply);
