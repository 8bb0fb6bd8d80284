// The stand-in's control endpoint, driven line by line as a suite in another process drives it:
// what it does with lines it cannot read, how long a service lives, and that what it reports
// survives the trip byte for byte.

#include "controlprotocol.h"
#include "controlserver.h"
#include "standinservice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Upper bound for each wait in this file. The waits return as soon as their condition holds, so
// the size of the number costs time only when a test is about to fail.
constexpr int kWaitMs = 20000;

// One control connection, answered by the server of the same thread while the test waits.
class Client
{
public:
    bool connectTo(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        // qWaitFor() runs the event loop while it polls, which lets the server in this thread take
        // the connection. Returns false if the socket is not connected within kWaitMs.
        return QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; },
                               kWaitMs);
    }

    QJsonObject send(const QByteArray &line)
    {
        // The newline is what ends a request, so the line passed in must not contain one itself.
        // Compact JSON, as call() builds it, does not.
        socket.write(line + '\n');
        // The reply can only be written while the event loop runs, because client and server share
        // the thread; a blocking read here would hold up the server too. After a timeout the
        // result is an empty object, whose "ok" is undefined and so equals neither true nor false.
        if (!QTest::qWaitFor([&] { return socket.canReadLine(); }, kWaitMs))
            return {};
        return QJsonDocument::fromJson(socket.readLine()).object();
    }

    QJsonValue call(const QString &name, QJsonObject arguments = QJsonObject())
    {
        // The arguments arrive by value, so adding the call name leaves the caller's object alone.
        arguments.insert(u"call"_s, name);
        const QJsonObject reply = send(QJsonDocument(arguments).toJson(QJsonDocument::Compact));
        // A failed call is only logged. The caller then gets whatever "value" holds, which is
        // undefined when the reply has none, and its own comparison has to catch that.
        if (!reply.value(u"ok"_s).toBool())
            qWarning("%s failed: %s", qPrintable(name),
                     qPrintable(reply.value(u"error"_s).toString()));
        return reply.value(u"value"_s);
    }

    QTcpSocket socket;
};

bool accepts(quint16 port)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    // Waits for either outcome. connectToHost() takes the socket out of UnconnectedState, so
    // finding it there again means the attempt was refused. A timeout counts as not accepting.
    const bool settled = QTest::qWaitFor(
        [&] {
            return probe.state() == QAbstractSocket::ConnectedState
                   || probe.state() == QAbstractSocket::UnconnectedState;
        },
        kWaitMs);
    return settled && probe.state() == QAbstractSocket::ConnectedState;
}

// 32 × 1024 × 1024 = 33554432 still fits an int, so the product is exact before it becomes a
// double, the number type JSON values are compared in.
const double kDefaultHugeBodySize = 32 * 1024 * 1024;

} // namespace

