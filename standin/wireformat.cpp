/*
 * Turns raw request bytes into name/value pairs. Form bodies are cut at the separators first, and
 * each part is then percent-decoded and checked as UTF-8, so an escaped "%26" or "%3D" ends up
 * inside a name or value instead of splitting it. Cookie headers are only cut and trimmed, and
 * stay bytes. Both parsers keep duplicates in order, which lastValue relies on.
 */
#include "wireformat.h"

#include <QStringDecoder>

namespace WireFormat {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QByteArray decodeComponent(QByteArrayView in)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '+') {
            // The bounds test keeps a cut-off escape at the end, such as "%4", as literal text.
            // "%4A" gives 4 * 16 + 10 = 74, the letter J.
            out += ' ';
        } else if (c == '%' && i + 2 < in.size() && hexValue(in[i + 1]) >= 0
                   && hexValue(in[i + 2]) >= 0) {
            out += char(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call. Conversion happens on assignment to text, so hasError() must come after it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<Fields> parseForm(const QByteArray &body)
{
    Fields fields;
    for (const QByteArray &piece : body.split('&')) {
        if (piece.isEmpty())
            continue;
        const qsizetype eq = piece.indexOf('=');
        const QByteArrayView rawName
            = eq < 0 ? QByteArrayView(piece) : QByteArrayView(piece).first(eq);
        const QByteArrayView rawValue
            = eq < 0 ? QByteArrayView() : QByteArrayView(piece).sliced(eq + 1);
        const auto name = strictUtf8(decodeComponent(rawName));
        const auto value = strictUtf8(decodeComponent(rawValue));
        // One undecodable piece rejects the whole body, including pairs already read.
        if (!name || !value)
            return std::nullopt;
        fields.append({*name, *value});
    }
    return fields;
}

QList<QPair<QByteArray, QByteArray>> parseCookies(const QList<QByteArray> &headerValues)
{
    QList<QPair<QByteArray, QByteArray>> cookies;
    for (const QByteArray &header : headerValues) {
        for (const QByteArray &piece : header.split(';')) {
            const qsizetype eq = piece.indexOf('=');
            if (eq < 0)
                continue;
            const QByteArray name = piece.first(eq).trimmed();
            if (name.isEmpty())
                continue;
            // Only the first '=' separates, so "a=b=c" gives the value "b=c".
            cookies.append({name, piece.sliced(eq + 1).trimmed()});
        }
    }
    return cookies;
}

std::optional<QString> lastValue(const Fields &fields, QStringView name)
{
    for (auto it = fields.crbegin(); it != fields.crend(); ++it) {
        if (it->first == name)
            return it->second;
    }
    return std::nullopt;
}

} // namespace WireFormat
