// The request layer against the stand-in service over real HTTPS: cookies, form bodies,
// replies of every kind, transport failures and the order replies are handled in.
#include "app/app.h"
#include "messagerecorder.h"
#include "runcertificate.h"
#include "service/formbody.h"
#include "service/httpclient.h"
#include "service/myhttpsocket.h"
#include "service/networkaccess.h"
#include "service/replydispatch.h"
#include "service/serviceconfig.h"
#include "standinfixture.h"
#include "testmain.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTest>

#include <optional>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

using namespace Qt::StringLiterals;

namespace {

const Box kNetworkMessage{QString(), QStringLiteral("网络出了些问题，请您重试~")};

// Ends a connection at the socket, below TLS: no closing alert is sent.
void dropConnection(qintptr descriptor)
{
#ifdef Q_OS_WIN
    ::shutdown(SOCKET(descriptor), SD_BOTH);
#else
    ::shutdown(int(descriptor), SHUT_RDWR);
#endif
}

// A bare HTTPS peer: it reads one request and answers it with exactly the bytes it is given,
// then closes the connection. It lets a test send framings the stand-in never uses.
class RawHttpsPeer : public QTcpServer
{
public:
    QByteArray answer;
    // Ends the connection with the TLS closing alert, or drops it without one as a server that
    // is killed or cut off does.
    bool tlsClose = true;
    // The application protocol the handshake settled on (ALPN); the peer offers HTTP/2 and
    // HTTP/1.1, as web servers do.
    QByteArray negotiatedProtocol;

    bool start()
    {
        const std::optional<RunCertificate> certificate = RunCertificate::generate();
        if (!certificate)
            return false;
        m_tls = QSslConfiguration::defaultConfiguration();
        m_tls.setLocalCertificateChain({certificate->server, certificate->authority});
        m_tls.setPrivateKey(certificate->serverKey);
        m_tls.setAllowedNextProtocols(
            {QSslConfiguration::ALPNProtocolHTTP2, QSslConfiguration::NextProtocolHttp1_1});
        m_authority = certificate->authority;
        return listen(QHostAddress::LocalHost);
    }
    QString baseUrl() const { return u"https://127.0.0.1:%1/"_s.arg(serverPort()); }
    QSslCertificate authority() const { return m_authority; }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setSslConfiguration(m_tls);
        auto *received = new QByteArray;
        connect(socket, &QObject::destroyed, socket, [received] { delete received; });
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, received] {
            received->append(socket->readAll());
            const qsizetype end = received->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            static const QRegularExpression length(u"(?i)\r\ncontent-length: *(\\d+)"_s);
            const QRegularExpressionMatch m
                = length.match(QString::fromLatin1(received->left(end)));
            const qsizetype bodyBytes = m.hasMatch() ? m.captured(1).toLongLong() : 0;
            if (received->size() < end + 4 + bodyBytes)
                return;
            received->clear();
            socket->write(answer);
            if (tlsClose) {
                socket->disconnectFromHost();
            } else {
                socket->flush();
                dropConnection(socket->socketDescriptor());
            }
        });
        connect(socket, &QSslSocket::encrypted, socket, [this, socket] {
            negotiatedProtocol = socket->sslConfiguration().nextNegotiatedProtocol();
        });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        socket->startServerEncryption();
    }

private:
    QSslConfiguration m_tls;
    QSslCertificate m_authority;
};

const QByteArray kJsonBody = R"({"confirmed":true,"success":true,"data":{"closed":"by the peer"}})";

QByteArray framedAnswer(const QByteArray &statusLine, const QByteArray &framing)
{
    QByteArray body = kJsonBody;
    if (framing == "chunked")
        body = QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n\r\n";
    QByteArray headers = statusLine + "\r\nContent-Type: application/json\r\nConnection: close\r\n";
    if (framing == "length")
        headers += "Content-Length: " + QByteArray::number(kJsonBody.size()) + "\r\n";
    else if (framing == "chunked")
        headers += "Transfer-Encoding: chunked\r\n";
    return headers + "\r\n" + body;
}

} // namespace

class TestServiceClient : public QObject
{
    Q_OBJECT

private:
    App *app = App::instance();
    StandinFixture standin;
    QList<QPair<QString, QByteArray>> handled; // action name, body

