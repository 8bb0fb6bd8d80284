// The stand-in service on its own, over real HTTPS from QNetworkAccessManager: what the client
// will meet (accounts, captcha, sessions, cookies, sample data) and the switches tests use.

#include "sampledata.h"
#include "standinservice.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// A jar that keeps nothing, so the only cookies sent are the ones a test writes itself.
class NoCookies : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    // Returning an empty list means QNetworkAccessManager has nothing to add to a request. A test
    // that leaves out the Cookie header is therefore really signed out, even right after a
    // successful login on the same manager.
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    // False tells the caller that no cookie was stored. The Set-Cookie headers themselves stay
    // readable in the reply, and setCookies() takes them from there.
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

// A plain copy of what came back, filled by send(). It holds no pointer to the QNetworkReply, so
// tests can keep it after the reply is deleted and compare several of them.
struct Response
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // Stays 0 when no HTTP status line arrived, for example after a timeout or a failed TLS
    // handshake.
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // Parses the body again on every call. A body that is not a JSON object gives an empty object
    // rather than an error, so the helpers below then answer false, an empty string or an empty
    // object. Tests that must tell malformed JSON from a refusal look at the parse error
    // themselves.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    // The envelope has two flags and both must be true. A refused request shows confirmed true
    // with success false, a lost session shows confirmed false, and a flag that is missing or not
    // a boolean counts as false.
    bool accepted() const
    {
        return json().value(u"confirmed"_s).toBool() && json().value(u"success"_s).toBool();
    }
    QString message() const { return json().value(u"confirmString"_s).toString(); }
    QJsonObject data() const { return json().value(u"data"_s).toObject(); }
    // Qt hands several Set-Cookie headers over as one value joined with '\n'.
    QList<QByteArray> setCookies() const
    {
        // The first matching header is enough because of that joining. The split keeps the
        // server's order, which the cookie tests depend on, and the attributes stay attached to
        // each entry.
        for (const auto &[name, value] : headers) {
            if (name.compare("Set-Cookie", Qt::CaseInsensitive) == 0)
                return value.split('\n');
        }
        // An empty list here means the reply carried no Set-Cookie header, which several tests
        // require of refusals and data replies.
        return {};
    }
};

// What a signed-in client would remember. When signIn() is refused it hands back a default one,
// with an empty token and an empty cookie header, so later requests made with it go out as signed
// out.
struct Session
{
    QString token;
    QByteArray cookieHeader; // "name=value; name=value" as a client sends it back
    QJsonObject data;
};

// Joins the fields in the order given, with both sides percent-encoded. A plus sign in a value
// becomes %2B and a blank becomes %20, so {"a", "1+2"} gives "a=1%2B2". Without the encoding the
// server would read the plus as a blank, and an ampersand would start a new field.
QByteArray formBody(const QList<QPair<QString, QString>> &fields)
{
    QByteArrayList pairs;
    for (const auto &[name, value] : fields)
        pairs.append(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value));
    return pairs.join('&');
}

// Turns Set-Cookie lines into the Cookie header a browser would send, by cutting each line at its
// first semicolon. "tv_uid=10001; Path=/" becomes "tv_uid=10001", and the pairs are joined in the
// server's order with "; ".
QByteArray cookieHeaderFrom(const QList<QByteArray> &setCookies)
{
    QByteArrayList pairs;
    for (const QByteArray &line : setCookies)
        pairs.append(line.split(';').first().trimmed());
    return pairs.join("; ");
}

// Shortens search rows to text such as "鞍山/哈大线" so that a failed comparison is easy to read. The
// order is kept, so comparing the lists also checks the order in which the service sends its rows.
QStringList rowsAsText(const QJsonArray &rows)
{
    QStringList text;
    for (const QJsonValue &row : rows) {
        const QJsonObject o = row.toObject();
        text.append(o.value(u"zhanming"_s).toString() + u'/' + o.value(u"xianluming"_s).toString());
    }
    return text;
}

// The two dates fall into different versions of the sample data: replies for kToday name
// 2021-01-01 as their version, those for kOld name 2019-01-01. Moving either date across such a
// boundary would change the expected rows of many tests.
const QString kToday = u"2021-06-01"_s;
const QString kOld = u"2020-06-01"_s;

} // namespace

// One running service and one network manager are shared by all the tests. Sign-ins made by
// earlier tests may still be alive, so tests look for their own token among the live ones and do
// not count them.
class TestStandin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void tls_clientMustTrustTheRunCertificate();

    void login_data();
    void login();
    void login_setsSessionCookiesInOrder();
    void login_captchaAnswersOneAttempt();
    void login_fixedCaptcha();
    void captcha_isAReadablePicturePerToken();

    void autoLogin_data();
    void autoLogin();
    void logout_revokesTheToken();

    void dataEndpoints_requireSessionCookies_data();
    void dataEndpoints_requireSessionCookies();

    void stationSearch_data();
    void stationSearch();
    void lineSearch_data();
    void lineSearch();
    void routeDetail_branchesAndVersions();
    void routeDetail_loopLine();
    void routeDetail_longLine();
    void stationDetail_data();
    void stationDetail();
    void dataRequests_refuseBadFields_data();
    void dataRequests_refuseBadFields();

    void form_decodedLikeAServer_data();
    void form_decodedLikeAServer();
    void malformedRequests_getRefusals_data();
    void malformedRequests_getRefusals();

    void switch_brokenReplies_data();
    void switch_brokenReplies();
    void switch_refusalForOnePath();
    void switch_delayAndNoAnswer();
    void switch_extraSetCookies();
    void switch_closeAfterReply();
    void recording_keepsWhatWasSent();

    void executable_printsAccountAndStopsOnSigterm();

private:
    // With timeoutMs at 0 no transfer timeout is set on the request, and just the long guard
    // inside send() ends the wait.
    Response get(const QString &path, int timeoutMs = 0);
    // The cookie argument is the whole Cookie header as it should go out. Leaving it out makes a
    // request without a session.
    Response post(const QString &path, const QByteArray &body, const QByteArray &cookie = {},
                  int timeoutMs = 0);
    Response send(QNetworkRequest request, const QByteArray &method, const QByteArray &body,
                  int timeoutMs);
    QString newCaptcha(); // returns the token
    Response loginReply(const QString &user, const QString &password, const QString &answer,
                        const QString &token);
    Session signIn(const QString &user = StandinService::demoUserName(),
                   const QString &password = StandinService::demoPassword());
    Response search(const Session &session, const QString &station, const QString &route,
                    const QString &date);

    // Declared before the network manager on purpose or not, the order matters: members are
    // destroyed in reverse, so the manager and its open connections go before the service they
    // talk to.
    StandinService m_service;
    QNetworkAccessManager m_network;
    // Built once in initTestCase() and put on every request by send(). It is not rebuilt when a
    // test stops and restarts the service, so the certificates read at the start have to stay good
    // for the restarted one.
    QSslConfiguration m_tls;
};

void TestStandin::initTestCase()
{
    QString error;
    // A failure here ends the whole run, since QTest skips the test functions when initTestCase()
    // fails. The port is not known in advance, so the request helpers ask for baseUrl() each time
    // and do not keep a URL.
    QVERIFY2(m_service.start(0, &error), qPrintable(error));
    QVERIFY(m_service.baseUrl().toString().startsWith(u"https://127.0.0.1:"_s));
    m_network.setCookieJar(new NoCookies(&m_network));
    // Without this Qt could follow a redirect by itself and the test would see the final reply in
    // place of the one the service really gave.
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_tls = QSslConfiguration::defaultConfiguration();
    // setCaCertificates() replaces the whole list, so the system certificates are added back
    // beside the ones of this run. The default configuration is left untouched, which the TLS test
    // needs for its untrusted client.
    m_tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + m_service.caCertificates());
}

// QTest calls this before each test function and again before each data row, so a row cannot pass
// its switches on to the next. The request list is emptied as well, which lets a test expect an
// exact number of recorded requests.
void TestStandin::init()
{
    m_service.resetSwitches();
    m_service.clearRequests();
    // autoLogin() disables this account in one row and sets a negative token lifetime in another.
    // Both are put back by name here, as later rows need to sign in and find their session alive.
    m_service.setAccountDisabled(StandinService::demoUserName(), false);
    m_service.setTokenLifetime(3600);
}

// Makes the asynchronous Qt call look synchronous: it starts the request, runs a nested event loop
// until the reply finishes, copies the result out and returns it. The loop is needed because
// QNetworkAccessManager delivers its reply through this thread's events.
Response TestStandin::send(QNetworkRequest request, const QByteArray &method,
                           const QByteArray &body, int timeoutMs)
{
    request.setSslConfiguration(m_tls);
    // A transfer timeout makes Qt abort the request itself, and the reply then finishes with
    // OperationCanceledError. The tests use it to play a client that gives up early.
    if (timeoutMs > 0)
        request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = m_network.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A guard so that a service that never answers cannot hang the run. The loop is the timer's
    // receiver, so when the loop goes out of scope first the timer no longer has anything to call.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    Response response;
    // Reached with an unfinished reply just when the 30 second guard ended the loop. TimeoutError
    // is set by hand, because abort() would leave OperationCanceledError and the case would look
    // like a client timeout asked for through timeoutMs.
    if (!reply->isFinished()) {
        reply->abort();
        response.error = QNetworkReply::TimeoutError;
    } else {
        response.error = reply->error();
        // A reply without an HTTP status has an invalid attribute here, and toInt() turns that
        // into 0.
        response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        response.headers = reply->rawHeaderPairs();
        // An aborted reply is already closed, and reading a closed device gives nothing but a
        // warning. The body then stays empty.
        if (reply->isOpen())
            response.body = reply->readAll();
    }
    reply->deleteLater();
    return response;
}

