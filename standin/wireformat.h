#pragma once

// How the stand-in reads what clients send: form bodies and Cookie headers, parsed the way
// common web servers do, independently of any client code.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace WireFormat {

using Fields = QList<QPair<QString, QString>>;

// Decodes an application/x-www-form-urlencoded body: pairs split at '&', name and value at the
// first '=', '+' is a blank, %XX a byte, the bytes UTF-8. Empty pieces are skipped, a piece
// without '=' is a name with an empty value, and a '%' not followed by two hex digits stays as
// it is. Fails only when the decoded bytes are not valid UTF-8.
std::optional<Fields> parseForm(const QByteArray &body);

// Splits Cookie header values ("a=1; b=2") into name/value pairs in order. Values are kept as
// sent (no decoding); pieces without '=' are skipped.
QList<QPair<QByteArray, QByteArray>> parseCookies(const QList<QByteArray> &headerValues);

// The last value of a name, as a server reading fields into a map would see it.
std::optional<QString> lastValue(const Fields &fields, QStringView name);

} // namespace WireFormat
