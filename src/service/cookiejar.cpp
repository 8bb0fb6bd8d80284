#include "cookiejar.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>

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

} // namespace

QJsonObject parse(const QString &text)
{
    if (text.isEmpty())
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    QJsonObject jar = doc.object();
    for (const QString &name : jar.keys()) {
        if (!isToken(name))
            jar.remove(name);
    }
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
        QString value;
        if (it.value().isString())
            value = it.value().toString();
        else if (it.value().isDouble())
            value = QString::number(it.value().toDouble(), 'g', 17);
        else
            continue;
        if (!header.isEmpty())
            header += "; ";
        header += it.key().toUtf8() + '=' + value.toUtf8();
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
        if (!isToken(name))
            continue;
        const QJsonValue value(QString::fromUtf8(first.mid(eq + 1).trimmed()));
        if (jar.value(name) == value)
            continue;
        jar.insert(name, value);
        changed = true;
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