Response TestStandin::get(const QString &path, int timeoutMs)
{
    // The path is relative, such as "captcha.php?t=abc", and is resolved against the service's
    // current address. No cookie is sent.
    return send(QNetworkRequest(m_service.baseUrl().resolved(QUrl(path))), "GET", {}, timeoutMs);
}

Response TestStandin::post(const QString &path, const QByteArray &body, const QByteArray &cookie,
                           int timeoutMs)
{
    QNetworkRequest request(m_service.baseUrl().resolved(QUrl(path)));
    // Marks the body as form data. QNetworkAccessManager would otherwise have to guess a type for
    // the POST, with a warning.
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded"_ba);
    // Set as a raw header so the bytes go out as the test wrote them, including wrong, stale or
    // incomplete cookies that a cookie jar would not produce.
    request.setRawHeader("Cookie", cookie);
    return send(request, "POST", body, timeoutMs);
}

QString TestStandin::newCaptcha()
{
    // The counter lives for the whole run, so no two calls share a token. The first gives
    // "Tok1x9QwErTyUiOpAsDf", the next "Tok2x9QwErTyUiOpAsDf", and a captcha answer already used
    // up by an earlier test cannot get in the way.
    static int counter = 0;
    const QString token = u"Tok"_s + QString::number(++counter) + u"x9QwErTyUiOpAsDf"_s;
    const Response picture = get(u"captcha.php?t="_s + token);
    // On failure QCOMPARE runs a plain return, which would not compile in a function that returns
    // a QString. The lambda gives it a void function to return from. The failure is still
    // recorded, but the token is returned and the calling test carries on.
    [&] {
        QCOMPARE(picture.status, 200);
    }();
    return token;
}

// Sends the fields of a login form. The answer and the token are passed separately, so a test can
// pair a right answer with a token that was never served, or the other way round. The token, sent
// as randt, is what links the answer to its picture.
Response TestStandin::loginReply(const QString &user, const QString &password,
                                 const QString &answer, const QString &token)
{
    return post(u"loginto.php"_s,
                formBody({{u"username"_s, user},
                          {u"password"_s, password},
                          {u"captcha"_s, answer},
                          {u"logintype"_s, u"Desktop"_s},
                          {u"system"_s, u"Linux 6.1"_s},
                          {u"version"_s, u"1.1.0.6"_s},
                          {u"guid"_s, u"{00000000-0000-0000-0000-000000000001}"_s},
                          {u"randt"_s, token}}));
}

// Signs in the way a client does: fetch a picture, send its answer with the name and password,
// keep the token and the cookies. The picture comes first because the service is asked for the
// answer to that token. These requests are recorded too, so tests that count all requests avoid
// this helper or filter by path.
Session TestStandin::signIn(const QString &user, const QString &password)
{
    const QString token = newCaptcha();
    const Response reply = loginReply(user, password, m_service.captchaAnswer(token), token);
    Session session;
    // A refusal is not reported here. The caller sees an empty token, or its next data request is
    // turned down.
    if (!reply.accepted())
        return session;
    session.data = reply.data();
    session.token = session.data.value(u"token"_s).toString();
    session.cookieHeader = cookieHeaderFrom(reply.setCookies());
    return session;
}

// Station and line searches share one endpoint. The caller leaves one of the two texts empty, and
// the date picks the version of the data.
Response TestStandin::search(const Session &session, const QString &station, const QString &route,
                             const QString &date)
{
    return post(
        u"searchrouterequest.php"_s,
        formBody({{u"routename"_s, route}, {u"stationname"_s, station}, {u"datatype"_s, date}}),
        session.cookieHeader);
}

void TestStandin::tls_clientMustTrustTheRunCertificate()
{
    // A manager of its own, so no connection made with the trusted configuration is reused.
    QNetworkAccessManager network;
    QNetworkRequest untrusted(m_service.baseUrl().resolved(QUrl(u"captcha.php?t=abc"_s)));
    // The default configuration knows the system's certificates but not the one of this run, so
    // the handshake has to fail.
    untrusted.setSslConfiguration(QSslConfiguration::defaultConfiguration());
    QNetworkReply *reply = network.get(untrusted);
    // Connecting the spy after get() is early enough, because the request does its work from the
    // event loop and nothing can be signalled before QTRY_VERIFY runs it.
    QSignalSpy sslErrors(reply, &QNetworkReply::sslErrors);
    QTRY_VERIFY(reply->isFinished());
    QCOMPARE(reply->error(), QNetworkReply::SslHandshakeFailedError);
    // Together with the error code this shows that the certificate was the reason, and not a
    // connection that could not be made.
    QVERIFY(!sslErrors.isEmpty());
    delete reply;

    // The port speaks TLS only.
    QUrl plain = m_service.baseUrl().resolved(QUrl(u"captcha.php?t=abc"_s));
    // Just the scheme changes, so the plain request goes to the very port that expects a TLS
    // handshake. It must end in an error without any HTTP status.
    plain.setScheme(u"http"_s);
    QNetworkReply *plainReply = network.get(QNetworkRequest(plain));
    QTRY_VERIFY(plainReply->isFinished());
    QVERIFY(plainReply->error() != QNetworkReply::NoError);
    QCOMPARE(plainReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 0);
    delete plainReply;

    // The counter-check: the same path works with the run's certificate, so the failures above
    // come from TLS and not from the address.
    QCOMPARE(get(u"captcha.php?t=abc"_s).status, 200);
}

void TestStandin::login_data()
{
    // Rows name the kind of captcha answer, not the answer itself, since it is not known until
    // login() has fetched a picture. The expected message doubles as the verdict: an empty one
    // means the login must succeed.
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>(
        "captcha"); // "right", "lower", "wrong", or "stale" (token never served)
    QTest::addColumn<QString>("message"); // empty: accepted

    const QString demo = StandinService::demoUserName();
    const QString password = StandinService::demoPassword();
    QTest::newRow("right") << demo << password << u"right"_s << QString();
    QTest::newRow("answer in lower case") << demo << password << u"lower"_s << QString();
    QTest::newRow("password with + and")
        << StandinService::secondUserName() << StandinService::secondPassword() << u"right"_s
        << QString();
    QTest::newRow("wrong captcha")
        << demo << password << u"wrong"_s << u"验证码错误，请重新输入。"_s;
    QTest::newRow("captcha never served")
        << demo << password << u"stale"_s << u"验证码已过期，请点击图片刷新验证码。"_s;
    // A wrong password, a password in the wrong case, an unknown user and an empty user share one
    // message. They send the right captcha answer, so it is the account check that turns them
    // down.
    QTest::newRow("wrong password")
        << demo << u"tavrin2020"_s << u"right"_s << u"用户名或密码错误。"_s;
    QTest::newRow("password differs in case")
        << demo << password.toUpper() << u"right"_s << u"用户名或密码错误。"_s;
    QTest::newRow("unknown user") << u"nobody"_s << password << u"right"_s
                                  << u"用户名或密码错误。"_s;
    QTest::newRow("empty user") << QString() << QString() << u"right"_s << u"用户名或密码错误。"_s;
}

void TestStandin::login()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, captcha);
    QFETCH(QString, message);

    // The answer is read for the token that was really served. The "stale" case then swaps the
    // token afterwards, so it sends a good answer with a token the service has never seen.
    QString token = newCaptcha();
    QString answer = m_service.captchaAnswer(token);
    QCOMPARE(answer.size(), 4);
    // Case must not matter for the captcha. For "wrong" the answer becomes AAAA, or BBBB if the
    // real one happens to be AAAA, so a wrong answer can never be right by chance.
    if (captcha == u"lower")
        answer = answer.toLower();
    else if (captcha == u"wrong")
        answer = answer == u"AAAA" ? u"BBBB"_s : u"AAAA"_s;
    else if (captcha == u"stale")
        token = u"neverServed123"_s;

    const Response reply = loginReply(user, password, answer, token);
    // Refusals arrive with status 200 as well. The verdict is in the JSON envelope, so a client
    // cannot go by the HTTP status.
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.accepted(), message.isEmpty());
    if (!message.isEmpty()) {
        // A failed login is confirmed but not successful, which sets it apart from a lost session,
        // where confirmed is false.
        QCOMPARE(reply.json().value(u"confirmed"_s), QJsonValue(true));
        QCOMPARE(reply.message(), message);
        // A refused login must not leave the client with cookies of any session.
        QVERIFY(reply.setCookies().isEmpty());
        return;
    }
    const QJsonObject data = reply.data();
    QCOMPARE(data.value(u"username"_s).toString(), user);
    QCOMPARE(data.value(u"token"_s).toString().size(), 32);
    // The token in the reply has to be one the service itself counts as alive, not just text of
    // the right length.
    QVERIFY(m_service.liveTokens().contains(data.value(u"token"_s).toString()));
    // The demo account sends its id as a number, the second one as numeric text.
    const QJsonValue uid = data.value(u"uid"_s);
    // QJsonValue compares the type along with the value, so the number 10001 and the text "10001"
    // are not equal. That is how this pins down which form each account gets, and a client has to
    // read both.
    if (user == StandinService::demoUserName())
        QCOMPARE(uid, QJsonValue(StandinService::demoUid()));
    else
        QCOMPARE(uid, QJsonValue(QString::number(StandinService::secondUid())));

    const QJsonObject table = data.value(u"limitationexplaination"_s).toObject();
    QVERIFY(!table.isEmpty());
    for (auto it = table.begin(); it != table.end(); ++it) {
        // Each key is a single character because the station data packs its codes into one string,
        // one character per code. routeDetail_longLine() looks them up in that way.
        QCOMPARE(it.key().size(), 1);
        const QJsonArray entry = it.value().toArray();
        // The size is checked first in the same expression, so the two entries exist when their
        // type is tested.
        QVERIFY(entry.size() >= 2 && entry.at(0).isString() && entry.at(1).isString());
    }
}

