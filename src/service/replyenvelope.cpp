#include "replyenvelope.h"

#include "httpclient.h"

#include <QJsonDocument>

#include <cmath>

namespace {

// The flags may come as JSON booleans or, from loosely typed servers, as 0 and 1.
std::optional<bool> flag(const QJsonValue &v)
{
    if (v.isBool())
        return v.toBool();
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
    if (!successValue.isUndefined() && !successValue.isNull()) {
        const auto success = flag(successValue);
        if (!success)
            return std::nullopt;
        e.success = *success;
    } else if (e.confirmed) {
        return std::nullopt;
    }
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

QString text(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        bool whole = false;
        const qint64 number = integer(v, &whole);
        return whole ? QString::number(number) : QString::number(v.toDouble(), 'g', 15);
    }
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

qint64 integer(const QJsonValue &v, bool *ok)
{
    bool good = true;
    qint64 result = 0;
    if (v.isDouble()) {
        // QJsonValue keeps integers exactly; the double only tells a fraction apart.
        const double d = v.toDouble();
        good = std::isfinite(d) && std::trunc(d) == d && std::abs(d) < 9.2e18;
        result = good ? v.toInteger() : 0;
    } else if (v.isString()) {
        result = v.toString().trimmed().toLongLong(&good);
        if (!good)
            result = 0;
    } else if (!v.isUndefined() && !v.isNull()) {
        good = false;
    }
    if (ok)
        *ok = good;
    return result;
}

std::optional<qint64> requiredInteger(const QJsonValue &v)
{
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 value = integer(v, &ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace ReplyValue

void showMalformedReply()
{
    if (const auto &report = HttpClient::environment().reportMalformedReply)
        report();
}
