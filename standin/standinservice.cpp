#include "standinservice.h"

#include "captchaimage.h"
#include "runcertificate.h"
#include "sampledata.h"
#include "wireformat.h"

#include <QAbstractHttpServer>
#include <QDateTime>
#include <QGuiApplication>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const auto kLogin = u"loginto.php"_s;
const auto kCaptcha = u"captcha.php"_s;
const auto kAutoLogin = u"appautologin.php"_s;
const auto kLogout = u"applogout.php"_s;
const auto kRouteSearch = u"searchrouterequest.php"_s;
const auto kRouteDetail = u"searchroutedetailrequest.php"_s;
const auto kStationDetail = u"searchstationdetailrequest.php"_s;

// Texts of refusals, as the service words them.
const auto kIncomplete = u"请求参数不完整。"_s;
const auto kBadParameter = u"请求参数不正确。"_s;
const auto kCaptchaExpired = u"验证码已过期，请点击图片刷新验证码。"_s;
const auto kCaptchaWrong = u"验证码错误，请重新输入。"_s;
const auto kWrongPassword = u"用户名或密码错误。"_s;
const auto kDisabled = u"该账号已被停用，请联系管理员。"_s;
const auto kSessionEnded = u"登录已失效，请重新登录。"_s;
const auto kNotSignedIn = u"登录状态已失效，请重新登录。"_s;
const auto kBadDate = u"日期格式不正确。"_s;
const auto kNoCriteria = u"请输入车站或线路名称。"_s;
const auto kNoLine = u"未找到该线路在所选日期的数据。"_s;
const auto kNoStation = u"未找到该车站。"_s;
const auto kWrongMethod = u"请求方式不正确。"_s;
const auto kServerError = u"服务器内部错误，请稍后重试。"_s;
const auto kTooMuch = u"服务器返回的数据过多。"_s;

constexpr int kCaptchaLifetimeSeconds = 10 * 60;
constexpr int kCaptchaLimit = 5000;

struct Account
{
    QString userName;
    QString password;
    qint64 uid;
    QString email;
    bool uidAsText;
    bool disabled = false;
};

struct Session
{
    QString token;
    QByteArray cookie;
    qint64 uid;
    QDateTime expires;
    bool revoked = false;

    bool isLive() const { return !revoked && QDateTime::currentDateTimeUtc() < expires; }
};

struct Captcha
{
    QString answer;
    QDateTime created;
};

struct Refusal
{
    QString message;
    bool confirmed;
    bool success;
};

struct Switches
{
    std::optional<Refusal> refusal;
    StandinService::Fault fault = StandinService::Fault::None;
    int delayMs = 0;
};

struct ExtraCookies
{
    QList<QByteArray> values;
    int remaining; // -1: until reset
    QString path;  // empty: every endpoint
};

struct Reply
{
    int status = 200;
    QByteArray contentType = "application/json; charset=utf-8";
    QByteArray body;
    QList<QByteArray> setCookies;
};

QByteArray envelopeBody(bool confirmed, bool success, const QString &message,
                        const QJsonObject &data = QJsonObject())
{
    const QJsonObject envelope{{u"confirmed"_s, confirmed},
                               {u"success"_s, success},
                               {u"confirmString"_s, message},
                               {u"data"_s, data}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

Reply accepted(const QJsonObject &data)
{
    return {200, "application/json; charset=utf-8", envelopeBody(true, true, QString(), data), {}};
}

// A request understood and turned down.
Reply refused(const QString &message)
{
    return {200, "application/json; charset=utf-8", envelopeBody(true, false, message), {}};
}

// The session behind a request is gone.
Reply unconfirmed(const QString &message)
{
    return {200, "application/json; charset=utf-8", envelopeBody(false, false, message), {}};
}

QString randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), bytes / 4);
    return QString::fromLatin1(raw.toHex());
}

QString normalisedPath(const QString &path)
{
    return path.startsWith(u'/') ? path.sliced(1) : path;
}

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

bool isCaptchaToken(const QString &token)
{
    return !token.isEmpty() && token.size() <= 64
           && std::all_of(token.begin(), token.end(), [](QChar c) {
                  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z')
                         || (c >= u'A' && c <= u'Z');
              });
}

