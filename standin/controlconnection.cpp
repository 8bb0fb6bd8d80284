/*
 * Reads newline-terminated JSON calls from a socket, runs them on the connection's own
 * StandinService and writes back one JSON line for each. readLines splits the stream, answer
 * parses a line and finds the call's name, and dispatch looks up its handler in a table. Work is
 * split in two: a handler first reads its arguments through Arguments and returns an Action, and
 * dispatch runs that Action only if no argument was at fault. A new call therefore needs a table
 * entry whose handler does not touch the service outside the returned Action.
 */
#include "controlconnection.h"

#include "controlprotocol.h"
#include "runcertificate.h"

#include <QJsonArray>
#include <QMetaEnum>
#include <QTcpSocket>

#include <functional>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The arguments of one call. Readers give the fallback when a name is absent and note the first
// argument of the wrong kind; a call runs only when every argument was read without a fault.
class Arguments
{
public:
    explicit Arguments(const QJsonObject &object)
        : m_object(object)
    {}

    bool has(QStringView name) const { return m_object.contains(name); }
    QString fault() const { return m_fault; }

    // Only checks presence. The readers accept an absent name and return a default, so a mandatory
    // argument needs this call as well as its reader.
    void require(QStringView name)
    {
        if (!has(name))
            note(name, u"given"_s);
    }

    QString text(QStringView name)
    {
        // An absent name gives an undefined value, which is accepted and read as empty text. A
        // JSON null is not undefined, so it counts as the wrong kind.
        const QJsonValue value = m_object.value(name);
        if (!value.isUndefined() && !value.isString())
            note(name, u"text"_s);
        return value.toString();
    }

    bool flag(QStringView name, bool fallback)
    {
        const QJsonValue value = m_object.value(name);
        if (!value.isUndefined() && !value.isBool())
            note(name, u"true or false"_s);
        return value.toBool(fallback);
    }

    qint64 number(QStringView name, qint64 fallback, qint64 lowest = 0,
                  qint64 highest = std::numeric_limits<int>::max())
    {
        // The fallback is returned before the range test, so it need not lie between lowest and
        // highest.
        const QJsonValue value = m_object.value(name);
        if (value.isUndefined())
            return fallback;
        // JSON numbers are doubles, so wholeness is tested by a round trip: 2.5 becomes 2, differs
        // and is refused, while 3.0 is accepted as 3. A value that is not a number is refused by
        // the isDouble test.
        const double number = value.toDouble(-1.5);
        if (!value.isDouble() || number != double(qint64(number)) || number < double(lowest)
            || number > double(highest)) {
            note(name, u"a whole number from %1 to %2"_s.arg(lowest).arg(highest));
            return fallback;
        }
        return qint64(number);
    }

    QList<QByteArray> byteStrings(QStringView name)
    {
        QList<QByteArray> list;
        // toArray is empty for an absent name or a value of another kind, so the loop alone would
        // let a plain text pass; the check after it catches that. An entry that fails to decode is
        // noted, and the fault keeps the call from running with a shortened list.
        for (const QJsonValue &entry : m_object.value(name).toArray()) {
            if (const auto bytes = ControlProtocol::toBytes(entry))
                list.append(*bytes);
            else
                note(name, u"a list of base64 texts"_s);
        }
        if (has(name) && !m_object.value(name).isArray())
            note(name, u"a list of base64 texts"_s);
        return list;
    }

    // Maps the text to an enumerator by its exact key. An absent argument reads as empty text,
    // which matches no key, so this argument is mandatory without a require call. The None
    // returned then is a filler, since the noted fault stops the call.
    StandinService::Fault serviceFault(QStringView name)
    {
        bool known = false;
        const int value = QMetaEnum::fromType<StandinService::Fault>().keyToValue(
            text(name).toLatin1().constData(), &known);
        if (!known)
            note(name, u"the name of a fault"_s);
        return known ? StandinService::Fault(value) : StandinService::Fault::None;
    }

private:
    void note(QStringView name, const QString &what)
    {
        // The first fault wins, so the reply names the earliest problem even if later arguments
        // are wrong too.
        if (m_fault.isEmpty())
            m_fault = u"argument \""_s + name + u"\" must be "_s + what;
    }

