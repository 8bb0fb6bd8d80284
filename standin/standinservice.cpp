#include "standinservice.h"
#include "standinservice_p.h"

#include "wireformat.h"

#include <QAbstractHttpServer>
#include <QDateTime>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

using namespace Qt::StringLiterals;
using namespace Standin;

namespace {

const auto kLogin = u"loginto.php"_s;
const auto kCaptcha = u"captcha.php"_s;
const auto kAutoLogin = u"appautologin.php"_s;
const auto kLogout = u"applogout.php"_s;
const auto kRouteSearch = u"searchrouterequest.php"_s;
const auto kRouteDetail = u"searchroutedetailrequest.php"_s;
const auto kStationDetail = u"searchstationdetailrequest.php"_s;

// Drops one leading slash, so that "/loginto.php" and "loginto.php" give the same key in switches
// and records. An empty path stays empty, the key that stands for every endpoint.
QString normalisedPath(const QString &path)
{
    return path.startsWith(u'/') ? path.sliced(1) : path;
}

// handle() compares these names with the ones in the endpoint() table, so the spelling must agree.
// A method outside the list becomes UNKNOWN, which matches no endpoint.
QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Connect:
        return "CONNECT";
    case QHttpServerRequest::Method::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

} // namespace

// QtHttpServer's low-level server, so that replies can be held back (delays, no answer) and
// several Set-Cookie headers go out in order.
class StandinService::Server : public QAbstractHttpServer
{
public:
    using Handler
        = std::function<void(const QHttpServerRequest &, QTcpSocket *, QHttpServerResponder &&)>;

    explicit Server(Handler handler)
        : m_handler(std::move(handler))
    {}

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        // The responder is moved on because the answer may be written long after this returns.
        // Returning true claims every request, which leaves missingHandler() nothing to do.
        m_handler(request, socket, makeResponder(request, socket));
        return true;
    }
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

private:
    Handler m_handler;
};

StandinService::Private::Private(StandinService *service)
    : q(service)
{}

StandinService::Private::~Private() = default;

StandinService::StandinService(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>(this))
{
    // Lets requestReceived carry the struct through queued connections and signal spies.
    qRegisterMetaType<StandinRequest>();
}

StandinService::~StandinService()
{
    // Done while d is still whole: closing sockets can fire the disconnected handlers that hold()
    // connects, and these reach into d->pending.
    stop();
}

bool StandinService::start(quint16 port, QString *error)
{
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (d->server)
        return fail(u"the stand-in is already running"_s);
    if (!d->plainHttp && !QSslSocket::supportsSsl())
        return fail(u"TLS is not available to Qt on this machine"_s);
    // Made once and kept through stop(), so a client that trusts the authority can still connect
    // after a restart.
    if (!d->certificate) {
        QString why;
        d->certificate = RunCertificate::generate(&why);
        if (!d->certificate)
            return fail(u"cannot make the certificate: "_s + why);
    }

    auto server
        = std::make_unique<Server>([this](const QHttpServerRequest &request, QTcpSocket *socket,
                                          QHttpServerResponder &&responder) {
              d->handle(request, socket, std::move(responder));
          });
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // The server's own certificate comes first, as TLS expects of a chain.
    tls.setLocalCertificateChain({d->certificate->server, d->certificate->authority});
    tls.setPrivateKey(d->certificate->serverKey);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    if (!d->plainHttp)
        server->sslSetup(tls); // must come before listen(), or the port serves plain HTTP
    const quint16 bound = server->listen(QHostAddress::LocalHost, port);
    // d->server is still unset here, so a failed listen destroys the new server and start() can be
    // tried again with another port.
    if (bound == 0)
        return fail(u"cannot listen on 127.0.0.1:"_s + QString::number(port));
    d->server = std::move(server);
    d->port = bound;
    return true;
}

void StandinService::stop()
{
    d->pending.clear(); // before the sockets go
    d->server.reset();
    d->port = 0;
}

bool StandinService::isRunning() const
{
    return d->server != nullptr;
}

quint16 StandinService::port() const
{
    return d->port;
}

