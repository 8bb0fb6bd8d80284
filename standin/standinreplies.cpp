/*
 * Builds the envelope replies that endpoints send and checks the text that requests bring. A
 * refusal from here still has status 200, so a client learns the outcome from confirmed and
 * success in the envelope, not from the status. The parsers return no value for text they do not
 * accept.
 */
#include "standinservice_p.h"

#include <QJsonDocument>
#include <QRandomGenerator>

namespace Standin {

QByteArray envelopeBody(bool confirmed, bool success, const QString &message,
                        const QJsonObject &data)
{
    const QJsonObject envelope{{u"confirmed"_s, confirmed},
                               {u"success"_s, success},
                               {u"confirmString"_s, message},
                               {u"data"_s, data}};
    // Compact JSON ends in the closing brace with no newline; faultReply() chops that one byte to
    // add a member.
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

Reply accepted(const QJsonObject &data)
{
    return {200, "application/json; charset=utf-8", envelopeBody(true, true, QString(), data), {}};
}

Reply refused(const QString &message)
{
    return {200, "application/json; charset=utf-8", envelopeBody(true, false, message), {}};
}

Reply unconfirmed(const QString &message)
{
    return {200, "application/json; charset=utf-8", envelopeBody(false, false, message), {}};
}

QString randomHex(int bytes)
{
    // Filled in 32-bit words, so bytes must be a multiple of 4: 16 makes four words and 32 hex
    // digits.
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), bytes / 4);
    return QString::fromLatin1(raw.toHex());
}

bool isCaptchaToken(const QString &token)
{
    return !token.isEmpty() && token.size() <= 64
           && std::all_of(token.begin(), token.end(), [](QChar c) {
                  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z')
                         || (c >= u'A' && c <= u'Z');
              });
}

std::optional<qint64> parseId(const QString &text)
{
    // toLongLong() alone would also take a sign or surrounding spaces.
    if (text.isEmpty()
        || !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // Digits beyond the qint64 range clear ok and give no value.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<QDate> parseDate(const QString &text)
{
    const QDate date = QDate::fromString(text, u"yyyy-MM-dd"_s);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

} // namespace Standin