    QJsonObject m_object;
    QString m_fault;
};

// A handler reads its arguments and returns what the call does; it runs only if they were read
// without a fault, so a bad line changes nothing.
using Action = std::function<QJsonObject()>;
using Handler = Action (*)(StandinService &, Arguments &);

QJsonObject ok(const QJsonValue &value = QJsonValue())
{
    return ControlProtocol::okReply(value);
}

// The toJson overloads let query wrap getters of different return types. A getter with a new type
// needs an overload here if none of these fits.
QJsonValue toJson(bool value)
{
    return value;
}
QJsonValue toJson(int value)
{
    return value;
}
QJsonValue toJson(qint64 value)
{
    return value;
}
QJsonValue toJson(const QUrl &url)
{
    return url.toString();
}
QJsonValue toJson(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}
QJsonValue toJson(const QList<QSslCertificate> &certificates)
{
    // Each certificate becomes one PEM text in the array, in the order of the list.
    QJsonArray pems;
    for (const QSslCertificate &certificate : certificates)
        pems.append(QString::fromLatin1(certificate.toPem()));
    return pems;
}

// The calls without arguments: a question answered with its value, or a command.
template <auto Method>
Action query(StandinService &s, Arguments &)
{
    // Captures the service by reference, which is sound because dispatch runs the action at once,
    // while the connection that owns the service exists.
    return [&s] {
        return ok(toJson((s.*Method)()));
    };
}
template <auto Method>
Action command(StandinService &s, Arguments &)
{
    return [&s] {
        (s.*Method)();
        return ok();
    };
}
// A switch of one required flag, named Key in the arguments.
template <auto Method, const char16_t *Key>
Action switchCommand(StandinService &s, Arguments &a)
{
    // Without this an absent flag would silently read as false and turn the switch off.
    a.require(Key);
    const bool on = a.flag(Key, false);
    return [&s, on] {
        (s.*Method)(on);
        return ok();
    };
}
// Named arrays, because a string literal cannot be a template argument; the pointer to a
// namespace-scope array can.
constexpr char16_t closeKey[] = u"close";
constexpr char16_t plainKey[] = u"plain";