// Checks the exact order of session, uid and language cookie. cookieHeaderFrom() and the tests
// that take the first pair as the session cookie rely on it.
void TestStandin::login_setsSessionCookiesInOrder()
{
    const QString token = newCaptcha();
    const Response reply
        = loginReply(StandinService::demoUserName(), StandinService::demoPassword(),
                     m_service.captchaAnswer(token), token);
    QVERIFY(reply.accepted());
    const QList<QByteArray> cookies = reply.setCookies();
    QCOMPARE(cookies.size(), 3);
    QVERIFY(cookies[0].startsWith(QByteArray(StandinService::sessionCookieName() + '=')));
    QVERIFY(cookies[0].contains("; Path=/"));
    // Everything after the first semicolon is cut off, so the uid is compared exactly while the
    // cookie's attributes are free to vary.
    QCOMPARE(cookies[1].split(';').first(), StandinService::uidCookieName() + "=10001");
    QVERIFY(cookies[2].startsWith(QByteArray(StandinService::langCookieName() + '=')));

    // Each sign-in is a new session with its own cookie.
    QVERIFY(signIn().cookieHeader != cookieHeaderFrom(cookies));
}

// Spends the picture on a login that fails for its password, then tries again with everything
// right. The second reply says the captcha has expired, so after a failed password the client must
// fetch a new picture, even though the answer it sent was correct.
void TestStandin::login_captchaAnswersOneAttempt()
{
    const QString token = newCaptcha();
    const QString answer = m_service.captchaAnswer(token);
    QCOMPARE(loginReply(StandinService::demoUserName(), u"wrong"_s, answer, token).message(),
             u"用户名或密码错误。"_s);
    const Response again
        = loginReply(StandinService::demoUserName(), StandinService::demoPassword(), answer, token);
    QVERIFY(!again.accepted());
    QCOMPARE(again.message(), u"验证码已过期，请点击图片刷新验证码。"_s);
}

void TestStandin::login_fixedCaptcha()
{
    // Set before the picture is fetched, so the token below is created under the fixed answer and
    // captchaAnswer() can confirm it.
    m_service.setFixedCaptcha(u"TEST"_s);
    const QString token = newCaptcha();
    QCOMPARE(m_service.captchaAnswer(token), u"TEST"_s);
    // Scripted runs need not fetch a picture at all.
    QVERIFY(loginReply(StandinService::demoUserName(), StandinService::demoPassword(), u"test"_s,
                       u"anyToken"_s)
                .accepted());
    // A fixed answer is still an answer that gets checked: "test" passes in lower case above,
    // while "TESX" is refused as wrong and not as expired.
    QCOMPARE(
        loginReply(StandinService::demoUserName(), StandinService::demoPassword(), u"TESX"_s, token)
            .message(),
        u"验证码错误，请重新输入。"_s);
}

void TestStandin::captcha_isAReadablePicturePerToken()
{
    const Response first = get(u"captcha.php?t=PictureToken1"_s);
    QCOMPARE(first.status, 200);
    QVERIFY(std::any_of(first.headers.begin(), first.headers.end(), [](const auto &h) {
        return h.first.compare("Content-Type", Qt::CaseInsensitive) == 0 && h.second == "image/png";
    }));
    QImage picture;
    // The format is named, so data in another picture format fails to load even if Qt could read
    // it.
    QVERIFY(picture.loadFromData(first.body, "PNG"));
    QCOMPARE(picture.size(), QSize(60, 30));
    // The picture is drawn, not blank.
    QSet<QRgb> colours;
    // Collects the distinct pixel values of the 60 by 30 picture. A blank one would give a single
    // colour, so more than 10 means that something was really painted.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            colours.insert(picture.pixel(x, y));
    QVERIFY(colours.size() > 10);

    // Fetching the same token again keeps its answer; another token gets its own.
    const QString answer = m_service.captchaAnswer(u"PictureToken1"_s);
    // The second fetch must not draw a new answer, or a client that loads the same address twice
    // would show one picture and be checked against another.
    QCOMPARE(get(u"captcha.php?t=PictureToken1"_s).status, 200);
    QCOMPARE(m_service.captchaAnswer(u"PictureToken1"_s), answer);
    // The allowed characters leave out I, L, O, 0 and 1, which are easily mistaken for each other
    // in a small picture.
    for (QChar c : answer)
        QVERIFY(u"ABCDEFGHJKMNPQRSTUVWXYZ23456789"_s.contains(c));

    // An empty token, or one with a blank in it, gets status 400. Here the status does carry the
    // refusal, unlike at the form endpoints.
    QCOMPARE(get(u"captcha.php?t="_s).status, 400);
    QCOMPARE(get(u"captcha.php?t=bad%20token"_s).status, 400);
}

void TestStandin::autoLogin_data()
{
    // Rows name one change made between sign-in and automatic login. Most of them must end with
    // confirmed false, telling the client that the session is gone.
    QTest::addColumn<QString>("change"); // what happens to the session after sign-in
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("message");

    QTest::newRow("valid") << u"none"_s << true << true << QString();
    QTest::newRow("other uid") << u"uid"_s << false << false << u"登录已失效，请重新登录。"_s;
    QTest::newRow("unknown token") << u"token"_s << false << false << u"登录已失效，请重新登录。"_s;
    QTest::newRow("session expired")
        << u"expire"_s << false << false << u"登录已失效，请重新登录。"_s;
    QTest::newRow("all expired") << u"expireAll"_s << false << false
                                 << u"登录已失效，请重新登录。"_s;
    QTest::newRow("short lifetime")
        << u"lifetime"_s << false << false << u"登录已失效，请重新登录。"_s;
    // A disabled account is the odd one out: confirmed is true and success is false, with a
    // message of its own. A client can thus tell a session to sign in again for from an account
    // that will be refused.
    QTest::newRow("account disabled")
        << u"disable"_s << true << false << u"该账号已被停用，请联系管理员。"_s;
}

void TestStandin::autoLogin()
{
    QFETCH(QString, change);
    QFETCH(bool, confirmed);
    QFETCH(bool, success);
    QFETCH(QString, message);

    // Has to come before signIn() so that the session is created with the lifetime already run
    // out. The login itself still works and returns a token, as the check after it requires, and
    // it is the automatic login that fails.
    if (change == u"lifetime")
        m_service.setTokenLifetime(-1);
    const Session session = signIn();
    QVERIFY(!session.token.isEmpty());
    QString token = session.token;
    QString uid = QString::number(StandinService::demoUid());
    // The token stays valid but is sent with the other account's uid. The two have to belong
    // together, so knowing a token alone is not enough.
    if (change == u"uid")
        uid = QString::number(StandinService::secondUid());
    else if (change == u"token")
        token = u"0123456789abcdef0123456789abcdef"_s;
    else if (change == u"expire")
        QVERIFY(m_service.expireSession(token));
    else if (change == u"expireAll")
        m_service.expireAllSessions();
    else if (change == u"disable")
        m_service.setAccountDisabled(StandinService::demoUserName(), true);

    // No cookies: after a restart the token alone must revive the session.
    const Response reply = post(u"appautologin.php"_s, formBody({{u"token"_s, token},
                                                                 {u"uid"_s, uid},
                                                                 {u"logintype"_s, u"Windows"_s},
                                                                 {u"system"_s, u"Linux"_s},
                                                                 {u"version"_s, u"1.1.0.6"_s},
                                                                 {u"guid"_s, u"{guid}"_s}}));
    // The raw values are compared and not accepted(), because a row can expect confirmed and
    // success to differ.
    QCOMPARE(reply.json().value(u"confirmed"_s), QJsonValue(confirmed));
    QCOMPARE(reply.json().value(u"success"_s), QJsonValue(success));
    QCOMPARE(reply.message(), message);
    if (confirmed && success) {
        // Reviving a session keeps its token. A client that stored it does not have to replace it.
        QCOMPARE(reply.data().value(u"token"_s).toString(), session.token);
        QCOMPARE(reply.data().value(u"email"_s).toString(), u"demo@example.com"_s);
        QVERIFY(reply.data().value(u"limitationexplaination"_s).toObject().contains(u"客"_s));
        // The session's own cookies again, unchanged.
        const QByteArray again = cookieHeaderFrom(reply.setCookies());
        // Counts the cookies by their equals signs: "tv_session=...; tv_uid=10001" has two. The
        // login sent three, so the text is a leading part of the session's header, with the
        // language cookie missing.
        QCOMPARE(again.count('='), 2);
        QVERIFY(session.cookieHeader.startsWith(again));
    }
}

void TestStandin::logout_revokesTheToken()
{
    const Session session = signIn();
    // A second session of the same account, to show that logging out ends the one token and leaves
    // the other alive.
    const Session other = signIn();
    const Response reply = post(u"applogout.php"_s,
                                formBody({{u"token"_s, session.token},
                                          {u"guid"_s, u"{guid}"_s},
                                          {u"uid"_s, QString::number(StandinService::demoUid())}}),
                                session.cookieHeader);
    QVERIFY(reply.accepted());
    // The service asks the client to drop the cookie by overwriting its value with "deleted", and
    // sends the session cookie first.
    QVERIFY(reply.setCookies().first().startsWith(
        QByteArray(StandinService::sessionCookieName() + "=deleted")));
    QVERIFY(!m_service.liveTokens().contains(session.token));
    QVERIFY(m_service.liveTokens().contains(other.token));

    // The old cookies are sent once more after the logout. Revoking the token must also end the
    // session they stand for, while the other session can still search.
    const Response afterwards = search(session, u"鞍山"_s, QString(), kToday);
    QCOMPARE(afterwards.json().value(u"confirmed"_s), QJsonValue(false));
    QVERIFY(search(other, u"鞍山"_s, QString(), kToday).accepted());
    // Logging out again is harmless.
    QVERIFY(
        post(u"applogout.php"_s, formBody({{u"token"_s, session.token},
                                           {u"uid"_s, QString::number(StandinService::demoUid())}}))
            .accepted());
}