    // Posts to a path of the stand-in under the action name "probe:<path>".
    void post(const QString &path, const QByteArray &body = QByteArray("a=1"))
    {
        app->httpPost(ServiceConfig::baseUrl() + path, QStringLiteral("probe"), nullptr, body,
                      QString());
    }
    bool waitForReplies(int count, int timeoutMs = 10000)
    {
        return QTest::qWaitFor([&] { return handled.size() >= count; }, timeoutMs);
    }
    QString jar() { return app->getSetting(QStringLiteral("Cookie")); }

private slots:
    void initTestCase()
    {
        QVERIFY(standin.start());
        ReplyDispatch::registerHandler(QStringLiteral("probe"),
                                       [this](const QByteArray &body, const MyHTTPSocket &s) {
                                           handled.append({s.actionName, body});
                                       });
    }
    void init()
    {
        standin.newSettings();
        ServiceConfig::setCaCertificates(standin.service.caCertificates());
        ServiceConfig::setTransferTimeoutMs(60 * 1000);
        ServiceConfig::setRequestTimeLimitMs(3 * 60 * 1000);
        // Qt keeps a connection with the TLS settings of its first request; tests change them.
        NetworkAccess::manager()->clearConnectionCache();
        handled.clear();
    }

    void cookieHeaderIsBuiltFromTheJar_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("empty jar") << QString() << QByteArray();
        QTest::newRow("two cookies, in order") << QStringLiteral(R"({"a":"1","tv_session":"s=x"})")
                                               << QByteArray("a=1; tv_session=s=x");
    }
    void cookieHeaderIsBuiltFromTheJar()
    {
        QFETCH(QString, stored);
        QFETCH(QByteArray, header);
        if (!stored.isEmpty())
            app->setSetting(QStringLiteral("Cookie"), stored);
        post(QStringLiteral("applogout.php"));
        QVERIFY(waitForReplies(1));
        const QList<StandinRequest> requests = standin.service.requests();
        QCOMPARE(requests.size(), 1);
        // Exactly one Cookie header, ours; Qt adds nothing of its own.
        QVERIFY(requests.first().headerValues("cookie").size() <= 1);
        QCOMPARE(requests.first().header("cookie"), header);
    }

    void setCookieHeadersAreTakenIntoTheJar()
    {
        app->setSetting(QStringLiteral("Cookie"), QStringLiteral(R"({"keep":"k","sid":"old"})"));
        standin.service.addExtraSetCookies({"sid=new; Path=/; HttpOnly", "sig=YWJjZA==; Secure"});
        post(QStringLiteral("searchrouterequest.php"));
        QVERIFY(waitForReplies(1));
        QCOMPARE(jar(), QStringLiteral(R"({"keep":"k","sid":"new","sig":"YWJjZA=="})"));

        // The jar goes back out on the next request, values whole.
        post(QStringLiteral("searchrouterequest.php"));
        QVERIFY(waitForReplies(2));
        QCOMPARE(standin.service.requests().last().header("cookie"),
                 QByteArray("keep=k; sid=new; sig=YWJjZA=="));

        // Cookies sent again with the values held are not stored again: a rewrite would
        // drop the blanks of this text.
        const QString spaced = QStringLiteral(R"({"keep": "k", "sid": "new", "sig": "YWJjZA=="})");
        app->setSetting(QStringLiteral("Cookie"), spaced);
        standin.service.addExtraSetCookies({"sid=new; Path=/", "sig=YWJjZA=="});
        post(QStringLiteral("searchrouterequest.php"));
        QVERIFY(waitForReplies(3));
        QCOMPARE(jar(), spaced);
    }

    void replyWithoutCookiesLeavesTheJarUnwritten()
    {
        // Not a JSON object: any rewrite of the jar would replace it with "{...}".
        app->setSetting(QStringLiteral("Cookie"), QStringLiteral("left as it was"));
        post(QStringLiteral("searchrouterequest.php"));
        QVERIFY(waitForReplies(1));
        QCOMPARE(jar(), QStringLiteral("left as it was"));
    }

    void formValuesArriveUnchanged()
    {
        const QString tricky = QStringLiteral("a&b=c+d%20 e 鞍山%");
        post(QStringLiteral("applogout.php"), FormBody()
                                                  .add(QStringLiteral("token"), tricky)
                                                  .add(QStringLiteral("uid"), QStringLiteral("+"))
                                                  .toByteArray());
        QVERIFY(waitForReplies(1));
        const StandinRequest r = standin.service.requests().first();
        QCOMPARE(r.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(r.field(u"token"), tricky);
        QCOMPARE(r.field(u"uid"), QStringLiteral("+"));
    }

    // Every completed reply goes to its handler, whatever its status or body.
    void completedRepliesReachTheirHandler_data()
    {
        QTest::addColumn<StandinService::Fault>("fault");
        QTest::newRow("status 500") << StandinService::Fault::Status500;
        QTest::newRow("malformed JSON") << StandinService::Fault::MalformedJson;
        QTest::newRow("empty body") << StandinService::Fault::EmptyBody;
        QTest::newRow("tens of MB") << StandinService::Fault::HugeBody;
    }
    void completedRepliesReachTheirHandler()
    {
        QFETCH(StandinService::Fault, fault);
        MessageRecorder boxes;
        standin.service.setFault(fault);
        post(QStringLiteral("applogout.php"));
        QVERIFY(waitForReplies(1, 30000));
        QCOMPARE(handled.size(), 1);
        QCOMPARE(boxes.take(), Boxes());
    }

    // Qt reports a 400 as a protocol error, not as an HTTP status; it is still a reply.
    void badRequestStatusReachesTheHandler()
    {
        MessageRecorder boxes;
        app->httpGet(ServiceConfig::baseUrl() + QStringLiteral("captcha.php?t="),
                     QStringLiteral("probe"), nullptr, QString());
        QVERIFY(waitForReplies(1));
        QCOMPARE(boxes.take(), Boxes());
    }

    void oversizedReplyReachesTheHandlerAsUnreadable()
    {
        MessageRecorder boxes;
        const qint64 limit = ServiceConfig::maxReplyBytes();
        ServiceConfig::setMaxReplyBytes(1024 * 1024);
        standin.service.setFault(StandinService::Fault::HugeBody);
        post(QStringLiteral("applogout.php"));
        const bool replied = waitForReplies(1, 30000);
        ServiceConfig::setMaxReplyBytes(limit);
        QVERIFY(replied);
        QCOMPARE(handled.first().second, QByteArray());
        QCOMPARE(boxes.take(), Boxes());
    }

    void transportFailuresShowTheNetworkMessageOnly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("untrusted certificate") << QStringLiteral("untrusted");
        QTest::newRow("no answer") << QStringLiteral("timeout");
        QTest::newRow("refused connection") << QStringLiteral("refused");
        QTest::newRow("wrong host name") << QStringLiteral("hostname");
    }
    void transportFailuresShowTheNetworkMessageOnly()
    {
        QFETCH(QString, kind);
        MessageRecorder boxes;
        QString base = ServiceConfig::baseUrl();
        if (kind == u"untrusted") {
            ServiceConfig::setCaCertificates({});
        } else if (kind == u"timeout") {
            standin.service.setFault(StandinService::Fault::NoAnswer);
            ServiceConfig::setTransferTimeoutMs(300);
        } else if (kind == u"refused") {
            base = QStringLiteral("https://127.0.0.1:1/");
        } else {
            // The certificate names 127.0.0.1 and localhost, not the machine's own name.
            const QString name = QHostInfo::localHostName();
            const QHostInfo info = QHostInfo::fromName(name);
            if (name == u"localhost"
                || !info.addresses().contains(QHostAddress(QHostAddress::LocalHost)))
                QSKIP("the machine's name does not lead to 127.0.0.1 here");
            base.replace(QStringLiteral("127.0.0.1"), name);
        }
        app->httpPost(base + QStringLiteral("applogout.php"), QStringLiteral("probe"), nullptr,
                      "a=1", QString());
        QVERIFY(QTest::qWaitFor([&] { return !boxes.boxes.isEmpty(); }, 10000));
        QCOMPARE(boxes.boxes.first().kind, MessageBoxContent::Kind::Plain);
        QCOMPARE(boxes.take(), Boxes{kNetworkMessage});
        QTest::qWait(50);
        QCOMPARE(handled.size(), 0);
        if (kind == u"untrusted") // nothing reached the service in the clear
            QCOMPARE(standin.service.requests().size(), 0);
    }

    // Replies that trickle in without end never trip the inactivity timeout. Each request still
    // ends within its time limit, with the network message, and frees its connection: a
    // request after six of them (the connections Qt opens to one host) is answered.
    void tricklingRepliesEndAtTheTimeLimit()
    {
        MessageRecorder boxes;
        ServiceConfig::setRequestTimeLimitMs(1000);
        standin.service.setFault(StandinService::Fault::Drip,
                                 QStringLiteral("searchrouterequest.php"));
        for (int i = 0; i < 6; ++i)
            post(QStringLiteral("searchrouterequest.php"));
        QVERIFY(QTest::qWaitFor([&] { return boxes.boxes.size() == 6; }, 5000));
        QCOMPARE(boxes.take(), Boxes(6, kNetworkMessage));
        QCOMPARE(handled.size(), 0);
        post(QStringLiteral("applogout.php"));
        QVERIFY(waitForReplies(1, 5000));
        QTRY_COMPARE(standin.service.pendingReplies(), 0);
        standin.service.resetSwitches();
    }

    // A change of the extra certificates reaches the next connection, in both directions and
    // through either setter.
    void trustFollowsTheExtraCertificates()
    {
        MessageRecorder boxes;
        post(QStringLiteral("applogout.php"));
        QVERIFY(waitForReplies(1));

        ServiceConfig::setCaCertificates({});
        NetworkAccess::manager()->clearConnectionCache();
        post(QStringLiteral("applogout.php"));
        QVERIFY(QTest::qWaitFor([&] { return !boxes.boxes.isEmpty(); }, 10000));
        QCOMPARE(boxes.take(), Boxes{kNetworkMessage});
        QCOMPARE(handled.size(), 1);

        ServiceConfig::addCaCertificates(standin.service.caCertificates());
        NetworkAccess::manager()->clearConnectionCache();
        post(QStringLiteral("applogout.php"));
        QVERIFY(waitForReplies(2));
        QCOMPARE(boxes.take(), Boxes());
        QCOMPARE(standin.service.requests().size(), 2);
    }

    // Reading the system's roots costs ~100 ms and over a megabyte: requests share the TLS
    // settings built after the last change of the extra certificates.
    void requestsShareOneTlsConfiguration()
    {
        const int before = NetworkAccess::sslConfigurationBuilds();
        for (int i = 0; i < 5; ++i)
            post(QStringLiteral("applogout.php"));
        QVERIFY(waitForReplies(5));
        QCOMPARE(NetworkAccess::sslConfigurationBuilds(), before + 1);

        post(QStringLiteral("applogout.php"));
        QVERIFY(waitForReplies(6));
        QCOMPARE(NetworkAccess::sslConfigurationBuilds(), before + 1);
    }

    // A burst hands the free heap back once, after its last request is released; a few requests
    // at a time cost no such pass.
    void aBurstGivesItsMemoryBackOnceAtItsEnd()
    {
        const int before = HttpClient::heapReleases();
        for (int i = 0; i < 3; ++i)
            post(QStringLiteral("applogout.php"));
        QVERIFY(waitForReplies(3));
        QVERIFY(QTest::qWaitFor([] { return HttpClient::requestsInFlight() == 0; }));
        QTest::qWait(50);
        QCOMPARE(HttpClient::heapReleases(), before);

        for (int i = 0; i < HttpClient::kBurstRequests; ++i)
            post(QStringLiteral("applogout.php"));
        QCOMPARE(HttpClient::requestsInFlight(), HttpClient::kBurstRequests);
        QVERIFY(waitForReplies(3 + HttpClient::kBurstRequests));
        QVERIFY(QTest::qWaitFor([&] { return HttpClient::heapReleases() > before; }));
        QCOMPARE(HttpClient::requestsInFlight(), 0);
        QTest::qWait(50);
        QCOMPARE(HttpClient::heapReleases(), before + 1);
    }

    // Against a service that closes the connection after every reply, each request opens a TLS
    // connection of its own, and the manager's shared TLS context keeps its sessions. Once enough
    // connections have been opened, the idle client drops its connections and that context;
    // requests after it are answered as before, and a few connections drop nothing.
    void connectionsToAClosingServiceAreDroppedOnceIdle()
    {
        standin.service.setCloseAfterReply(true);
        const int before = NetworkAccess::connectionDrops();
        const int many = NetworkAccess::kConnectionsPerContext;
        for (int i = 0; i < many; ++i)
            post(QStringLiteral("applogout.php"));
        QVERIFY(waitForReplies(many, 60000));
        QVERIFY(QTest::qWaitFor([&] { return NetworkAccess::connectionDrops() > before; }));
        QCOMPARE(NetworkAccess::connectionDrops(), before + 1);

        for (int i = 0; i < 3; ++i)
            post(QStringLiteral("applogout.php"));
        QVERIFY(waitForReplies(many + 3));
        QVERIFY(QTest::qWaitFor([] { return HttpClient::requestsInFlight() == 0; }));
        QTest::qWait(50);
        QCOMPARE(NetworkAccess::connectionDrops(), before + 1);
        for (const auto &[action, body] : std::as_const(handled))
            QVERIFY(ReplyEnvelope::decode(body).has_value());
    }

    // The service answers in the reverse order of asking; each reply is handled as it comes,
    // none waits for an earlier request, none is dropped or de-duplicated.
    void repliesAreHandledInArrivalOrder()
    {
        for (const QString &name : {u"first"_s, u"second"_s, u"third"_s}) {
            ReplyDispatch::registerHandler(name,
                                           [this](const QByteArray &body, const MyHTTPSocket &s) {
                                               handled.append({s.actionName, body});
                                           });
        }
        standin.service.setDelay(1500, QStringLiteral("applogout.php"));
        standin.service.setDelay(600, QStringLiteral("searchrouterequest.php"));
        const auto send = [this](const QString &path, const QString &name) {
            app->httpPost(ServiceConfig::baseUrl() + path, name, nullptr, name.toUtf8(), QString());
        };
        send(QStringLiteral("applogout.php"), u"first"_s);
        send(QStringLiteral("searchrouterequest.php"), u"second"_s);
        send(QStringLiteral("appautologin.php"), u"third"_s);
        const bool replied = waitForReplies(3);
        for (const QString &name : {u"first"_s, u"second"_s, u"third"_s})
            ReplyDispatch::unregisterHandler(name);
        QVERIFY(replied);
        QStringList order;
        for (const auto &h : std::as_const(handled))
            order << h.first;
        QCOMPARE(order, (QStringList{u"third"_s, u"second"_s, u"first"_s}));
        QCOMPARE(standin.service.requests().size(), 3);
        const QList<StandinRequest> logout
            = standin.service.requests(QStringLiteral("applogout.php"));
        QCOMPARE(logout.size(), 1);
        QCOMPARE(logout.first().body, QByteArray("first"));
    }

    // HTTP/1.1 lets a server end a reply by closing the connection, with neither a length nor
    // chunks; some server set-ups answer so. Such a reply is complete when the connection ends,
    // and goes to its handler whole at once, like a framed one, not after the transfer timeout.
    void everyFramingOfAReplyIsHandledAtOnce_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("tlsClose");
        QTest::newRow("Content-Length") << framedAnswer("HTTP/1.1 200 OK", "length") << true;
        QTest::newRow("chunked") << framedAnswer("HTTP/1.1 200 OK", "chunked") << true;
        QTest::newRow("closed by the peer") << framedAnswer("HTTP/1.1 200 OK", {}) << true;
        QTest::newRow("closed without the TLS alert")
            << framedAnswer("HTTP/1.1 200 OK", {}) << false;
        QTest::newRow("closed by the peer, status 500")
            << framedAnswer("HTTP/1.1 500 Internal Server Error", {}) << true;
        QTest::newRow("closed by the peer, HTTP/1.0")
            << framedAnswer("HTTP/1.0 200 OK", {}) << true;
    }
    void everyFramingOfAReplyIsHandledAtOnce()
    {
#ifdef Q_OS_WIN
        QSKIP("the raw peer serves TLS from inside the test with a key in PEM form, which Windows' "
              "TLS cannot load for a server; the client's side of TLS runs in every other case");
#endif
        QFETCH(QByteArray, answer);
        QFETCH(bool, tlsClose);
        RawHttpsPeer peer;
        QVERIFY(peer.start());
        peer.answer = answer;
        peer.tlsClose = tlsClose;
        ServiceConfig::setCaCertificates({peer.authority()});
        NetworkAccess::manager()->clearConnectionCache();
        MessageRecorder boxes;
        app->httpPost(peer.baseUrl() + QStringLiteral("loginto.php"), QStringLiteral("probe"),
                      nullptr, "a=1", QString());
        // Far less than the 60 seconds of the transfer timeout, which is left as it is.
        QVERIFY(waitForReplies(1, 15000));
        QCOMPARE(handled.first().second, kJsonBody);
        QCOMPARE(boxes.take(), Boxes());
        // The client asks for no application protocol: Windows' TLS under Wine cannot tell a
        // server that chose none from a failure, and the service speaks HTTP/1.1 only.
        QCOMPARE(peer.negotiatedProtocol, QByteArray());
    }

    void unknownActionsCallNothing()
    {
        MessageRecorder boxes;
        app->httpPost(ServiceConfig::baseUrl() + QStringLiteral("applogout.php"),
                      QStringLiteral("logout"), nullptr, "a=1", QString());
        QVERIFY(QTest::qWaitFor([&] { return standin.service.requests().size() == 1; }, 10000));
        QTest::qWait(100);
        QCOMPARE(handled.size(), 0);
        QCOMPARE(boxes.take(), Boxes());
    }
};

TAVRIN_TEST_MAIN(TestServiceClient)
#include "tst_serviceclient.moc"