QUrl StandinService::baseUrl() const
{
    if (!d->server)
        return QUrl();
    const QString scheme = d->plainHttp ? u"http"_s : u"https"_s;
    return QUrl(scheme + u"://127.0.0.1:"_s + QString::number(d->port) + u"/"_s);
}

// Empty until a start() has made the certificate; filled from then on, also after stop().
QList<QSslCertificate> StandinService::caCertificates() const
{
    if (!d->certificate)
        return {};
    return {d->certificate->authority};
}

void StandinService::setAccountDisabled(const QString &userName, bool disabled)
{
    if (Account *user = d->account(userName))
        user->disabled = disabled;
}

QString StandinService::captchaAnswer(const QString &token) const
{
    return d->captchas.value(token).answer;
}

void StandinService::setFixedCaptcha(const QString &answer)
{
    // Trimmed, so an answer of spaces alone counts as empty.
    d->fixedCaptcha = answer.trimmed();
}

void StandinService::setTokenLifetime(int seconds)
{
    d->tokenLifetimeSeconds = seconds;
}

QStringList StandinService::liveTokens() const
{
    QStringList tokens;
    for (const Session &session : d->sessions) {
        if (session.isLive())
            tokens.append(session.token);
    }
    return tokens;
}

void StandinService::expireAllSessions()
{
    // One second back, since isLive() needs the present to be before expires. min() keeps an
    // earlier expiry, so a session that ended long ago is not moved forward.
    const QDateTime past = QDateTime::currentDateTimeUtc().addSecs(-1);
    for (Session &session : d->sessions)
        session.expires = std::min(session.expires, past);
}

// True means the token was found, even if its session had already expired or been revoked. The
// session stays in the list, so session() still finds it.
bool StandinService::expireSession(const QString &token)
{
    Session *session = d->session(token);
    if (!session)
        return false;
    session->expires = std::min(session->expires, QDateTime::currentDateTimeUtc().addSecs(-1));
    return true;
}

void StandinService::setRefusal(const QString &message, const QString &path, bool confirmed,
                                bool success)
{
    // operator[] makes the entry on first use and leaves a fault or delay already set for the path
    // in place.
    d->switches[normalisedPath(path)].refusal = Refusal{message, confirmed, success};
}

// Clears this path's refusal alone: effectiveSwitches() then falls back to one set for every
// endpoint.
void StandinService::clearRefusal(const QString &path)
{
    d->switches[normalisedPath(path)].refusal.reset();
}

void StandinService::setFault(Fault fault, const QString &path)
{
    d->switches[normalisedPath(path)].fault = fault;
}

void StandinService::setDelay(int milliseconds, const QString &path)
{
    // 0 counts as not set: a path with 0 takes the delay for every endpoint, if there is one.
    d->switches[normalisedPath(path)].delayMs = std::max(0, milliseconds);
}

void StandinService::setHugeBodySize(qint64 bytes)
{
    d->hugeBodySize = bytes;
}

qint64 StandinService::hugeBodySize() const
{
    return d->hugeBodySize;
}

void StandinService::addExtraSetCookies(const QList<QByteArray> &values, int replies,
                                        const QString &path)
{
    // A count of 0 would add nothing. One below 0 never runs out, since appendExtraCookies()
    // counts down only from above 0.
    if (replies != 0)
        d->extraCookies.append({values, replies, normalisedPath(path)});
}

void StandinService::setCloseAfterReply(bool close)
{
    d->closeAfterReply = close;
}

void StandinService::setPlainHttp(bool plain)
{
    d->plainHttp = plain;
}

// Leaves hugeBodySize, plainHttp, the token lifetime, disabled accounts and sessions as they are.
// Replies already held stay held.
void StandinService::resetSwitches()
{
    d->switches.clear();
    d->extraCookies.clear();
    d->fixedCaptcha.clear();
    d->closeAfterReply = false;
}

QList<StandinRequest> StandinService::requests() const
{
    return d->recorded;
}