void TestStandin::dataEndpoints_requireSessionCookies_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("cookies"); // "both", "none", "session only", "wrong uid", "stale"

    // Each body asks for something that exists on that date. The "both" rows can therefore
    // succeed, and a refusal in the other rows can come from nothing but the cookies.
    const QList<QPair<QString, QByteArray>> endpoints = {
        {u"searchrouterequest.php"_s,
         "routename=&stationname=%E9%9E%8D%E5%B1%B1&datatype=2021-06-01"},
        {u"searchroutedetailrequest.php"_s, "routeversionid=2101&datatype=2021-06-01"},
        {u"searchstationdetailrequest.php"_s, "id=10015&type=2021-06-01"},
    };
    // Crosses three endpoints with five cookie states, which gives 15 rows named after both.
    for (const auto &[path, body] : endpoints) {
        for (const QString &cookies :
             {u"both"_s, u"none"_s, u"session only"_s, u"wrong uid"_s, u"stale"_s}) {
            QTest::addRow("%s %s", qPrintable(path), qPrintable(cookies))
                << path << body << cookies;
        }
    }
}

void TestStandin::dataEndpoints_requireSessionCookies()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, cookies);

    const Session session = signIn();
    // The session cookie is the first pair of the header, as login_setsSessionCookiesInOrder()
    // checks. It is cut out so that it can be sent alone or next to a uid of another account.
    const QByteArray sessionCookie = session.cookieHeader.split(';').first();
    // Stays empty for "none", as no branch below fills it.
    QByteArray header;
    if (cookies == u"both")
        header = session.cookieHeader;
    else if (cookies == u"session only")
        header = sessionCookie;
    else if (cookies == u"wrong uid")
        header = sessionCookie + "; tv_uid=10002";
    else if (cookies == u"stale")
        header = "tv_session=00000000000000000000000000000000; tv_uid=10001";

    const Response reply = post(path, body, header);
    QCOMPARE(reply.status, 200);
    if (cookies == u"both") {
        QVERIFY2(reply.accepted(), qPrintable(reply.message()));
        return;
    }
    // Confirmed is false here, where a bad field gives true. A client can use this to decide
    // between signing in again and showing the message to the user.
    QCOMPARE(reply.json().value(u"confirmed"_s), QJsonValue(false));
    QCOMPARE(reply.json().value(u"success"_s), QJsonValue(false));
    QCOMPARE(reply.message(), u"登录状态已失效，请重新登录。"_s);
}

void TestStandin::stationSearch_data()
{
    // The type column is the first day of the data version that answers for the date: 2021-06-01
    // is served by 2021-01-01, and 2020-06-01 by 2019-01-01.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QStringList>("rows"); // "station/line"
    QTest::addColumn<QString>("type");

    const QStringList anshan = {u"鞍山/哈大线"_s, u"鞍山/沈大线"_s};
    QTest::newRow("name prefix") << u"鞍山"_s << kToday
                                 << anshan + QStringList{u"鞍山西/哈大客专"_s} << u"2021-01-01"_s;
    QTest::newRow("full name") << u"鞍山西"_s << kToday << QStringList{u"鞍山西/哈大客专"_s}
                               << u"2021-01-01"_s;
    // The codes belong to 鞍山 alone, so 鞍山西 is missing from the expected rows although the name
    // search finds it. The rows that follow reach the same two lines by other kinds of code.
    QTest::newRow("pinyin code") << u"ASH"_s << kToday << anshan << u"2021-01-01"_s;
    QTest::newRow("pinyin code, lower case") << u"ash"_s << kToday << anshan << u"2021-01-01"_s;
    // The telegraph code is AST, as the route detail shows it. The hyphen in front is part of what
    // the user types to search by it.
    QTest::newRow("telegraph code") << u"-AST"_s << kToday << anshan << u"2021-01-01"_s;
    QTest::newRow("TMIS number") << u"53759"_s << kToday << anshan << u"2021-01-01"_s;
    QTest::newRow("blanks around")
        << u" 鞍山西 "_s << kToday << QStringList{u"鞍山西/哈大客专"_s} << u"2021-01-01"_s;
    // A station on several lines gives one row for each, and the line opened in 2021 adds a fourth
    // row that the older date below does not have.
    QTest::newRow("loop line opened 2021")
        << u"沈阳北"_s << kToday
        << QStringList{u"沈阳北/哈大线"_s, u"沈阳北/沈大线"_s, u"沈阳北/哈大客专"_s,
                       u"沈阳北/沈阳环线"_s}
        << u"2021-01-01"_s;
    QTest::newRow("before the loop line")
        << u"沈阳北"_s << kOld
        << QStringList{u"沈阳北/哈大线"_s, u"沈阳北/沈大线"_s, u"沈阳北/哈大客专"_s}
        << u"2019-01-01"_s;
    // No match is still an accepted reply with an empty list, not a refusal, and it names the
    // version that was searched.
    QTest::newRow("station closed in 2021")
        << u"汤岗子"_s << kToday << QStringList() << u"2021-01-01"_s;
    QTest::newRow("station before closing")
        << u"汤岗子"_s << kOld << QStringList{u"汤岗子/哈大线"_s, u"汤岗子/沈大线"_s}
        << u"2019-01-01"_s;
    // With the next row this pins the boundary: 2021-01-01 already uses the new version and finds
    // 千山, while 2020-12-31 still uses the 2019 one and finds nothing.
    QTest::newRow("first day of a version")
        << u"千山"_s << u"2021-01-01"_s << QStringList{u"千山/哈大线"_s, u"千山/沈大线"_s}
        << u"2021-01-01"_s;
    QTest::newRow("last day before it")
        << u"千山"_s << u"2020-12-31"_s << QStringList() << u"2019-01-01"_s;
    QTest::newRow("nothing matches") << u"上海"_s << kToday << QStringList() << u"2021-01-01"_s;
    QTest::newRow("code of nothing") << u"-XXX"_s << kToday << QStringList() << u"2021-01-01"_s;
}

void TestStandin::stationSearch()
{
    QFETCH(QString, text);
    QFETCH(QString, date);
    QFETCH(QStringList, rows);
    QFETCH(QString, type);

    const Session session = signIn();
    const Response reply = search(session, text, QString(), date);
    QVERIFY2(reply.accepted(), qPrintable(reply.message()));
    const QJsonArray found = reply.data().value(u"data"_s).toArray();
    // Compared as a list, so a missing row, an extra one and a changed order all fail.
    QCOMPARE(rowsAsText(found), rows);
    QCOMPARE(reply.data().value(u"type"_s).toString(), type);
    for (const QJsonValue &row : found) {
        // Clients pass these ids on to the two detail requests, so a row without a usable one
        // would lead nowhere. A missing id reads as 0 and fails as well.
        QVERIFY(row[u"zhanid"_s].toInteger() > 0);
        QVERIFY(row[u"xianlubanbenid"_s].toInteger() > 0);
    }
}

void TestStandin::lineSearch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QStringList>("lines");
    // These are ids of line versions, not of lines. 沈大线 is 2102 in the 2021 data and 1102 in the
    // 2019 data, so the same search on another date leads to another id.
    QTest::addColumn<QList<qint64>>("ids");

    QTest::newRow("line name") << u"沈大线"_s << kToday << QStringList{u"沈大线"_s}
                               << QList<qint64>{2102};
    QTest::newRow("line code") << u"SDA"_s << kToday << QStringList{u"沈大线"_s}
                               << QList<qint64>{2102};
    QTest::newRow("older version")
        << u"SDA"_s << kOld << QStringList{u"沈大线"_s} << QList<qint64>{1102};
    QTest::newRow("part of names") << u"哈大"_s << kToday << QStringList{u"哈大线"_s, u"哈大客专"_s}
                                   << QList<qint64>{2101, 2103};
    QTest::newRow("loop line") << u"沈阳环线"_s << kToday << QStringList{u"沈阳环线"_s}
                               << QList<qint64>{2105};
    QTest::newRow("loop line before it opened")
        << u"沈阳环线"_s << kOld << QStringList() << QList<qint64>();
}

void TestStandin::lineSearch()
{
    QFETCH(QString, text);
    QFETCH(QString, date);
    QFETCH(QStringList, lines);
    QFETCH(QList<qint64>, ids);

    const Response reply = search(signIn(), QString(), text, date);
    QVERIFY2(reply.accepted(), qPrintable(reply.message()));
    QStringList names;
    QList<qint64> versionIds;
    for (const QJsonValue &row : reply.data().value(u"data"_s).toArray()) {
        names.append(row[u"xianluming"_s].toString());
        versionIds.append(row[u"xianlubanbenid"_s].toInteger());
    }
    // The two lists are filled from the same rows in step, so comparing both ties each name to its
    // version id.
    QCOMPARE(names, lines);
    QCOMPARE(versionIds, ids);
}

