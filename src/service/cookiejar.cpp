#include "cookiejar.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>
#include <optional>

namespace CookieJar {

namespace {

// A cookie name is an HTTP token: printable ASCII without blanks and separators. Any other name
// could not be sent back as the server set it, and does not keep its place among the others in
// the stored jar.
bool isToken(QStringView name)
{
    const QStringView separators = u"()<>@,;:\\\"/[]?={}";
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), [&](QChar c) {
        return c.unicode() > 0x20 && c.unicode() < 0x7f && !separators.contains(c);
    });
}

// A control character other than a tab in a value would end or split the Cookie header the
// value goes back in; a browser ignores such a cookie.
bool isCookieValue(QStringView value)
{
    return std::none_of(value.begin(), value.end(), [](QChar c) {
        return (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7f;
    });
}

// The value as it goes into the Cookie header; nothing for a member that is no cookie value.
std::optional<QString> valueText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    return std::nullopt;
}

// "name=value" of a cookie the jar may hold: bytes of it in the header, or nothing.
std::optional<qsizetype> cookieBytes(const QString &name, const QJsonValue &value)
{
    const std::optional<QString> text = valueText(value);
    if (!isToken(name) || !text || !isCookieValue(*text))
        return std::nullopt;
    const qsizetype bytes = name.size() + text->toUtf8().size();
    if (bytes > kMaxCookieBytes)
        return std::nullopt;
    return bytes + 1;
}

// The bytes the jar's cookies take in the Cookie header, separators included.
qsizetype headerBytes(const QJsonObject &jar)
{
    qsizetype total = 0;
    for (auto it = jar.constBegin(); it != jar.constEnd(); ++it)
        total += cookieBytes(it.key(), it.value()).value_or(0) + 2;
    return std::max<qsizetype>(total - 2, 0);
}

// Puts the cookie into the jar unless the jar would then hold more than its bounds allow.
bool fitIn(QJsonObject &jar, const QString &name, const QJsonValue &value)
{
    const std::optional<qsizetype> bytes = cookieBytes(name, value);
    if (!bytes)
        return false;
    const bool known = jar.contains(name);
    if (!known && jar.size() >= kMaxCookies)
        return false;
    QJsonObject others = jar;
    others.remove(name);
    const qsizetype othersBytes = headerBytes(others);
    if (othersBytes + (othersBytes > 0 ? 2 : 0) + *bytes > kMaxHeaderBytes)
        return false;
    jar.insert(name, value);
    return true;
}

} // namespace

QJsonObject parse(const QString &text)
{
    if (text.isEmpty())
        return {};
    const QJsonObject stored = QJsonDocument::fromJson(text.toUtf8()).object();
    QJsonObject jar;
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
        fitIn(jar, it.key(), it.value());
    return jar;
}

QString serialize(const QJsonObject &jar)
{
    return QString::fromUtf8(QJsonDocument(jar).toJson(QJsonDocument::Compact));
}

QByteArray headerValue(const QJsonObject &jar)
{
    QByteArray header;
    for (auto it = jar.constBegin(); it != jar.constEnd(); ++it) {
        const std::optional<QString> value = valueText(it.value());
        if (!value)
            continue;
        if (!header.isEmpty())
            header += "; ";
        header += it.key().toUtf8() + '=' + value->toUtf8();
    }
    return header;
}

bool takeSetCookies(QJsonObject &jar, const QList<QByteArray> &setCookieValues)
{
    bool changed = false;
    for (const QByteArray &header : setCookieValues) {
        const qsizetype semicolon = header.indexOf(';');
        const QByteArray first = (semicolon < 0 ? header : header.left(semicolon)).trimmed();
        const qsizetype eq = first.indexOf('=');
        if (eq < 0)
            continue;
        const QString name = QString::fromLatin1(first.left(eq).trimmed());
        const QJsonValue value(QString::fromUtf8(first.mid(eq + 1).trimmed()));
        if (jar.value(name) == value)
            continue;
        changed = fitIn(jar, name, value) || changed;
    }
    return changed;
}

QList<QByteArray> setCookieValues(const QList<QPair<QByteArray, QByteArray>> &rawHeaders)
{
    QList<QByteArray> values;
    for (const auto &[name, value] : rawHeaders) {
        if (name.toUpper() != "SET-COOKIE")
            continue;
        for (const QByteArray &line : value.split('\n')) {
            if (!line.trimmed().isEmpty())
                values << line;
        }
    }
    return values;
}

} // namespace CookieJar