QList<StandinRequest> StandinService::requests(const QString &path) const
{
    QList<StandinRequest> matching;
    // An empty path matches only requests for the root here, unlike in the switches, where it
    // means every endpoint.
    const QString wanted = normalisedPath(path);
    std::copy_if(d->recorded.begin(), d->recorded.end(), std::back_inserter(matching),
                 [&](const StandinRequest &r) { return r.path == wanted; });
    return matching;
}

void StandinService::clearRequests()
{
    d->recorded.clear();
}

// Counts a dripping reply too, as drip() parks its responder in pending.
int StandinService::pendingReplies() const
{
    return int(d->pending.size());
}

Reply StandinService::Private::faultReply(Fault fault) const
{
    switch (fault) {
    case Fault::Status500:
        return {
            500, "application/json; charset=utf-8", envelopeBody(false, false, kServerError), {}};
    case Fault::MalformedJson:
        // Starts like an accepted reply and breaks off after a key, so a parser fails only at the
        // end of the body.
        return {
            200,
            "application/json; charset=utf-8",
            QByteArray(
                R"({"confirmed":true,"success":true,"confirmString":"","data":{"data":[{"zhanming":)"),
            {}};
    case Fault::EmptyBody:
        return {200, "application/json; charset=utf-8", QByteArray(), {}};
    case Fault::HugeBody: {
        QByteArray body = envelopeBody(false, false, kTooMuch);
        body.chop(1); // reopen the object for the padding member
        body += R"(,"padding":")";
        // The 2 is for the closing quote and brace: with hugeBodySize 1000 and 200 bytes so far,
        // 798 are padded and the body is 1000 long. A size too small for the envelope gives no
        // padding and a body longer than asked.
        const qint64 padding = std::max<qint64>(0, hugeBodySize - body.size() - 2);
        body += QByteArray(padding, 'x');
        body += "\"}";
        return {200, "application/json; charset=utf-8", body, {}};
    }
    case Fault::None:
    case Fault::NoAnswer:
    case Fault::Drip:
        break;
    }
    return {};
}