void TestStandin::routeDetail_branchesAndVersions()
{
    const Session session = signIn();
    // The body is put together by hand, as digits and hyphens need no encoding. The date is sent
    // apart from the version id, which lets the crossed case below combine an id of one version
    // with a date of another.
    const auto detail = [&](qint64 id, const QString &date) {
        return post(u"searchroutedetailrequest.php"_s,
                    "routeversionid=" + QByteArray::number(id) + "&datatype=" + date.toLatin1(),
                    session.cookieHeader);
    };

    const Response current = detail(2102, kToday);
    QVERIFY2(current.accepted(), qPrintable(current.message()));
    const QJsonObject data = current.data();
    QCOMPARE(data.value(u"type"_s).toString(), u"2021-01-01"_s);
    // The page is text for this line. routeDetail_longLine() meets one that is sent as a number,
    // so a client must accept both.
    QCOMPARE(data.value(u"yema"_s).toString(), u"15"_s);
    QCOMPARE(data.value(u"beizhu"_s).toString(), QString());

    // Keyed by name, so a station listed twice would keep its last row. That is fine for the
    // lookups here, but not for a loop line, which has a test of its own.
    QMap<QString, QJsonObject> byName;
    QMap<int, int> branchSizes;
    for (const QJsonValue &v : data.value(u"data"_s).toArray()) {
        const QJsonObject station = v.toObject();
        // The names are checked for presence first because the lookups below could not notice a
        // missing field: toInt() gives 0 and toString() gives an empty text for it.
        for (const auto key : {u"id", u"zhanming", u"juqishizhanlicheng", u"zhixian", u"juming",
                               u"xingzhengquyuming", u"yingyebanlixianzhi", u"pinyinma",
                               u"dianbaoma", u"shifoujiesuanzhan", u"shifouxianlusuo"})
            QVERIFY2(station.contains(QString::fromUtf16(key)),
                     qPrintable(QString::fromUtf16(key)));
        byName.insert(station.value(u"zhanming"_s).toString(), station);
        ++branchSizes[station.value(u"zhixian"_s).toInt()];
    }
    // QMap sorts its keys, so this compares the set of branch numbers in use, whatever order the
    // rows come in.
    QCOMPARE(branchSizes.keys(), (QList<int>{0, 1, 2}));
    QCOMPARE(byName.value(u"沈阳北"_s).value(u"juqishizhanlicheng"_s).toInt(), 0);
    QCOMPARE(byName.value(u"鞍山"_s).value(u"juqishizhanlicheng"_s).toInt(), 92);
    QCOMPARE(byName.value(u"鞍山"_s).value(u"dianbaoma"_s).toString(), u"AST"_s);
    QCOMPARE(byName.value(u"鞍山"_s).value(u"juming"_s).toString(), u"沈阳局集团公司"_s);
    QCOMPARE(byName.value(u"营口"_s).value(u"zhixian"_s).toInt(), 2);
    // 176 in this version and 177 in the 2019 one below. The pair shows that the distances really
    // come from the version asked for.
    QCOMPARE(byName.value(u"营口"_s).value(u"juqishizhanlicheng"_s).toInt(), 176);
    QCOMPARE(byName.value(u"大连"_s).value(u"zhixian"_s).toInt(), 1);
    QCOMPARE(byName.value(u"浑河线路所"_s).value(u"shifouxianlusuo"_s).toInt(), 1);
    QCOMPARE(byName.value(u"大石桥"_s).value(u"shifoujiesuanzhan"_s).toInt(), 1);
    QVERIFY(byName.contains(u"千山"_s) && !byName.contains(u"汤岗子"_s));

    // The 2019 tables differ: another station, the branch measured differently, another page.
    const Response old = detail(1102, kOld);
    QVERIFY(old.accepted());
    QCOMPARE(old.data().value(u"type"_s).toString(), u"2019-01-01"_s);
    QCOMPARE(old.data().value(u"yema"_s).toString(), u"13"_s);
    const QJsonArray oldStations = old.data().value(u"data"_s).toArray();
    const auto oldYingkou
        = std::find_if(oldStations.begin(), oldStations.end(),
                       [](const QJsonValue &v) { return v[u"zhanming"_s].toString() == u"营口"; });
    // Needed before the iterator is used below. If the station is missing, QVERIFY leaves the test
    // here and the end iterator is not read.
    QVERIFY(oldYingkou != oldStations.end());
    QCOMPARE((*oldYingkou)[u"juqishizhanlicheng"_s].toInt(), 177);

    // A version id from another data date names the same line in the version in force.
    const Response crossed = detail(1102, kToday);
    // 1102 belongs to the 2019 data but is asked for with a 2021 date. The date wins, so a client
    // holding an old search result still gets the current table.
    QVERIFY(crossed.accepted());
    QCOMPARE(crossed.data().value(u"type"_s).toString(), u"2021-01-01"_s);

    const Response main = detail(2101, kToday);
    QVERIFY(main.accepted());
    // This line has a remark, while the one checked first has an empty one, so both cases occur in
    // the data.
    QVERIFY(!main.data().value(u"beizhu"_s).toString().isEmpty());
    QCOMPARE(main.data().value(u"yema"_s).toString(), u"14"_s);
}

void TestStandin::routeDetail_loopLine()
{
    const Response reply = post(u"searchroutedetailrequest.php"_s,
                                "routeversionid=2105&datatype=2021-06-01", signIn().cookieHeader);
    QVERIFY(reply.accepted());
    const QJsonArray stations = reply.data().value(u"data"_s).toArray();
    QVERIFY(stations.size() > 2);
    // A loop line lists its first station again as its last row, under the same name and id. A
    // client that keys its rows by either would lose one of them.
    QCOMPARE(stations.first()[u"zhanming"_s].toString(), u"沈阳北"_s);
    QCOMPARE(stations.last()[u"zhanming"_s].toString(), u"沈阳北"_s);
    QCOMPARE(stations.first()[u"id"_s].toInteger(), stations.last()[u"id"_s].toInteger());
    // The closing row carries the length of the whole loop and not 0 again. stationDetail() sees
    // the same station at 0 and at 66.
    QVERIFY(stations.last()[u"juqishizhanlicheng"_s].toInt() > 0);
}

// A long line away from 沈阳北, with the odd values a client must cope with.
void TestStandin::routeDetail_longLine()
{
    const Response reply = post(u"searchroutedetailrequest.php"_s,
                                "routeversionid=2106&datatype=2021-06-01", signIn().cookieHeader);
    QVERIFY(reply.accepted());
    QCOMPARE(reply.data().value(u"yema"_s), QJsonValue(21)); // a number, not text
    const QJsonArray stations = reply.data().value(u"data"_s).toArray();
    QVERIFY(stations.size() >= 60);
    // Taken straight from the sample data, so this test does not depend on the table in a login
    // reply.
    const QJsonObject known = SampleData::instance().limitationExplanation();
    QStringList both;
    QStringList unknownCodes;
    for (const QJsonValue &v : stations) {
        QVERIFY(v[u"zhanming"_s].toString() != u"沈阳北");
        // Collects the stations that have both flags set. The comparison below allows exactly one,
        // so a new one in the data has to be added here knowingly.
        if (v[u"shifoujiesuanzhan"_s].toInt() == 1 && v[u"shifouxianlusuo"_s].toInt() == 1)
            both << v[u"zhanming"_s].toString();
        // Walks through the string one character at a time, as each is a code of its own. A code
        // missing from the table is noted together with its station.
        for (const QChar code : v[u"yingyebanlixianzhi"_s].toString()) {
            if (!known.contains(QString(code)))
                unknownCodes << v[u"zhanming"_s].toString() + u' ' + code;
        }
    }
    QCOMPARE(both, QStringList{u"灵宝西线路所"_s});
    // One unknown code is wanted in the sample, so a client is tested against a character it
    // cannot explain. The exact list also catches codes that were left out of the table by
    // mistake.
    QCOMPARE(unknownCodes, QStringList{u"观音堂 危"_s});
}

void TestStandin::stationDetail_data()
{
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("date");
    // One entry per route: "line|branch|appearance|prev km|this km|next km|start-end".
    QTest::addColumn<QStringList>("routes");

    // To read the second entry: 沈大线, branch 1, first appearance, 辽阳 at 65, this station at 92, 千山
    // at 106, on the way from 沈阳北 to 大连. The neighbours are thus 27 and 14 away.
    QTest::newRow("鞍山") << u"鞍山"_s << kToday
                          << QStringList{u"哈大线|1|1|辽阳 609|636|千山 650|哈尔滨-大连"_s,
                                         u"沈大线|1|1|辽阳 65|92|千山 106|沈阳北-大连"_s};
    // The same station in the older version: its next neighbour is 汤岗子 at 103, where the newer one
    // has 千山 at 106.
    QTest::newRow("鞍山 in 2019") << u"鞍山"_s << kOld
                                  << QStringList{
                                         u"哈大线|1|1|辽阳 609|636|汤岗子 647|哈尔滨-大连"_s,
                                         u"沈大线|1|1|辽阳 65|92|汤岗子 103|沈阳北-大连"_s};
    // A station at the start of a line has no previous neighbour, which leaves nothing between two
    // bars. The last station of a branch has the same gap on the other side.
    QTest::newRow("first station")
        << u"哈尔滨"_s << kToday << QStringList{u"哈大线|1|1||0|双城堡 56|哈尔滨-大连"_s};
    QTest::newRow("branch station")
        << u"老边"_s << kToday << QStringList{u"沈大线|2|1|大石桥 153|170|营口 176|沈阳北-营口"_s};
    QTest::newRow("last station of a branch")
        << u"营口"_s << kToday << QStringList{u"沈大线|2|1|老边 170|176||沈阳北-营口"_s};
    // The loop gives two entries for one station, told apart by the appearance number: it is left
    // at 0 and reached again at 66. Its start and end names are empty, so the last part is a lone
    // hyphen.
    QTest::newRow("junction, and a loop passing twice")
        << u"沈阳北"_s << kToday
        << QStringList{u"哈大线|1|1|铁岭 478|544|浑河线路所 556|哈尔滨-大连"_s,
                       u"沈大线|1|1||0|浑河线路所 12|沈阳北-大连"_s,
                       u"哈大客专|1|1|长春西 247|546|沙岭线路所 560|哈尔滨西-大连北"_s,
                       u"沈阳环线|1|1||0|皇姑屯 6|-"_s, u"沈阳环线|1|2|文官屯 58|66||-"_s};
    QTest::newRow("closed station") << u"汤岗子"_s << kToday << QStringList();
}

