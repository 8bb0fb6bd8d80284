/*
 * Turns a reply body into a checked envelope and reads loosely typed JSON leaves.
 * ReplyEnvelope::decode parses the body, checks the flags before it looks at the payload, and
 * gives nothing at the first violation. The ReplyValue overloads forward to shared templates, so
 * both JSON value types follow the same rules; text relies on integer to print whole numbers below
 * 9.2e18 without an exponent.
 */
#include "replyenvelope.h"

#include "actionnames.h"
#include "servicehost.h"

#include <QJsonDocument>

#include <cmath>

namespace {

// The flags may come as JSON booleans or, from loosely typed servers, as 0 and 1.
std::optional<bool> flag(const QJsonValue &v)
{
    if (v.isBool())
        return v.toBool();
    // Exactly 0 or 1: the number 2 or the string "1" is no flag and makes the envelope malformed.
    if (v.isDouble() && (v.toDouble() == 0 || v.toDouble() == 1))
        return v.toDouble() == 1;
    return std::nullopt;
}

} // namespace

std::optional<ReplyEnvelope> ReplyEnvelope::decode(const QByteArray &body)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();

    ReplyEnvelope e;
    e.text = body;
    const auto confirmed = flag(root.value(QLatin1String("confirmed")));
    if (!confirmed)
        return std::nullopt;
    e.confirmed = *confirmed;
    // "success" matters only once "confirmed" is true, but a reply that carries it must carry
    // a flag; an absent one counts as false.
    const QJsonValue successValue = root.value(QLatin1String("success"));
    e.hasSuccess = !successValue.isUndefined() && !successValue.isNull();
    if (e.hasSuccess) {
        const auto success = flag(successValue);
        if (!success)
            return std::nullopt;
        e.success = *success;
    } else if (e.confirmed) {
        // {"confirmed":true} alone is malformed, while {"confirmed":false} decodes as a refusal
        // with success left false.
        return std::nullopt;
    }
    // The payload is checked only on acceptance; a refusal with an odd "data" still decodes and
    // keeps its message.
    if (e.accepted()) {
        const QJsonValue data = root.value(QLatin1String("data"));
        if (!data.isObject())
            return std::nullopt;
        e.data = data.toObject();
    } else {
        e.confirmString = ReplyValue::text(root.value(QLatin1String("confirmString")));
    }
    return e;
}

namespace ReplyValue {

namespace {

// QJsonValue and QJsonValueConstRef share these readers; a template keeps one copy of the rules.
template <typename Value>
QString textOf(const Value &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        // 42.0 becomes "42"; 2.5 is no whole number and is printed with up to 15 significant
        // digits.
        bool whole = false;
        const qint64 number = integer(v, &whole);
        return whole ? QString::number(number) : QString::number(v.toDouble(), 'g', 15);
    }
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

// A missing or null value gives 0 with ok true, so callers that need the value to be present must
// use requiredInteger.
template <typename Value>
qint64 integerOf(const Value &v, bool *ok)
{
    bool good = true;
    qint64 result = 0;
    const QJsonValue::Type type = v.type();
    if (type == QJsonValue::Double) {
        // QJsonValue keeps integers exactly; the double only tells a fraction apart.
        const double d = v.toDouble();
        // The bound lies just under the qint64 limit of about 9.22e18, so the conversion cannot
        // overflow; 2.5 fails the trunc test and reads as 0 with ok false.
        good = std::isfinite(d) && std::trunc(d) == d && std::abs(d) < 9.2e18;
        result = good ? v.toInteger() : 0;
    } else if (type == QJsonValue::String) {
        // " 42 " reads as 42, while "4.5" fails and leaves 0.
        result = v.toString().trimmed().toLongLong(&good);
        if (!good)
            result = 0;
    } else if (type != QJsonValue::Undefined && type != QJsonValue::Null) {
        good = false;
    }
    if (ok)
        *ok = good;
    return result;
}

template <typename Value>
std::optional<qint64> requiredIntegerOf(const Value &v)
{
    const QJsonValue::Type type = v.type();
    // Filtered out first, because integerOf would report them as a valid 0.
    if (type == QJsonValue::Undefined || type == QJsonValue::Null)
        return std::nullopt;
    bool ok = false;
    const qint64 value = integerOf(v, &ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

QString text(const QJsonValue &v)
{
    return textOf(v);
}

QString text(QJsonValueConstRef v)
{
    return textOf(v);
}

qint64 integer(const QJsonValue &v, bool *ok)
{
    return integerOf(v, ok);
}

qint64 integer(QJsonValueConstRef v, bool *ok)
{
    return integerOf(v, ok);
}

std::optional<qint64> requiredInteger(const QJsonValue &v)
{
    return requiredIntegerOf(v);
}

std::optional<qint64> requiredInteger(QJsonValueConstRef v)
{
    return requiredIntegerOf(v);
}

QJsonValueConstRef field(const QJsonObject &o, QStringView key)
{
    // The result refers into o, so o must stay alive and unchanged while it is used.
    const QJsonObject::const_iterator found = o.constFind(key);
    return found != o.constEnd() ? *found : missing();
}

QJsonValueConstRef missing()
{
    // Every reader above takes null and a missing value alike.
    static const QJsonObject none{{QStringLiteral("none"), QJsonValue::Null}};
    // The object is static because the returned reference points into it and must outlive this
    // call.
    return *none.constBegin();
}

} // namespace ReplyValue

void showMalformedReply()
{
    if (ServiceHost *host = ServiceHost::current())
        host->reportMalformedReply();
    else
        reportUnsetHook("ServiceHost::reportMalformedReply");
}