const QHash<QString, Handler> &handlers()
{
    // Built on first use and shared by the connections. That works because the handlers hold no
    // state: the service and the arguments are passed in.
    static const QHash<QString, Handler> table = {
        {u"start"_s,
         [](StandinService &s, Arguments &a) -> Action {
             // The range check keeps the value within 16 bits, so the cast loses nothing: 70000 is
             // reported as a fault instead of wrapping to 4464. An absent port is passed on as 0.
             const auto port = quint16(a.number(u"port", 0, 0, 65535));
             return [&s, port] {
                 QString error;
                 return s.start(port, &error) ? ok() : ControlProtocol::errorReply(error);
             };
         }},
        {u"stop"_s, &command<&StandinService::stop>},
        {u"isRunning"_s, &query<&StandinService::isRunning>},
        {u"port"_s, &query<&StandinService::port>},
        {u"baseUrl"_s, &query<&StandinService::baseUrl>},
        {u"caCertificates"_s, &query<&StandinService::caCertificates>},
        {u"setAccountDisabled"_s,
         [](StandinService &s, Arguments &a) -> Action {
             // Both presence checks come before the readers, so a missing "disabled" is reported
             // ahead of a "userName" of the wrong kind.
             a.require(u"userName");
             a.require(u"disabled");
             const QString userName = a.text(u"userName");
             const bool disabled = a.flag(u"disabled", false);
             return [&s, userName, disabled] {
                 s.setAccountDisabled(userName, disabled);
                 return ok();
             };
         }},
        {u"captchaAnswer"_s,
         [](StandinService &s, Arguments &a) -> Action {
             a.require(u"token");
             const QString token = a.text(u"token");
             return [&s, token] {
                 return ok(s.captchaAnswer(token));
             };
         }},
        {u"setFixedCaptcha"_s,
         [](StandinService &s, Arguments &a) -> Action {
             // Optional: without "answer" the service is given an empty text.
             const QString answer = a.text(u"answer");
             return [&s, answer] {
                 s.setFixedCaptcha(answer);
                 return ok();
             };
         }},
        {u"setTokenLifetime"_s,
         [](StandinService &s, Arguments &a) -> Action {
             a.require(u"seconds");
             // The lowest value is widened from the default 0 so that negative numbers reach the
             // service; the highest stays at the int maximum, so the cast to int is exact.
             const int seconds = int(a.number(u"seconds", 0, std::numeric_limits<int>::min()));
             return [&s, seconds] {
                 s.setTokenLifetime(seconds);
                 return ok();
             };
         }},
        {u"liveTokens"_s, &query<&StandinService::liveTokens>},
        {u"expireAllSessions"_s, &command<&StandinService::expireAllSessions>},
        {u"expireSession"_s,
         [](StandinService &s, Arguments &a) -> Action {
             a.require(u"token");
             const QString token = a.text(u"token");
             return [&s, token] {
                 return ok(s.expireSession(token));
             };
         }},
        {u"setRefusal"_s,
         [](StandinService &s, Arguments &a) -> Action {
             a.require(u"message");
             const QString message = a.text(u"message");
             const QString path = a.text(u"path");
             // A call that gives only a message sends confirmed as true and success as false.
             const bool confirmed = a.flag(u"confirmed", true);
             const bool success = a.flag(u"success", false);
             return [&s, message, path, confirmed, success] {
                 s.setRefusal(message, path, confirmed, success);
                 return ok();
             };
         }},
        {u"clearRefusal"_s,
         [](StandinService &s, Arguments &a) -> Action {
             const QString path = a.text(u"path");
             return [&s, path] {
                 s.clearRefusal(path);
                 return ok();
             };
         }},
        {u"setFault"_s,
         [](StandinService &s, Arguments &a) -> Action {
             const StandinService::Fault fault = a.serviceFault(u"fault");
             const QString path = a.text(u"path");
             return [&s, fault, path] {
                 s.setFault(fault, path);
                 return ok();
             };
         }},
        {u"setDelay"_s,
         [](StandinService &s, Arguments &a) -> Action {
             a.require(u"milliseconds");
             const int milliseconds
                 = int(a.number(u"milliseconds", 0, std::numeric_limits<int>::min()));
             const QString path = a.text(u"path");
             return [&s, milliseconds, path] {
                 s.setDelay(milliseconds, path);
                 return ok();
             };
         }},
        {u"setHugeBodySize"_s,
         [](StandinService &s, Arguments &a) -> Action {
             a.require(u"bytes");
             // Up to 1 GiB: the padded body is built in memory.
             const qint64 bytes = a.number(u"bytes", 0, 0, qint64(1) << 30);
             return [&s, bytes] {
                 s.setHugeBodySize(bytes);
                 return ok();
             };
         }},
        {u"hugeBodySize"_s, &query<&StandinService::hugeBodySize>},
        {u"addExtraSetCookies"_s,
         [](StandinService &s, Arguments &a) -> Action {
             a.require(u"values");
             const QList<QByteArray> values = a.byteStrings(u"values");
             // An absent "replies" means 1. Negative counts are let through to the service, as the
             // lower limit is the int minimum.
             const int replies = int(a.number(u"replies", 1, std::numeric_limits<int>::min()));
             const QString path = a.text(u"path");
             return [&s, values, replies, path] {
                 s.addExtraSetCookies(values, replies, path);
                 return ok();
             };
         }},
        {u"setCloseAfterReply"_s, &switchCommand<&StandinService::setCloseAfterReply, closeKey>},
        {u"setPlainHttp"_s, &switchCommand<&StandinService::setPlainHttp, plainKey>},
        {u"resetSwitches"_s, &command<&StandinService::resetSwitches>},
        {u"requests"_s,
         [](StandinService &s, Arguments &a) -> Action {
             // Without "path", every request; with it, those of one path (even an empty one).
             const bool filtered = a.has(u"path");
             const QString path = a.text(u"path");
             return [&s, filtered, path] {
                 QJsonArray list;
                 for (const StandinRequest &request : filtered ? s.requests(path) : s.requests())
                     list.append(ControlProtocol::fromRequest(request));
                 return ok(list);
             };
         }},
        {u"clearRequests"_s, &command<&StandinService::clearRequests>},
        {u"pendingReplies"_s, &query<&StandinService::pendingReplies>},
        {u"generateCertificate"_s,
         [](StandinService &, Arguments &) -> Action {
             // Uses neither the service nor an argument, so it gives the same kind of answer
             // whether or not the service has been started.
             return [] {
                 QString error;
                 const std::optional<RunCertificate> certificate = RunCertificate::generate(&error);
                 return certificate ? ok(ControlProtocol::fromCertificate(*certificate))
                                    : ControlProtocol::errorReply(error);
             };
         }},
    };
    return table;
}

} // namespace