void TestStandin::stationDetail()
{
    QFETCH(QString, station);
    QFETCH(QString, date);
    QFETCH(QStringList, routes);

    const Session session = signIn();
    // The station's id is looked up by name, so the test does not depend on fixed ids. The search
    // goes by prefix and the first row is taken, and the name check further down makes sure that
    // it was the right station.
    QJsonArray rows = search(session, station, QString(), kToday).data().value(u"data"_s).toArray();
    // A station that has closed is absent from the current version, so its id comes from the older
    // one. The detail request then asks for it on the current date, and the service must still
    // know it and answer with no routes.
    if (rows.isEmpty())
        rows = search(session, station, QString(), kOld).data().value(u"data"_s).toArray();
    QVERIFY(!rows.isEmpty());
    // The same id is used with either date, so unlike the ids of line versions it has to mean the
    // same station in both.
    const qint64 id = rows.first()[u"zhanid"_s].toInteger();

    const Response reply
        = post(u"searchstationdetailrequest.php"_s,
               "id=" + QByteArray::number(id) + "&type=" + date.toLatin1(), session.cookieHeader);
    QVERIFY2(reply.accepted(), qPrintable(reply.message()));
    const QJsonObject data = reply.data();
    QCOMPARE(data.value(u"type"_s).toString(), date == kToday ? u"2021-01-01"_s : u"2019-01-01"_s);
    const QJsonObject record = data.value(u"jsonData"_s).toObject();
    QCOMPARE(record.value(u"zhanming"_s).toString(), station);
    // Checks that each field is really sent as text, as toString() would hide a missing field or a
    // number behind an empty string.
    for (const auto key : {u"pinyinma", u"dianbaoma", u"chezhandaima", u"juming",
                           u"xingzhengquyuming", u"yingyebanlixianzhi", u"jiesuanhuoxianlusuo"})
        QVERIFY2(record.value(QString::fromUtf16(key)).isString(),
                 qPrintable(QString::fromUtf16(key)));

    QStringList actual;
    for (const QJsonValue &v : record.value(u"routes"_s).toArray()) {
        const QJsonObject r = v.toObject();
        // Builds "辽阳 65" from prevStation and prevStationMileage, or from their next counterparts.
        // Without a name it gives an empty text and leaves the distance out, since a missing
        // distance would read as 0 and look like a real one.
        const auto neighbour = [&r](const QString &side) {
            const QString name = r.value(side + u"Station"_s).toString();
            return name.isEmpty()
                       ? QString()
                       : name + u' ' + QString::number(r.value(side + u"StationMileage"_s).toInt());
        };
        // Puts the parts in the order described at the data column. One string per route makes a
        // failure show the whole route at once.
        actual.append(QStringList{
            r.value(u"xianluming"_s).toString(),
            QString::number(r.value(u"searchBranchNo"_s).toInt()),
            QString::number(r.value(u"appearance"_s).toInt()), neighbour(u"prev"_s),
            QString::number(r.value(u"thisStationMileage"_s).toInt()), neighbour(u"next"_s),
            r.value(u"startStationName"_s).toString() + u'-'
                + r.value(u"endStationName"_s).toString()}
                          .join(u'|'));
        // A named neighbour must have an id as well, so that a client can go on to that station.
        // At the end of a line there is nothing to check.
        if (!r.value(u"prevStation"_s).toString().isEmpty())
            QVERIFY(r.value(u"prevStationID"_s).toInteger() > 0);
        if (!r.value(u"nextStation"_s).toString().isEmpty())
            QVERIFY(r.value(u"nextStationID"_s).toInteger() > 0);
    }
    QCOMPARE(actual, routes);
}

void TestStandin::dataRequests_refuseBadFields_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");

    const QString search = u"searchrouterequest.php"_s;
    const QString route = u"searchroutedetailrequest.php"_s;
    const QString station = u"searchstationdetailrequest.php"_s;
    // The fields are present but both texts are empty, which gets its own message. A field that is
    // missing altogether, as in the next row, counts as an incomplete request.
    QTest::newRow("no criteria") << search << "routename=&stationname=&datatype=2021-06-01"_ba
                                 << u"请输入车站或线路名称。"_s;
    QTest::newRow("missing date") << search << "routename=&stationname=x"_ba
                                  << u"请求参数不完整。"_s;
    QTest::newRow("date with slashes")
        << search << "routename=&stationname=x&datatype=2021/06/01"_ba << u"日期格式不正确。"_s;
    // The form is right but February has no 30th day, so checking the pattern of the date would
    // not be enough.
    QTest::newRow("impossible date")
        << route << "routeversionid=2101&datatype=2021-02-30"_ba << u"日期格式不正确。"_s;
    // One day before the oldest data. The message tells the user the first date that can be asked
    // for.
    QTest::newRow("before any data") << search << "routename=&stationname=x&datatype=2018-12-31"_ba
                                     << u"所选日期没有里程数据，最早的数据日期为2019-01-01。"_s;
    QTest::newRow("route id not a number")
        << route << "routeversionid=abc&datatype=2021-06-01"_ba << u"请求参数不正确。"_s;
    QTest::newRow("negative route id")
        << route << "routeversionid=-2101&datatype=2021-06-01"_ba << u"请求参数不正确。"_s;
    QTest::newRow("unknown route") << route << "routeversionid=9999&datatype=2021-06-01"_ba
                                   << u"未找到该线路在所选日期的数据。"_s;
    // The version id is real, but the line has no data on the older date. It gets the same reply
    // as an id that does not exist.
    QTest::newRow("line not yet open") << route << "routeversionid=2105&datatype=2020-06-01"_ba
                                       << u"未找到该线路在所选日期的数据。"_s;
    // Far more digits than a 64-bit integer holds. It has to be refused as a bad value and must
    // not wrap round or be cut to some other id.
    QTest::newRow("huge id") << station << "id=99999999999999999999999&type=2021-06-01"_ba
                             << u"请求参数不正确。"_s;
    QTest::newRow("unknown station") << station << "id=1&type=2021-06-01"_ba << u"未找到该车站。"_s;
    QTest::newRow("missing id") << station << "type=2021-06-01"_ba << u"请求参数不完整。"_s;
}

void TestStandin::dataRequests_refuseBadFields()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);

    const Response reply = post(path, body, signIn().cookieHeader);
    QCOMPARE(reply.status, 200);
    // Confirmed stays true because the session is fine and it is the request that is turned down.
    // The client should show the message and keep its session.
    QCOMPARE(reply.json().value(u"confirmed"_s), QJsonValue(true));
    QCOMPARE(reply.json().value(u"success"_s), QJsonValue(false));
    QCOMPARE(reply.message(), message);
}

void TestStandin::form_decodedLikeAServer_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("fields"); // name=value, in order

    // A bare plus stands for a blank in form data, and a real plus has to arrive as %2B.
    // formBody() encodes it that way for passwords.
    QTest::newRow("plus is a blank") << "a=1+2&b=x%2By"_ba << QStringList{u"a=1 2"_s, u"b=x+y"_s};
    QTest::newRow("utf-8 bytes") << "stationname=%E9%9E%8D%E5%B1%B1"_ba
                                 << QStringList{u"stationname=鞍山"_s};
    // Decoding has to come after the split into fields, or the decoded ampersand and equals sign
    // would cut the value apart.
    QTest::newRow("encoded separators") << "v=%26%3D%25"_ba << QStringList{u"v=&=%"_s};
    QTest::newRow("value with =") << "v=a=b"_ba << QStringList{u"v=a=b"_s};
    // A percent sign without two hex digits behind it is kept as it is. The rest of the value is
    // not lost and the form still counts as valid.
    QTest::newRow("lone percent kept")
        << "v=100%&w=%zz%4"_ba << QStringList{u"v=100%"_s, u"w=%zz%4"_s};
    // A name without an equals sign gets an empty value, and the empty piece between the two
    // ampersands gives no field at all.
    QTest::newRow("name without value") << "flag&&v="_ba << QStringList{u"flag="_s, u"v="_s};
    QTest::newRow("repeated name, in order") << "a=1&a=2"_ba << QStringList{u"a=1"_s, u"a=2"_s};
}

void TestStandin::form_decodedLikeAServer()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, fields);

    // Sent without signing in. The reply would be a refusal, which does not matter, as the request
    // is recorded before anything else is looked at by this test. Signing in would add requests of
    // its own and break the count below.
    post(u"searchrouterequest.php"_s, body);
    const QList<StandinRequest> seen = m_service.requests();
    QCOMPARE(seen.size(), 1);
    QVERIFY(seen.first().formValid);
    QStringList actual;
    for (const auto &[name, value] : seen.first().form)
        actual.append(name + u'=' + value);
    QCOMPARE(actual, fields);
    // The body is kept byte for byte beside the decoded fields, so a test can check what a client
    // really sent.
    QCOMPARE(seen.first().body, body);
}

