#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// The service's cookies, kept in the setting "Cookie" as the text of one JSON object mapping
// each cookie name to its value. These functions only transform; reading and writing the
// setting under the application lock is the caller's job.
namespace CookieJar {

// What the jar keeps, as a browser keeps a site's cookies: at most kMaxCookies cookies, each at
// most kMaxCookieBytes of name and value, and no more than servers read in one Cookie header.
inline constexpr int kMaxCookies = 50;
inline constexpr qsizetype kMaxCookieBytes = 4096;
inline constexpr qsizetype kMaxHeaderBytes = 8000;

// The jar stored in text. Empty text, or text that is not a JSON object, is the empty jar; a
// member that takeSetCookies would not have taken is left out, and so are the members, in name
// order, past the jar's bounds.
QJsonObject parse(const QString &text);
QString serialize(const QJsonObject &jar);

// The value of the "Cookie" request header: name=value pairs joined with "; ".
QByteArray headerValue(const QJsonObject &jar);

// Takes the cookie of each "Set-Cookie" header value into the jar: the name and value of its
// first piece, attributes ignored; a value may itself contain "=". A cookie whose name is not a
// token (printable ASCII without separators), whose value holds a control character other than
// a tab, or that would take the jar past its bounds is ignored, as a browser ignores it (a new
// value of a cookie the jar holds counts in place of the old one). Returns whether
// the jar changed: a service that sends the cookies it already set leaves nothing to store.
bool takeSetCookies(QJsonObject &jar, const QList<QByteArray> &setCookieValues);

// The "Set-Cookie" values of a reply's raw headers, in order. Qt joins repeated headers of one
// name with '\n'; they are split apart again here.
QList<QByteArray> setCookieValues(const QList<QPair<QByteArray, QByteArray>> &rawHeaders);

} // namespace CookieJar
