#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The envelope the service wraps every JSON reply in: "confirmed", "success", "confirmString"
// and "data". Decoding is pure (no widgets) so it can be fuzzed; what a handler does with the
// result is its own business.
struct ReplyEnvelope
{
    bool confirmed = false;
    bool success = false;
    bool hasSuccess = false; // the reply carries "success" (not null)
    QString confirmString;
    QJsonObject data; // present when the reply is accepted
    QByteArray text;  // the reply as received

    bool accepted() const { return confirmed && success; }

    // The envelope of body, or nothing when the body is not a JSON object with the envelope's
    // keys of the right kind ("data" an object when the reply is accepted).
    static std::optional<ReplyEnvelope> decode(const QByteArray &body);
};

// Tolerant reading of leaf values: a missing or null text is empty, a missing number is 0, and
// a number sent as numeric text is read as that number.
// Each also reads a QJsonValueConstRef (an entry found in place with constFind or an iterator),
// which spares the copy of a QJsonValue in loops over large replies.
namespace ReplyValue {
QString text(const QJsonValue &v);
QString text(QJsonValueConstRef v);
// ok is false for a value that is not a whole number (a fraction, a word, an object).
qint64 integer(const QJsonValue &v, bool *ok = nullptr);
qint64 integer(QJsonValueConstRef v, bool *ok = nullptr);
// A value that must be there: a whole number, sent as a JSON number or as decimal text.
std::optional<qint64> requiredInteger(const QJsonValue &v);
std::optional<qint64> requiredInteger(QJsonValueConstRef v);

// The entry of o under key, read in place; null when o has no such key (the readers above take
// null and missing alike).
QJsonValueConstRef field(const QJsonObject &o, QStringView key);
// What field gives for a key the object lacks.
QJsonValueConstRef missing();
} // namespace ReplyValue

// The one message for a reply that cannot be understood.
void showMalformedReply();