void TestStandin::malformedRequests_getRefusals_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");

    // Bodies a careless or broken client might send: nothing, separators alone, a cut-off escape,
    // bytes that are not UTF-8 and a very long run of equals signs. The one with a zero byte is
    // given its length, 5, because it would otherwise end at that byte.
    const QList<QByteArray> bodies = {""_ba,
                                      "&&&"_ba,
                                      "%"_ba,
                                      "username"_ba,
                                      "id=%FF%FE&type=%C3"_ba,
                                      QByteArray("\x00\x01\xff=\x80", 5),
                                      QByteArray(200000, '=')};
    for (const QString &path :
         {u"loginto.php"_s, u"appautologin.php"_s, u"applogout.php"_s, u"searchrouterequest.php"_s,
          u"searchroutedetailrequest.php"_s, u"searchstationdetailrequest.php"_s}) {
        // Rows are numbered because these bodies would make unreadable row names. Six paths with
        // seven bodies each give 42 rows.
        for (qsizetype i = 0; i < bodies.size(); ++i)
            QTest::addRow("%s #%d", qPrintable(path), int(i)) << path << bodies[i];
    }
}

void TestStandin::malformedRequests_getRefusals()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, body);

    // Signed in first, so that the data endpoints go on to read the fields and do not stop at the
    // missing session.
    const Session session = signIn();
    const Response reply = post(path, body, session.cookieHeader);
    QCOMPARE(reply.status, 200);
    // Whatever came in, the reply must be an envelope that a client can parse.
    QVERIFY(QJsonDocument::fromJson(reply.body).isObject());
    // Logging out with nothing to log out is fine; everything else is turned down with a reason.
    if (reply.accepted())
        QCOMPARE(path, u"applogout.php"_s);
    else
        QVERIFY(!reply.message().isEmpty());
}

void TestStandin::switch_brokenReplies_data()
{
    QTest::addColumn<StandinService::Fault>("fault");
    QTest::addColumn<int>("status");

    QTest::newRow("status 500") << StandinService::Fault::Status500 << 500;
    QTest::newRow("malformed json") << StandinService::Fault::MalformedJson << 200;
    QTest::newRow("empty body") << StandinService::Fault::EmptyBody << 200;
    QTest::newRow("huge body") << StandinService::Fault::HugeBody << 200;
}

void TestStandin::switch_brokenReplies()
{
    QFETCH(StandinService::Fault, fault);
    QFETCH(int, status);

    // Signs in before the fault is set. The fault is given no path, so the login itself would be
    // hit by it otherwise.
    const Session session = signIn();
    m_service.setFault(fault);
    const Response reply = search(session, u"鞍山"_s, QString(), kToday);
    QCOMPARE(reply.status, status);

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body, &parseError);
    switch (fault) {
    case StandinService::Fault::Status500:
        // Qt reports status 500 as an error of its own, yet the body can still be read and holds a
        // normal envelope with a message.
        QCOMPARE(reply.error, QNetworkReply::InternalServerError);
        QCOMPARE(doc.object().value(u"confirmed"_s), QJsonValue(false));
        QCOMPARE(reply.message(), u"服务器内部错误，请稍后重试。"_s);
        break;
    case StandinService::Fault::MalformedJson:
        QVERIFY(!reply.body.isEmpty());
        // The body is there but cannot be parsed, and the status is 200. A client has to look at
        // the parse result to notice.
        QVERIFY(parseError.error != QJsonParseError::NoError);
        break;
    case StandinService::Fault::EmptyBody:
        // On the network level this reply is a success, so an empty body is something the client
        // has to check for itself.
        QCOMPARE(reply.error, QNetworkReply::NoError);
        QVERIFY(reply.body.isEmpty());
        break;
    case StandinService::Fault::HugeBody:
        QCOMPARE(reply.body.size(), m_service.hugeBodySize());
        // At least 10 MiB, that is 10485760 bytes, and valid JSON all the same. A client that
        // wants to stop at some size must do so by size, as parsing would not fail.
        QVERIFY(reply.body.size() >= 10 * 1024 * 1024);
        QCOMPARE(parseError.error, QJsonParseError::NoError);
        QCOMPARE(reply.json().value(u"confirmed"_s), QJsonValue(false));
        break;
    // A row added to the data without checks of its own fails here and does not pass unnoticed.
    default:
        QFAIL("unexpected fault");
    }

    // Shows that the switch can be turned off again and that the session has outlived the fault.
    m_service.setFault(StandinService::Fault::None);
    QVERIFY(search(session, u"鞍山"_s, QString(), kToday).accepted());
}

void TestStandin::switch_refusalForOnePath()
{
    const Session session = signIn();
    // Tied to one path, so the station detail request further down still gets its normal reply.
    m_service.setRefusal(u"系统维护中，请稍后再试。"_s, u"searchrouterequest.php"_s);
    const Response refusedSearch = search(session, u"鞍山"_s, QString(), kToday);
    QCOMPARE(refusedSearch.json().value(u"confirmed"_s), QJsonValue(true));
    QCOMPARE(refusedSearch.json().value(u"success"_s), QJsonValue(false));
    QCOMPARE(refusedSearch.message(), u"系统维护中，请稍后再试。"_s);
    QVERIFY(
        post(u"searchstationdetailrequest.php"_s, "id=10015&type=2021-06-01", session.cookieHeader)
            .accepted());

    // The envelope's two flags can be set apart, e.g. the shape an automatic login ignores.
    m_service.setRefusal(u"x"_s, QString(), false, true);
    const Response odd = post(u"appautologin.php"_s,
                              formBody({{u"token"_s, session.token}, {u"uid"_s, u"10001"_s}}));
    // Confirmed false with success true is a mix that the other replies in these tests do not
    // show. The session is valid here, so the flags come from the switch.
    QCOMPARE(odd.json().value(u"confirmed"_s), QJsonValue(false));
    QCOMPARE(odd.json().value(u"success"_s), QJsonValue(true));

    // Two refusals were set, one for a path and one for no path in particular. Both are taken back
    // before the search is expected to work.
    m_service.clearRefusal(u"searchrouterequest.php"_s);
    m_service.clearRefusal();
    QVERIFY(search(session, u"鞍山"_s, QString(), kToday).accepted());
}

void TestStandin::switch_delayAndNoAnswer()
{
    const Session session = signIn();

    m_service.setDelay(300, u"searchrouterequest.php"_s);
    QElapsedTimer clock;
    // Started after the sign-in, so that nothing but the search is timed. The check below sets a
    // lower limit alone, as a slow machine may take longer.
    clock.start();
    QVERIFY(search(session, u"鞍山"_s, QString(), kToday).accepted());
    QVERIFY(clock.elapsed() >= 300);
    m_service.setDelay(0, u"searchrouterequest.php"_s);

    m_service.setFault(StandinService::Fault::NoAnswer, u"appautologin.php"_s);
    const Response silent
        = post(u"appautologin.php"_s, formBody({{u"token"_s, session.token}}), {}, 300);
    // This is the code of Qt's transfer timeout, asked for with the 300 in the call above. The
    // guard in send() would have given TimeoutError.
    QCOMPARE(silent.error, QNetworkReply::OperationCanceledError);
    // The request did reach the service, so the silence came from the fault and not from a lost
    // connection.
    QCOMPARE(m_service.requests(u"appautologin.php"_s).size(), 1);
    // A client that gives up leaves nothing held on the server.
    QTRY_COMPARE(m_service.pendingReplies(), 0);
    // Other endpoints still answer.
    QVERIFY(search(session, u"鞍山"_s, QString(), kToday).accepted());

    // A reply still held when the service stops is dropped cleanly.
    m_service.setFault(StandinService::Fault::NoAnswer);
    // Built by hand because send() would wait for the reply, and this test has to act while the
    // request is still open.
    QNetworkRequest request(m_service.baseUrl().resolved(QUrl(u"applogout.php"_s)));
    request.setSslConfiguration(m_tls);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded"_ba);
    QNetworkReply *held = m_network.post(request, QByteArray("token=x"));
    // Waits until the service really holds the request. Stopping earlier would test a refused
    // connection and not a dropped reply.
    QTRY_COMPARE(m_service.pendingReplies(), 1);
    m_service.stop();
    QTRY_VERIFY(held->isFinished());
    QVERIFY(held->error() != QNetworkReply::NoError);
    delete held;
    QVERIFY(!m_service.isRunning());
    QVERIFY(m_service.baseUrl().isEmpty());
    QString error;
    // The service is shared, so it has to run again before the next test. The port may have
    // changed, which does no harm because the helpers read baseUrl() for every request.
    QVERIFY2(m_service.start(0, &error), qPrintable(error));
    // The fault without a path is still set at this point. Without the reset the request below
    // could be left waiting as well.
    m_service.resetSwitches();
    QCOMPARE(get(u"captcha.php?t=again"_s).status, 200);
}

void TestStandin::switch_extraSetCookies()
{
    const Session session = signIn();
    // To be used once, and just on the search. The first cookie has an equals sign inside its
    // value, so a client that splits at the last one would get it wrong.
    m_service.addExtraSetCookies({"tv_extra=a=b; Path=/; HttpOnly"_ba, "second=2"_ba}, 1,
                                 u"searchrouterequest.php"_s);
    // Another endpoint does not use them up.
    QCOMPARE(
        post(u"searchstationdetailrequest.php"_s, "id=10015&type=2021-06-01", session.cookieHeader)
            .setCookies(),
        QList<QByteArray>());
    const Response first = search(session, u"鞍山"_s, QString(), kToday);
    QCOMPARE(first.setCookies(), (QList<QByteArray>{"tv_extra=a=b; Path=/; HttpOnly", "second=2"}));
    // The second search gets none, so the single use was spent by the first.
    QCOMPARE(search(session, u"鞍山"_s, QString(), kToday).setCookies(), QList<QByteArray>());

    // After the service's own cookies, until reset.
    m_service.addExtraSetCookies({"late=1"_ba}, -1);
    // Twice, to show that a count of -1 is not used up by the first reply.
    for (int i = 0; i < 2; ++i) {
        const Response again = post(
            u"appautologin.php"_s, formBody({{u"token"_s, session.token}, {u"uid"_s, u"10001"_s}}));
        QVERIFY(again.accepted());
        const QList<QByteArray> cookies = again.setCookies();
        // The automatic login sends two cookies of its own, session and uid, and the extra one
        // comes third.
        QCOMPARE(cookies.size(), 3);
        QVERIFY(cookies[0].startsWith("tv_session="));
        QCOMPARE(cookies[2], "late=1"_ba);
    }
    m_service.resetSwitches();
    QCOMPARE(search(session, u"鞍山"_s, QString(), kToday).setCookies(), QList<QByteArray>());
}