std::optional<std::pair<QByteArray, StandinService::Private::Endpoint>>
StandinService::Private::endpoint(const QString &path)
{
    static const QHash<QString, std::pair<QByteArray, Endpoint>> table = {
        {kLogin, {"POST", &Private::login}},
        {kCaptcha, {"GET", &Private::captcha}},
        {kAutoLogin, {"POST", &Private::autoLogin}},
        {kLogout, {"POST", &Private::logout}},
        {kRouteSearch, {"POST", &Private::routeSearch}},
        {kRouteDetail, {"POST", &Private::routeDetail}},
        {kStationDetail, {"POST", &Private::stationDetail}},
    };
    // The lookup is exact, case included, and the keys have no leading slash, so the path must be
    // normalised first.
    const auto it = table.constFind(path);
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

void StandinService::Private::appendExtraCookies(const QString &path, Reply &reply)
{
    for (ExtraCookies &extra : extraCookies) {
        // An entry for 2 replies goes from 2 to 1 to 0 and is then removed; -1 stays as it is.
        if (extra.remaining == 0 || (!extra.path.isEmpty() && extra.path != path))
            continue;
        reply.setCookies += extra.values;
        if (extra.remaining > 0)
            --extra.remaining;
    }
    extraCookies.removeIf([](const ExtraCookies &e) { return e.remaining == 0; });
}

void StandinService::Private::write(QHttpServerResponder &responder, QTcpSocket *socket,
                                    const Reply &reply) const
{
    responder.writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
    responder.writeHeader("Content-Type", reply.contentType);
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    responder.writeHeader("Cache-Control", "no-store");
    if (closeAfterReply)
        responder.writeHeader("Connection", "close");
    for (const QByteArray &cookie : reply.setCookies)
        responder.writeHeader("Set-Cookie", cookie);
    responder.writeBody(reply.body);
    if (closeAfterReply)
        socket->disconnectFromHost(); // after what is written has gone out
}

void StandinService::Private::handle(const QHttpServerRequest &request, QTcpSocket *socket,
                                     QHttpServerResponder &&responder)
{
    StandinRequest entry;
    entry.method = methodName(request.method());
    entry.path = normalisedPath(request.url().path());
    // Fully encoded text is plain ASCII, so toLatin1() loses nothing.
    entry.query = request.url().query(QUrl::FullyEncoded).toLatin1();
    entry.headers = request.headers();
    entry.body = request.body();
    // Parsed whatever the method or content type. An invalid form leaves the field list empty, and
    // the request still goes on.
    if (const auto form = WireFormat::parseForm(entry.body))
        entry.form = *form;
    else
        entry.formValid = false;
    // Recorded first, so unknown paths and unanswered requests show up too. The signal comes
    // before the switches are read: a directly connected slot can still set one for this very
    // request.
    recorded.append(entry);
    Q_EMIT q->requestReceived(entry);

    Reply reply;
    const auto found = endpoint(entry.path);
    const Switches switches = effectiveSwitches(entry.path);
    // The first match wins: unknown path, wrong method, fault, refusal, then the real handler.
    if (!found) {
        reply = {404,
                 "text/html; charset=utf-8",
                 "<html><body><h1>404 Not Found</h1></body></html>\n",
                 {}};
    } else if (found->first != entry.method) {
        reply = refused(kWrongMethod);
        reply.status = 405;
    } else if (switches.fault == Fault::NoAnswer) {
        // Returning here skips appendExtraCookies(), so an unanswered request uses up none of the
        // counted replies.
        hold(std::move(responder), socket, Reply(), -1);
        return;
    } else if (switches.fault == Fault::Drip) {
        drip(std::move(responder), socket);
        return;
    } else if (switches.fault != Fault::None) {
        reply = faultReply(switches.fault);
    } else if (switches.refusal) {
        reply = {200,
                 "application/json; charset=utf-8",
                 envelopeBody(switches.refusal->confirmed, switches.refusal->success,
                              switches.refusal->message),
                 {}};
    } else {
        // The handler runs now even when a delay is set, so any state it changes is in place
        // before the client has its reply.
        reply = (this->*(found->second))(entry);
    }
    if (found)
        appendExtraCookies(entry.path, reply);

    // The delay for every endpoint holds back 404 and 405 replies as well.
    if (switches.delayMs > 0)
        hold(std::move(responder), socket, reply, switches.delayMs);
    else
        write(responder, socket, reply);
}

void StandinService::Private::hold(QHttpServerResponder &&responder, QTcpSocket *socket,
                                   const Reply &reply, int delayMs)
{
    // Ids go on counting after stop(), so a timer left from an earlier reply cannot pick up a
    // newer one.
    const quint64 id = nextPendingId++;
    pending.emplace(id, std::make_unique<Pending>(Pending{std::move(responder), socket, reply}));
    // A client that gives up closes the connection: forget its reply.
    QObject::connect(socket, &QTcpSocket::disconnected, q, [this, id] { pending.erase(id); });
    // No timer: the entry stays until the client disconnects or stop() clears the map.
    if (delayMs < 0)
        return;
    QTimer::singleShot(delayMs, q, [this, id] {
        const auto it = pending.find(id);
        if (it == pending.end())
            return;
        // Taken out of the map before writing: with closeAfterReply, write() can disconnect the
        // socket, and the disconnected handler would otherwise erase the reply while it is in use.
        const std::unique_ptr<Pending> held = std::move(it->second);
        pending.erase(it);
        if (held->socket && held->socket->state() == QAbstractSocket::ConnectedState)
            write(held->responder, held->socket, held->reply);
    });
}

void StandinService::Private::drip(QHttpServerResponder &&responder, QTcpSocket *socket)
{
    // Held like a reply that never comes, so that nothing else answers the request; the bytes
    // go out on the connection directly, as long as it stays open.
    hold(std::move(responder), socket, Reply(), -1);
    // At 5 bytes a second the promised 100000000 bytes would take 20 million seconds, so in
    // practice the client has to give up first.
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n"
                  "Content-Length: 100000000\r\n\r\n{");
    // A child of the socket, so the dripping ends when the socket is destroyed.
    auto *timer = new QTimer(socket);
    QObject::connect(timer, &QTimer::timeout, socket, [socket] { socket->write(" "); });
    timer->start(200);
}
