/*
 * Looks up headers, form fields and cookies in a recorded request, scanning the stored lists on
 * each call. Of several values with one name, header() and cookie() give the first, field() the
 * last.
 */
#include "standinrequest.h"

#include "wireformat.h"

QByteArray StandinRequest::header(QByteArrayView name) const
{
    const QList<QByteArray> values = headerValues(name);
    return values.isEmpty() ? QByteArray() : values.first();
}

QList<QByteArray> StandinRequest::headerValues(QByteArrayView name) const
{
    QList<QByteArray> values;
    for (const auto &[key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            values.append(value);
    }
    return values;
}

QString StandinRequest::field(QStringView name) const
{
    return WireFormat::lastValue(form, name).value_or(QString());
}

// field() gives an empty string for an absent field; this tells whether there was one.
bool StandinRequest::hasField(QStringView name) const
{
    return WireFormat::lastValue(form, name).has_value();
}

QList<QPair<QByteArray, QByteArray>> StandinRequest::cookies() const
{
    return WireFormat::parseCookies(headerValues("Cookie"));
}

QByteArray StandinRequest::cookie(QByteArrayView name) const
{
    // Like most servers, the first cookie of a name wins.
    for (const auto &[key, value] : cookies()) {
        // Cookie names compare exactly, case included, unlike header names.
        if (key == name)
            return value;
    }
    return QByteArray();
}