void TestStandin::switch_closeAfterReply()
{
    // A manager of its own, so that every connection it makes is counted.
    QNetworkAccessManager network;
    // The signal is sent once for each TLS connection that is set up, so its count is the number
    // of connections and not of requests.
    QSignalSpy handshakes(&network, &QNetworkAccessManager::encrypted);
    // Captured by reference in the lambda, so changing it also changes the header that the later
    // fetches expect.
    bool closing = false;
    const auto fetch = [&] {
        QNetworkRequest request(m_service.baseUrl().resolved(QUrl(u"captcha.php?t=close"_s)));
        request.setSslConfiguration(m_tls);
        QNetworkReply *reply = network.get(request);
        // A failure in here returns from the lambda alone and is recorded, while the test goes on
        // with the next fetch.
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        // A header that is not there reads as an empty array, so this also checks that Connection
        // is absent while the switch is off.
        QCOMPARE(reply->rawHeader("Connection").toLower(), closing ? "close"_ba : QByteArray());
        delete reply;
    };

    for (int i = 0; i < 3; ++i)
        fetch();
    // Three requests over one connection: it was kept open and used again.
    QCOMPARE(handshakes.size(), 1);

    // The open connection carries the first reply and is then closed; every later request
    // needs a connection of its own.
    m_service.setCloseAfterReply(true);
    closing = true;
    for (int i = 0; i < 3; ++i)
        fetch();
    // One connection from before plus two new ones. The first reply still came over the old
    // connection, the second and third request had to open their own.
    QCOMPARE(handshakes.size(), 3);

    m_service.resetSwitches();
    closing = false;
    fetch();
    fetch();
    // The last connection was closed after its reply, so the first fetch opens a fourth. The
    // second fetch uses that one again.
    QCOMPARE(handshakes.size(), 4);
}

void TestStandin::recording_keepsWhatWasSent()
{
    // Connected before the first request, so the signals and the recorded list can be compared
    // from the start.
    QSignalSpy received(&m_service, &StandinService::requestReceived);
    get(u"captcha.php?t=Rec0rd"_s);
    post(u"searchrouterequest.php"_s,
         "routename=&stationname=%E9%9E%8D%E5%B1%B1&datatype=2021-06-01",
         "tv_session=abc; tv_uid=10001");
    post(u"no-such-page.php"_s, "x=1");

    // The page that does not exist is reported too, and so is the search with cookies the service
    // did not hand out. Recording does not depend on whether a request is accepted.
    QCOMPARE(received.size(), 3);
    const QList<StandinRequest> seen = m_service.requests();
    QCOMPARE(seen.size(), 3);
    QCOMPARE(received.at(1).at(0).value<StandinRequest>().path, seen.at(1).path);

    QCOMPARE(seen[0].method, "GET"_ba);
    // The path is kept without its leading slash and the query without its question mark, so it
    // can be compared with the texts passed to the helpers.
    QCOMPARE(seen[0].path, u"captcha.php"_s);
    QCOMPARE(seen[0].query, "t=Rec0rd"_ba);

    const StandinRequest &searchRequest = seen[1];
    QCOMPARE(searchRequest.method, "POST"_ba);
    // Asked for in lower case to show that the lookup does not depend on how the name is written.
    QCOMPARE(searchRequest.header("content-type"), "application/x-www-form-urlencoded"_ba);
    QCOMPARE(searchRequest.header("Cookie"), "tv_session=abc; tv_uid=10001"_ba);
    QCOMPARE(searchRequest.cookie("tv_uid"), "10001"_ba);
    QCOMPARE(searchRequest.field(u"stationname"), u"鞍山"_s);
    // The empty routename counts as a field, so there are three, still in the order in which they
    // were sent.
    QCOMPARE(searchRequest.form.size(), 3);
    QCOMPARE(searchRequest.form.first().first, u"routename"_s);

    QCOMPARE(seen[2].path, u"no-such-page.php"_s);

    // Headers are kept in wire order, repeated ones included; the reply's cookies go out in order.
    QSslSocket raw;
    raw.setSslConfiguration(m_tls);
    raw.connectToHostEncrypted(u"127.0.0.1"_s, m_service.port());
    QTRY_VERIFY(raw.isEncrypted());
    // Written as raw bytes because QNetworkAccessManager does not let a test repeat a header or
    // choose the order. The length of 7 matches "token=x", and the empty line before it ends the
    // headers.
    raw.write("POST /applogout.php HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Zeta: 1\r\nCookie: a=1\r\n"
              "X-Alpha: 2\r\nCookie: b=2\r\nContent-Length: 7\r\n\r\ntoken=x");
    // The bytes travel through the event loop, so the fourth request appears some time after the
    // write.
    QTRY_COMPARE(m_service.requests().size(), 4);
    const StandinRequest rawRequest = m_service.requests().constLast();
    QList<QByteArray> names;
    for (const auto &header : rawRequest.headers)
        names.append(header.first);
    QCOMPARE(names, (QList<QByteArray>{"Host", "X-Zeta", "Cookie", "X-Alpha", "Cookie",
                                       "Content-Length"}));
    // Cookies from two separate headers come out as one list, in the order of the wire.
    QCOMPARE(rawRequest.cookies(), (QList<QPair<QByteArray, QByteArray>>{{"a", "1"}, {"b", "2"}}));
    QByteArray wire;
    // Gathers the pieces as they arrive until the closing brace of the JSON body. The connection
    // may stay open after the reply, so waiting for its end would not work.
    QTRY_VERIFY((wire += raw.readAll()).endsWith("}"));
    QVERIFY(wire.startsWith("HTTP/1.1 200 OK\r\n"));
    // The line break in front makes sure that the match is at the start of a header. A missing
    // header gives -1, which fails this check and the order check after it.
    const qsizetype sessionCookie = wire.indexOf("\r\nSet-Cookie: tv_session=deleted;");
    QVERIFY(sessionCookie > 0);
    QVERIFY(wire.indexOf("\r\nSet-Cookie: tv_uid=deleted;") > sessionCookie);
    QCOMPARE(m_service.requests(u"searchrouterequest.php"_s).size(), 1);

    m_service.clearRequests();
    QVERIFY(m_service.requests().isEmpty());
}

void TestStandin::executable_printsAccountAndStopsOnSigterm()
{
    // Removes the directory and the certificate in it when the test ends, also when a check fails
    // halfway.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString caFile = dir.filePath(u"ca.pem"_s);
    QProcess process;
    // The path of the program is set by the build. The port is left to the program with 0, so the
    // test has to read the address from its output.
    process.start(QString::fromUtf8(TAVRIN_STANDIN_EXE),
                  {u"--port"_s, u"0"_s, u"--ca-out"_s, caFile, u"--fixed-captcha"_s, u"ABCD"_s});
    QVERIFY(process.waitForStarted());
    QByteArray out;
    // The output can come in pieces, so each try adds what is new and counts the line ends:
    // address, user name and password make three. The longer limit leaves time for a slow start of
    // the process.
    QTRY_VERIFY_WITH_TIMEOUT((out += process.readAllStandardOutput()).count('\n') >= 3, 20000);
    const QStringList lines = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    // Exactly three lines, as a script would read them by position. Extra output on this channel
    // would break it.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith(u"https://127.0.0.1:"_s));
    QCOMPARE(lines[1], StandinService::demoUserName());
    QCOMPARE(lines[2], StandinService::demoPassword());

    // The written certificate is what a client needs to reach that process.
    const QList<QSslCertificate> authority = QSslCertificate::fromPath(caFile);
    QCOMPARE(authority.size(), 1);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // This process has a certificate of its own, so m_tls would not do. The list is built anew
    // from the file.
    tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + authority);
    QNetworkRequest request{QUrl(lines[0]).resolved(QUrl(u"loginto.php"_s))};
    request.setSslConfiguration(tls);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded"_ba);
    // Signs in with just what the program printed and the fixed captcha. The token was never used
    // to fetch a picture, and the answer is sent in lower case.
    QNetworkReply *reply = m_network.post(request, formBody({{u"username"_s, lines[1]},
                                                             {u"password"_s, lines[2]},
                                                             {u"captcha"_s, u"abcd"_s},
                                                             {u"randt"_s, u"script"_s}}));
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 20000);
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    const QJsonObject envelope = QJsonDocument::fromJson(reply->readAll()).object();
    QCOMPARE(envelope.value(u"success"_s), QJsonValue(true));
    delete reply;

    ::kill(pid_t(process.processId()), SIGTERM);
    // The default action of SIGTERM would end the process too, but QProcess would then report a
    // crash. The two checks below therefore need the program to catch the signal and leave in the
    // normal way with code 0.
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

// Supplies main() with an application object and runs the slots in the order in which they are
// declared. The moc include after it is needed because the class with Q_OBJECT is defined in this
// source and not in a header.
QTEST_MAIN(TestStandin)
#include "tst_standin.moc"