class TestStandinControl : public QObject
{
    Q_OBJECT

private:
    ControlServer m_server;
    // Shared by the tests that expect a service in its initial state. Tests that change a service
    // or lose their connection open Clients of their own, so the defaults checked through this one
    // hold in whatever order the tests run.
    Client m_client;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(0, &error), qPrintable(error));
        // The server was started with port 0, so the client has to ask it for the port it really
        // listens on.
        QVERIFY(m_client.connectTo(m_server.serverPort()));
    }

    // A line the endpoint cannot act on is answered with a reason, leaves the service as it
    // was, and the connection goes on.
    void unreadableLine_isRefusedAndChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("not JSON") << "setHugeBodySize 5"_ba;
        QTest::newRow("blank") << ""_ba;
        QTest::newRow("array") << R"(["setHugeBodySize", 5])"_ba;
        QTest::newRow("no call") << R"({"bytes": 5})"_ba;
        QTest::newRow("call not text") << R"({"call": 5})"_ba;
        // One letter too many, with a good argument beside it: a call name has to match in full.
        QTest::newRow("unknown call") << R"({"call": "setHugeBodySizes", "bytes": 5})"_ba;
        QTest::newRow("missing argument") << R"({"call": "setHugeBodySize"})"_ba;
        QTest::newRow("number as text") << R"({"call": "setHugeBodySize", "bytes": "5"})"_ba;
        QTest::newRow("fraction") << R"({"call": "setHugeBodySize", "bytes": 5.5})"_ba;
        QTest::newRow("negative") << R"({"call": "setHugeBodySize", "bytes": -5})"_ba;
        // 1e300 has no fraction and is positive, so it passes the checks the two rows above aim at
        // and has to be refused for its range.
        QTest::newRow("too large") << R"({"call": "setHugeBodySize", "bytes": 1e300})"_ba;
        QTest::newRow("unknown fault") << R"({"call": "setFault", "fault": "Status501"})"_ba;
        QTest::newRow("bad base64") << R"({"call": "addExtraSetCookies", "values": ["a=b"]})"_ba;
        QTest::newRow("values not a list")
            << R"({"call": "addExtraSetCookies", "values": "YT1i"})"_ba;
        QTest::newRow("bad later argument")
            << R"({"call": "setRefusal", "message": "no", "confirmed": "yes"})"_ba;
    }
    void unreadableLine_isRefusedAndChangesNothing()
    {
        QFETCH(QByteArray, line);
        const QJsonObject reply = m_client.send(line);
        QCOMPARE(reply.value(u"ok"_s), QJsonValue(false));
        QVERIFY(!reply.value(u"error"_s).toString().isEmpty());
        // These two calls also show that the connection survived the refused line: had it been
        // closed, they would yield undefined instead of the default size and an empty list.
        QCOMPARE(m_client.call(u"hugeBodySize"_s), QJsonValue(kDefaultHugeBodySize));
        QCOMPARE(m_client.call(u"requests"_s), QJsonValue(QJsonArray()));
    }

    void overlongLine_isRefusedAndTheConnectionClosed()
    {
        Client client;
        QVERIFY(client.connectTo(m_server.serverPort()));
        // One byte over the limit and no newline, so the server has to decide on the length alone,
        // without waiting for the end of the line.
        client.socket.write(QByteArray(ControlProtocol::kMaxLineBytes + 1, 'x'));
        QVERIFY(QTest::qWaitFor([&] { return client.socket.canReadLine(); }, kWaitMs));
        const QJsonObject reply = QJsonDocument::fromJson(client.socket.readLine()).object();
        QCOMPARE(reply.value(u"ok"_s), QJsonValue(false));
        QTRY_COMPARE_WITH_TIMEOUT(client.socket.state(), QAbstractSocket::UnconnectedState,
                                  kWaitMs);
    }

    // Each connection drives a service of its own, which ends with the connection.
    void eachConnection_hasAServiceOfItsOwn()
    {
        Client first;
        Client second;
        QVERIFY(first.connectTo(m_server.serverPort()));
        QVERIFY(second.connectTo(m_server.serverPort()));
        // QJsonValue() is null, while a member missing from the reply reads as undefined, and the
        // two are not equal. The reply must therefore carry "value" as an explicit null.
        QCOMPARE(first.call(u"start"_s), QJsonValue());
        first.call(u"setHugeBodySize"_s, {{u"bytes"_s, 100}});
        QCOMPARE(first.call(u"isRunning"_s), QJsonValue(true));
        QCOMPARE(second.call(u"isRunning"_s), QJsonValue(false));
        QCOMPARE(second.call(u"hugeBodySize"_s), QJsonValue(kDefaultHugeBodySize));

        const auto port = quint16(first.call(u"port"_s).toInt());
        QCOMPARE(first.call(u"baseUrl"_s).toString(), u"https://127.0.0.1:%1/"_s.arg(port));
        // Checked before the disconnect, so that the refusal awaited below can only come from the
        // service having ended.
        QVERIFY(accepts(port));
        first.socket.disconnectFromHost();
        // The service ends some time after the disconnect, so each round of the retry opens a
        // fresh probe.
        QTRY_VERIFY_WITH_TIMEOUT(!accepts(port), kWaitMs);
    }

    // What a request record holds, bytes that are not text included, is what the proxy reads.
    void requestRecord_survivesTheLine()
    {
        QByteArray everyByte;
        // The 256 values include NUL, the newline that would otherwise end a control line, and
        // bytes that are not valid UTF-8.
        for (int i = 0; i < 256; ++i)
            everyByte.append(char(i));
        const StandinRequest sent{"POST",
                                  u"路径/loginto.php"_s,
                                  "a=%FF&b" + everyByte,
                                  {{"Cookie", "tv_session=x; tv_uid=1"}, {"X-Raw", everyByte}},
                                  everyByte,
                                  {{u"username"_s, u"铁路 +"_s}, {u"empty"_s, QString()}},
                                  false};
        QString error;
        // The trip is made without a socket: record to JSON, JSON to line, line to JSON, and below
        // back to a record.
        const auto line = ControlProtocol::parseLine(
            ControlProtocol::line(ControlProtocol::fromRequest(sent)), &error);
        QVERIFY2(line, qPrintable(error));
        const std::optional<StandinRequest> read = ControlProtocol::toRequest(*line);
        QVERIFY(read);
        QCOMPARE(read->method, sent.method);
        QCOMPARE(read->path, sent.path);
        QCOMPARE(read->query, sent.query);
        QCOMPARE(read->headers, sent.headers);
        QCOMPARE(read->body, sent.body);
        QCOMPARE(read->form, sent.form);
        QCOMPARE(read->formValid, sent.formValid);
    }

    void certificate_comesBackUsable()
    {
        const std::optional<RunCertificate> certificate
            = ControlProtocol::toCertificate(m_client.call(u"generateCertificate"_s));
        QVERIFY(certificate);
        // The server certificate must name the authority as its issuer.
        QCOMPARE(certificate->server.issuerDisplayName(),
                 certificate->authority.subjectDisplayName());
        QCOMPARE(certificate->serverKey.type(), QSsl::PrivateKey);
        // The key must be private and of the same algorithm as the public key in the certificate.
        QCOMPARE(certificate->serverKey.algorithm(), certificate->server.publicKey().algorithm());
    }
};

QTEST_MAIN(TestStandinControl)
#include "tst_standincontrol.moc"
