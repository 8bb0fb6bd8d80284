#pragma once

// What the parts of the stand-in share: the accounts, sessions and switches it keeps, the shape
// of a reply, the service's refusal texts and the state behind StandinService. Each endpoint
// lives in a file of its own under endpoints/; the plumbing (recording, switches, delays,
// writing) in standinservice.cpp.

#include "runcertificate.h"
#include "sampledata.h"
#include "standinrequest.h"
#include "standinservice.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace Standin {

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

// The service's envelope around a reply's data.
QByteArray envelopeBody(bool confirmed, bool success, const QString &message,
                        const QJsonObject &data = QJsonObject());
// A request answered with its data.
Reply accepted(const QJsonObject &data);
// A request understood and turned down.
Reply refused(const QString &message);
// The session behind a request is gone.
Reply unconfirmed(const QString &message);
// Random bytes as lower-case hex: tokens and session cookies.
QString randomHex(int bytes);
// What the service takes as a captcha token: 1 to 64 ASCII letters and digits.
bool isCaptchaToken(const QString &token);
// A decimal identifier, digits only.
std::optional<qint64> parseId(const QString &text);
// A date as yyyy-MM-dd.
std::optional<QDate> parseDate(const QString &text);

} // namespace Standin

struct StandinService::Private
{
    using Account = Standin::Account;
    using Session = Standin::Session;
    using Captcha = Standin::Captcha;
    using Switches = Standin::Switches;
    using ExtraCookies = Standin::ExtraCookies;
    using Reply = Standin::Reply;

    using Endpoint = Reply (Private::*)(const StandinRequest &);

    // Both where the server is a whole type (standinservice.cpp).
    explicit Private(StandinService *service);
    ~Private();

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

    // The reply a fault the tests switched on makes, whatever the endpoint.
    Reply faultReply(Fault fault) const;

    // --- endpoints, a file each ------------------------------------------------------------

    // endpoints/login.cpp: signing in, staying signed in, signing out.
    Reply login(const StandinRequest &request);
    Reply autoLogin(const StandinRequest &request);
    Reply logout(const StandinRequest &request);
    QJsonObject accountData(const Account &account, const Session &session) const;
    static QList<QByteArray> sessionCookies(const Session &session);

    // endpoints/captcha.cpp: the picture a login answers.
    Reply captcha(const StandinRequest &request);
    std::optional<Captcha> takeCaptcha(const QString &token);
    void forgetOldCaptchas();

    // endpoints/datagate.cpp: what every data endpoint asks of a request first.
    // The live session whose cookies came with the request; the uid cookie must agree.
    Session *sessionFromCookies(const StandinRequest &request);
    // The gate in front of the data endpoints; on success `version` is the one in force on the
    // date of `dateField`.
    std::optional<Reply> refuseDataRequest(const StandinRequest &request,
                                           std::initializer_list<const char16_t *> required,
                                           const char16_t *dateField,
                                           const SampleData::Version **version);

    // endpoints/routesearch.cpp, routedetail.cpp, stationdetail.cpp.
    Reply routeSearch(const StandinRequest &request);
    Reply routeDetail(const StandinRequest &request);
    Reply stationDetail(const StandinRequest &request);

    // --- plumbing ----------------------------------------------------------------------------

    // The method and the handler of a path; none for a path the service does not serve.
    static std::optional<std::pair<QByteArray, Endpoint>> endpoint(const QString &path);
    void appendExtraCookies(const QString &path, Reply &reply);
    void write(QHttpServerResponder &responder, QTcpSocket *socket, const Reply &reply) const;
};