std::optional<qint64> parseId(const QString &text)
{
    if (text.isEmpty()
        || !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<QDate> parseDate(const QString &text)
{
    const QDate date = QDate::fromString(text, u"yyyy-MM-dd"_s);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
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
        m_handler(request, socket, makeResponder(request, socket));
        return true;
    }
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

private:
    Handler m_handler;
};

struct StandinService::Private
{
    using Endpoint = Reply (Private::*)(const StandinRequest &);

    explicit Private(StandinService *service)
        : q(service)
    {}

    void handle(const QHttpServerRequest &request, QTcpSocket *socket,
                QHttpServerResponder &&responder);
    void hold(QHttpServerResponder &&responder, QTcpSocket *socket, const Reply &reply,
              int delayMs);
    void drip(QHttpServerResponder &&responder, QTcpSocket *socket);

    struct Pending
    {
        QHttpServerResponder responder;
        QPointer<QTcpSocket> socket;
        Reply reply;
    };

    StandinService *const q;
    std::optional<RunCertificate> certificate;
    std::unique_ptr<Server> server;
    quint16 port = 0;

    QList<Account> accounts = {
        {demoUserName(), demoPassword(), demoUid(), u"demo@example.com"_s, false},
        {secondUserName(), secondPassword(), secondUid(), u"tester@example.com"_s, true},
    };
    QList<Session> sessions;
    QHash<QString, Captcha> captchas;
    QString fixedCaptcha;
    int tokenLifetimeSeconds = 30 * 24 * 3600;

    QHash<QString, Switches> switches; // "" = every endpoint
    QList<ExtraCookies> extraCookies;
    qint64 hugeBodySize = 32 * 1024 * 1024;
    bool closeAfterReply = false;
    bool plainHttp = false;

    QList<StandinRequest> recorded;
    std::map<quint64, std::unique_ptr<Pending>> pending;
    quint64 nextPendingId = 0;

    // --- lookups ---------------------------------------------------------------------------

    Account *account(const QString &userName)
    {
        const auto it = std::find_if(accounts.begin(), accounts.end(),
                                     [&](const Account &a) { return a.userName == userName; });
        return it == accounts.end() ? nullptr : &*it;
    }

    Account *account(qint64 uid)
    {
        const auto it = std::find_if(accounts.begin(), accounts.end(),
                                     [&](const Account &a) { return a.uid == uid; });
        return it == accounts.end() ? nullptr : &*it;
    }

    Session *session(const QString &token)
    {
        const auto it = std::find_if(sessions.begin(), sessions.end(),
                                     [&](const Session &s) { return s.token == token; });
        return it == sessions.end() ? nullptr : &*it;
    }

    // The live session whose cookies came with the request; the uid cookie must agree.
    Session *sessionFromCookies(const StandinRequest &request)
    {
        const QByteArray cookie = request.cookie(sessionCookieName());
        const auto it = std::find_if(sessions.begin(), sessions.end(), [&](const Session &s) {
            return !cookie.isEmpty() && s.cookie == cookie && s.isLive();
        });
        if (it == sessions.end() || request.cookie(uidCookieName()) != QByteArray::number(it->uid))
            return nullptr;
        return &*it;
    }

    Switches effectiveSwitches(const QString &path) const
    {
        const Switches all = switches.value(QString());
        const Switches one = switches.value(path);
        Switches result;
        result.refusal = one.refusal ? one.refusal : all.refusal;
        result.fault = one.fault != Fault::None ? one.fault : all.fault;
        result.delayMs = one.delayMs > 0 ? one.delayMs : all.delayMs;
        return result;
    }

    // --- replies shared by several endpoints --------------------------------------------

    QJsonObject accountData(const Account &account, const Session &session) const
    {
        return {{u"uid"_s, account.uidAsText ? QJsonValue(QString::number(account.uid))
                                             : QJsonValue(account.uid)},
                {u"token"_s, session.token},
                {u"username"_s, account.userName},
                {u"email"_s, account.email},
                {u"limitationexplaination"_s, SampleData::instance().limitationExplanation()}};
    }

    static QList<QByteArray> sessionCookies(const Session &session)
    {
        return {sessionCookieName() + '=' + session.cookie
                    + "; Path=/; Secure; HttpOnly; SameSite=Lax",
                uidCookieName() + '=' + QByteArray::number(session.uid) + "; Path=/; Secure"};
    }

    Reply faultReply(Fault fault) const
    {
        switch (fault) {
        case Fault::Status500:
            return {500,
                    "application/json; charset=utf-8",
                    envelopeBody(false, false, kServerError),
                    {}};
        case Fault::MalformedJson:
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

    // --- endpoints -------------------------------------------------------------------------

    Reply login(const StandinRequest &request)
    {
        if (!request.formValid)
            return refused(kBadParameter);
        for (const auto name : {u"username", u"password", u"captcha", u"randt"}) {
            if (!request.hasField(name))
                return refused(kIncomplete);
        }

        const QString typed = request.field(u"captcha").trimmed();
        if (!fixedCaptcha.isEmpty()) {
            captchas.remove(request.field(u"randt"));
            if (typed.compare(fixedCaptcha, Qt::CaseInsensitive) != 0)
                return refused(kCaptchaWrong);
        } else {
            // A captcha answers one login attempt, right or wrong.
            const std::optional<Captcha> captcha = takeCaptcha(request.field(u"randt"));
            if (!captcha)
                return refused(kCaptchaExpired);
            if (typed.compare(captcha->answer, Qt::CaseInsensitive) != 0)
                return refused(kCaptchaWrong);
        }

        Account *user = account(request.field(u"username"));
        if (!user || user->password != request.field(u"password"))
            return refused(kWrongPassword);
        if (user->disabled)
            return refused(kDisabled);

        Session session{randomHex(16), randomHex(16).toLatin1(), user->uid,
                        QDateTime::currentDateTimeUtc().addSecs(tokenLifetimeSeconds)};
        sessions.append(session);

        Reply reply = accepted(accountData(*user, session));
        reply.setCookies = sessionCookies(session);
        reply.setCookies += langCookieName() + "=zh-CN; Path=/; Max-Age=31536000";
        return reply;
    }

    std::optional<Captcha> takeCaptcha(const QString &token)
    {
        const auto it = captchas.constFind(token);
        if (it == captchas.constEnd())
            return std::nullopt;
        const Captcha captcha = *it;
        captchas.erase(it);
        if (captcha.created.secsTo(QDateTime::currentDateTimeUtc()) > kCaptchaLifetimeSeconds)
            return std::nullopt;
        return captcha;
    }

    Reply captcha(const StandinRequest &request)
    {
        const auto query = WireFormat::parseForm(request.query);
        const QString token
            = query ? WireFormat::lastValue(*query, u"t").value_or(QString()) : QString();
        if (!isCaptchaToken(token))
            return {400, "text/plain; charset=utf-8", "invalid captcha token\n", {}};
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return {
                500, "text/plain; charset=utf-8", "captcha drawing needs a QGuiApplication\n", {}};

        forgetOldCaptchas();
        // Asking again for the same token shows the same answer.
        Captcha &entry = captchas[token];
        if (entry.answer.isEmpty())
            entry = {fixedCaptcha.isEmpty() ? CaptchaImage::randomAnswer() : fixedCaptcha,
                     QDateTime::currentDateTimeUtc()};
        const quint32 seed = QRandomGenerator::system()->generate();
        return {200, "image/png", CaptchaImage::renderPng(entry.answer, seed), {}};
    }

    void forgetOldCaptchas()
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        captchas.removeIf([&](const QHash<QString, Captcha>::iterator it) {
            return it->created.secsTo(now) > kCaptchaLifetimeSeconds;
        });
        while (captchas.size() >= kCaptchaLimit)
            captchas.erase(captchas.begin());
    }

    Reply autoLogin(const StandinRequest &request)
    {
        if (!request.formValid)
            return unconfirmed(kSessionEnded);
        Session *found = session(request.field(u"token"));
        if (!found || !found->isLive() || request.field(u"uid") != QString::number(found->uid))
            return unconfirmed(kSessionEnded);
        const Account *user = account(found->uid);
        if (!user)
            return unconfirmed(kSessionEnded);
        if (user->disabled)
            return refused(kDisabled);

        Reply reply = accepted(accountData(*user, *found));
        reply.setCookies = sessionCookies(*found);
        return reply;
    }

    Reply logout(const StandinRequest &request)
    {
        if (!request.formValid)
            return refused(kBadParameter);
        Session *found = session(request.field(u"token"));
        if (found) {
            if (request.field(u"uid") != QString::number(found->uid))
                return refused(kBadParameter);
            found->revoked = true;
        }
        // Logging out twice, or after expiry, is not an error.
        Reply reply = accepted(QJsonObject());
        reply.setCookies = {
            sessionCookieName()
                + "=deleted; Path=/; Expires=Thu, 01 Jan 1970 00:00:00 GMT; Max-Age=0",
            uidCookieName() + "=deleted; Path=/; Expires=Thu, 01 Jan 1970 00:00:00 GMT; Max-Age=0"};
        return reply;
    }

    // The gate in front of the data endpoints; on success `version` is the one in force on the
    // date of `dateField`.
    std::optional<Reply> refuseDataRequest(const StandinRequest &request,
                                           std::initializer_list<const char16_t *> required,
                                           const char16_t *dateField,
                                           const SampleData::Version **version)
    {
        const Session *current = sessionFromCookies(request);
        if (!current)
            return unconfirmed(kNotSignedIn);
        if (const Account *user = account(current->uid); !user || user->disabled)
            return refused(kDisabled);
        if (!request.formValid)
            return refused(kBadParameter);
        for (const char16_t *name : required) {
            if (!request.hasField(name))
                return refused(kIncomplete);
        }
        const std::optional<QDate> date = parseDate(request.field(dateField));
        if (!date)
            return refused(kBadDate);
        *version = SampleData::instance().versionInForce(*date);
        if (!*version) {
            const QString first
                = SampleData::instance().versions().first().date.toString(Qt::ISODate);
            return refused(u"所选日期没有里程数据，最早的数据日期为"_s + first + u"。"_s);
        }
        return std::nullopt;
    }

    Reply routeSearch(const StandinRequest &request)
    {
        const SampleData::Version *version = nullptr;
        if (auto refusal = refuseDataRequest(request, {u"stationname", u"routename", u"datatype"},
                                             u"datatype", &version))
            return *refusal;
        const SampleData &data = SampleData::instance();
        const QString station = request.field(u"stationname");
        const QString route = request.field(u"routename");
        QJsonArray rows;
        if (!station.trimmed().isEmpty())
            rows = data.routeRowsByStation(*version, station);
        else if (!route.trimmed().isEmpty())
            rows = data.routeRowsByLine(*version, route);
        else
            return refused(kNoCriteria);
        return accepted({{u"data"_s, rows}, {u"type"_s, version->date.toString(Qt::ISODate)}});
    }

    Reply routeDetail(const StandinRequest &request)
    {
        const SampleData::Version *version = nullptr;
        if (auto refusal
            = refuseDataRequest(request, {u"routeversionid", u"datatype"}, u"datatype", &version))
            return *refusal;
        const std::optional<qint64> id = parseId(request.field(u"routeversionid"));
        if (!id)
            return refused(kBadParameter);
        const SampleData &data = SampleData::instance();
        const SampleData::Line *line = data.lineForVersionId(*version, *id);
        if (!line)
            return refused(kNoLine);
        return accepted(data.routeDetail(*version, *line));
    }

    Reply stationDetail(const StandinRequest &request)
    {
        const SampleData::Version *version = nullptr;
        if (auto refusal = refuseDataRequest(request, {u"id", u"type"}, u"type", &version))
            return *refusal;
        const std::optional<qint64> id = parseId(request.field(u"id"));
        if (!id)
            return refused(kBadParameter);
        const SampleData &data = SampleData::instance();
        const SampleData::Station *station = data.stationById(*id);
        if (!station)
            return refused(kNoStation);
        return accepted(data.stationDetail(*version, *station));
    }

    // --- plumbing ----------------------------------------------------------------------------

    static std::optional<std::pair<QByteArray, Endpoint>> endpoint(const QString &path)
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
        const auto it = table.constFind(path);
        if (it == table.constEnd())
            return std::nullopt;
        return *it;
    }

    void appendExtraCookies(const QString &path, Reply &reply)
    {
        for (ExtraCookies &extra : extraCookies) {
            if (extra.remaining == 0 || (!extra.path.isEmpty() && extra.path != path))
                continue;
            reply.setCookies += extra.values;
            if (extra.remaining > 0)
                --extra.remaining;
        }
        extraCookies.removeIf([](const ExtraCookies &e) { return e.remaining == 0; });
    }

    void write(QHttpServerResponder &responder, QTcpSocket *socket, const Reply &reply) const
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
};

StandinService::StandinService(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>(this))
{
    qRegisterMetaType<StandinRequest>();
}

StandinService::~StandinService()
{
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
    tls.setLocalCertificateChain({d->certificate->server, d->certificate->authority});
    tls.setPrivateKey(d->certificate->serverKey);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    if (!d->plainHttp)
        server->sslSetup(tls); // must come before listen(), or the port serves plain HTTP
    const quint16 bound = server->listen(QHostAddress::LocalHost, port);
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
    const QDateTime past = QDateTime::currentDateTimeUtc().addSecs(-1);
    for (Session &session : d->sessions)
        session.expires = std::min(session.expires, past);
}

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
    d->switches[normalisedPath(path)].refusal = Refusal{message, confirmed, success};
}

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
    const QString wanted = normalisedPath(path);
    std::copy_if(d->recorded.begin(), d->recorded.end(), std::back_inserter(matching),
                 [&](const StandinRequest &r) { return r.path == wanted; });
    return matching;
}