ControlConnection::ControlConnection(QTcpSocket *socket, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
{
    // Makes the socket a child, so it is destroyed together with this object.
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &ControlConnection::readLines);
    // deleteLater and not delete, because the signal can arrive while one of this object's own
    // functions is still on the stack.
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    // Bytes that arrived before the connect above have already had their readyRead, so they are
    // picked up here; otherwise they would wait for more data.
    readLines();
}

void ControlConnection::readLines()
{
    // TCP keeps no line boundaries, so bytes collect here until a newline comes. If "ab\ncd"
    // arrives, "ab" is answered and "cd" stays for the next read.
    m_buffer += m_socket->readAll();
    qsizetype end;
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        m_socket->write(ControlProtocol::line(answer(line)));
    }
    // The loop has taken out the complete lines, so this measures only an unfinished one. It
    // bounds the memory a peer can fill without sending a newline.
    if (m_buffer.size() > ControlProtocol::kMaxLineBytes) {
        m_buffer.clear();
        m_socket->write(ControlProtocol::line(ControlProtocol::errorReply(
            u"line longer than %1 bytes; closing"_s.arg(ControlProtocol::kMaxLineBytes))));
        // disconnectFromHost waits until pending data is written, so the error line still goes
        // out. The disconnected signal then deletes this object.
        m_socket->disconnectFromHost();
    }
}

QJsonObject ControlConnection::answer(const QByteArray &line)
{
    QString error;
    const std::optional<QJsonObject> request = ControlProtocol::parseLine(line, &error);
    if (!request)
        return ControlProtocol::errorReply(error);
    const QJsonValue call = request->value(u"call");
    // Covers an absent "call" as well, since an undefined value is not a string.
    if (!call.isString())
        return ControlProtocol::errorReply(u"\"call\" must name a call"_s);
    return dispatch(call.toString(), *request);
}

QJsonObject ControlConnection::dispatch(const QString &call, const QJsonObject &arguments)
{
    // value() gives a null function pointer for a name that is not in the table.
    const Handler handler = handlers().value(call);
    if (!handler)
        return ControlProtocol::errorReply(u"unknown call \""_s + call + u"\""_s);
    Arguments reader(arguments);
    // Only reads the arguments. The returned action holds copies of them, so it does not depend on
    // the reader.
    const Action action = handler(m_service, reader);
    // Must come before the action runs: after a fault the action holds fallback values, and
    // running it would apply them to the service.
    if (!reader.fault().isEmpty())
        return ControlProtocol::errorReply(reader.fault());
    return action();
}
