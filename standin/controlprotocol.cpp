/*
 * Turns the values exchanged over the control endpoint into JSON and back, with one object per
 * line. The reading functions return nullopt rather than a partly filled value, so a caller gets a
 * whole request, certificate or byte string, or none. Writers and readers come in mirrored pairs
 * that share key names and encodings, so a change to one side needs the same change in the other.
 * No state is kept between calls.
 */
#include "controlprotocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

using namespace Qt::StringLiterals;

namespace ControlProtocol {

namespace {

// Runs convert on both halves of each two-element array. An entry that is not an array turns into
// an empty one and fails the size check, and one bad pair rejects the whole list. An empty array
// is valid and gives an empty list, not nullopt.
template <typename T, typename Convert>
std::optional<QList<QPair<T, T>>> toPairs(const QJsonValue &value, Convert convert)
{
    if (!value.isArray())
        return std::nullopt;
    QList<QPair<T, T>> pairs;
    for (const QJsonValue &entry : value.toArray()) {
        const QJsonArray pair = entry.toArray();
        if (pair.size() != 2)
            return std::nullopt;
        const std::optional<T> first = convert(pair.at(0));
        const std::optional<T> second = convert(pair.at(1));
        if (!first || !second)
            return std::nullopt;
        pairs.append({*first, *second});
    }
    return pairs;
}

// The type is checked first because toString() would turn a number or a missing value into an
// empty string, which is itself valid text.
std::optional<QString> toText(const QJsonValue &value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

} // namespace

QByteArray line(const QJsonObject &object)
{
    // JSON escapes line breaks inside strings and compact output adds none, so this '\n' is the
    // only one and ends the message.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<QJsonObject> parseLine(const QByteArray &line, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(line.trimmed(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = u"not JSON: "_s + parseError.errorString();
        return std::nullopt;
    }
    // Valid JSON can still be an array, such as [1], which has no keys to look up.
    if (!document.isObject()) {
        *error = u"a line must hold a JSON object"_s;
        return std::nullopt;
    }
    return document.object();
}

QJsonObject okReply(const QJsonValue &value)
{
    return {{u"ok"_s, true}, {u"value"_s, value}};
}

QJsonObject errorReply(const QString &message)
{
    return {{u"ok"_s, false}, {u"error"_s, message}};
}

QJsonValue fromBytes(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

std::optional<QByteArray> toBytes(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    // Without the abort option Qt skips characters outside the alphabet and returns altered bytes.
    // "YQ==" decodes to "a", while "Y*Q=" is refused.
    const auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? std::optional<QByteArray>(*decoded) : std::nullopt;
}

QJsonObject fromRequest(const StandinRequest &request)
{
    // Pairs go into arrays rather than an object, so repeated names and their order survive. The
    // header pair A, b becomes ["QQ==","Yg=="]; form fields are already text and are not encoded.
    QJsonArray headers;
    for (const auto &[name, value] : request.headers)
        headers.append(QJsonArray{fromBytes(name), fromBytes(value)});
    QJsonArray form;
    for (const auto &[name, value] : request.form)
        form.append(QJsonArray{name, value});
    return {{u"method"_s, fromBytes(request.method)}, {u"path"_s, request.path},
            {u"query"_s, fromBytes(request.query)},   {u"headers"_s, headers},
            {u"body"_s, fromBytes(request.body)},     {u"form"_s, form},
            {u"formValid"_s, request.formValid}};
}

std::optional<StandinRequest> toRequest(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const auto method = toBytes(object.value(u"method"));
    const auto path = toText(object.value(u"path"));
    const auto query = toBytes(object.value(u"query"));
    const auto headers = toPairs<QByteArray>(object.value(u"headers"), toBytes);
    const auto body = toBytes(object.value(u"body"));
    const auto form = toPairs<QString>(object.value(u"form"), toText);
    const QJsonValue formValid = object.value(u"formValid");
    // A missing formValid must fail here, since toBool() would quietly read it as false.
    if (!method || !path || !query || !headers || !body || !form || !formValid.isBool())
        return std::nullopt;
    return StandinRequest{*method, *path, *query, *headers, *body, *form, formValid.toBool()};
}

QJsonObject fromCertificate(const RunCertificate &certificate)
{
    return {{u"authority"_s, QString::fromLatin1(certificate.authority.toPem())},
            {u"server"_s, QString::fromLatin1(certificate.server.toPem())},
            {u"serverKey"_s, QString::fromLatin1(certificate.serverKey.toPem())},
            {u"serverKeyAlgorithm"_s,
             certificate.serverKey.algorithm() == QSsl::Rsa ? u"rsa"_s : u"ec"_s}};
}

std::optional<RunCertificate> toCertificate(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const auto pem = [&](QStringView key) {
        return object.value(key).toString().toLatin1();
    };
    // The PEM constructor of QSslKey has to be told the algorithm, which is why it travels beside
    // the key. Any text other than "rsa" is taken as EC.
    const QSsl::KeyAlgorithm algorithm
        = object.value(u"serverKeyAlgorithm") == u"rsa"_s ? QSsl::Rsa : QSsl::Ec;
    RunCertificate certificate{QSslCertificate(pem(u"authority"), QSsl::Pem),
                               QSslCertificate(pem(u"server"), QSsl::Pem),
                               QSslKey(pem(u"serverKey"), algorithm, QSsl::Pem)};
    // These constructors report no error; unreadable PEM just leaves a null object.
    if (certificate.authority.isNull() || certificate.server.isNull()
        || certificate.serverKey.isNull())
        return std::nullopt;
    return certificate;
}

} // namespace ControlProtocol