void StandinService::clearRequests()
{
    d->recorded.clear();
}

int StandinService::pendingReplies() const
{
    return int(d->pending.size());
}

void StandinService::Private::handle(const QHttpServerRequest &request, QTcpSocket *socket,
                                     QHttpServerResponder &&responder)
{
    StandinRequest entry;
    entry.method = methodName(request.method());
    entry.path = normalisedPath(request.url().path());
    entry.query = request.url().query(QUrl::FullyEncoded).toLatin1();
    entry.headers = request.headers();
    entry.body = request.body();
    if (const auto form = WireFormat::parseForm(entry.body))
        entry.form = *form;
    else
        entry.formValid = false;
    recorded.append(entry);
    Q_EMIT q->requestReceived(entry);

    Reply reply;
    const auto found = endpoint(entry.path);
    const Switches switches = effectiveSwitches(entry.path);
    if (!found) {
        reply = {404,
                 "text/html; charset=utf-8",
                 "<html><body><h1>404 Not Found</h1></body></html>\n",
                 {}};
    } else if (found->first != entry.method) {
        reply = refused(kWrongMethod);
        reply.status = 405;
    } else if (switches.fault == Fault::NoAnswer) {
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
        reply = (this->*(found->second))(entry);
    }
    if (found)
        appendExtraCookies(entry.path, reply);

    if (switches.delayMs > 0)
        hold(std::move(responder), socket, reply, switches.delayMs);
    else
        write(responder, socket, reply);
}

void StandinService::Private::hold(QHttpServerResponder &&responder, QTcpSocket *socket,
                                   const Reply &reply, int delayMs)
{
    const quint64 id = nextPendingId++;
    pending.emplace(id, std::make_unique<Pending>(Pending{std::move(responder), socket, reply}));
    // A client that gives up closes the connection: forget its reply.
    QObject::connect(socket, &QTcpSocket::disconnected, q, [this, id] { pending.erase(id); });
    if (delayMs < 0)
        return;
    QTimer::singleShot(delayMs, q, [this, id] {
        const auto it = pending.find(id);
        if (it == pending.end())
            return;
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
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n"
                  "Content-Length: 100000000\r\n\r\n{");
    auto *timer = new QTimer(socket);
    QObject::connect(timer, &QTimer::timeout, socket, [socket] { socket->write(" "); });
    timer->start(200);
}
