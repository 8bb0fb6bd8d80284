/*
 * Sends named calls to the control endpoint and blocks until each answer line arrives. A call
 * opens the connection if needed, writes one JSON line and reads one back, so calls and answers
 * are matched purely by order. Failures to connect, send, receive or parse, and refusals by the
 * endpoint, all come back as nullopt with a reason.
 */
#include "controlchannel.h"

#include "controlprotocol.h"

using namespace Qt::StringLiterals;

namespace {

// Generous: a call may make keys, and the machine running the suites may be busy.
constexpr int kTimeoutMs = 60 * 1000;

} // namespace

bool ControlChannel::open(QString *error)
{
    if (m_socket.state() == QAbstractSocket::ConnectedState)
        return true;
    const QString address = qEnvironmentVariable(kAddressVariable);
    const qsizetype colon = address.lastIndexOf(u':');
    bool portOk = false;
    const uint port = colon > 0 ? address.sliced(colon + 1).toUInt(&portOk) : 0;
    if (!portOk || port == 0 || port > 65535) {
        *error = QString::fromLatin1(kAddressVariable)
                 + u" must name the stand-in's control endpoint as host:port (it is \""_s + address
                 + u"\"); start it with tavrin-standin --control-port 0"_s;
        return false;
    }
    // Clears whatever an earlier connection left behind, since connectToHost() needs an
    // unconnected socket.
    m_socket.abort();
    m_socket.connectToHost(address.left(colon), quint16(port));
    if (!m_socket.waitForConnected(kTimeoutMs)) {
        *error = u"cannot reach the stand-in's control endpoint at "_s + address + u": "_s
                 + m_socket.errorString();
        m_socket.abort();
        return false;
    }
    return true;
}

void ControlChannel::close()
{
    m_socket.abort();
}

std::optional<QJsonValue> ControlChannel::call(const QString &name, QJsonObject arguments,
                                               QString *error)
{
    const auto fail = [&](const QString &why) {
        *error = name + u": "_s + why;
        return std::nullopt;
    };
    if (!open(error))
        return std::nullopt;
    arguments.insert(u"call"_s, name);
    m_socket.write(ControlProtocol::line(arguments));
    // waitForBytesWritten() also returns false when nothing is left to send, so only bytes still
    // pending count as a failure.
    if (!m_socket.waitForBytesWritten(kTimeoutMs) && m_socket.bytesToWrite() > 0)
        return fail(u"cannot send to the control endpoint: "_s + m_socket.errorString());
    // An answer may arrive in pieces. The timeout restarts with each one, so the whole wait can
    // exceed a minute.
    while (!m_socket.canReadLine()) {
        if (!m_socket.waitForReadyRead(kTimeoutMs))
            return fail(u"no answer from the control endpoint: "_s + m_socket.errorString());
    }
    const std::optional<QJsonObject> reply = ControlProtocol::parseLine(m_socket.readLine(), error);
    if (!reply)
        return fail(*error);
    if (!reply->value(u"ok").toBool())
        return fail(reply->value(u"error").toString());
    // An answer without a value still counts as success, so callers must test the optional, not
    // the JSON value.
    return reply->value(u"value");
}
