// The session against the stand-in service: activation, the revalidation gate and its replies,
// and the login and logout commands.
#include "account/loginwindow.h"
#include "account/session.h"
#include "app/app.h"
#include "app/startup.h"
#include "clientdriver.h"
#include "foundation/osversioninfo.h"
#include "mainwindow/mainwindow.h"
#include "messagerecorder.h"
#include "service/actionnames.h"
#include "service/myhttpsocket.h"
#include "standinfixture.h"
#include "testmain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTest>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

const QString kPending = u"sessiontest"_s;
const Box kMalformed{u"错误"_s, u"服务返回的数据无法识别。"_s};
const Box kSessionEnded{u"错误"_s, u"您的登录失效，请您重新登录。"_s};
const Box kNotSignedIn{u"错误"_s, u"请先登录！"_s};

QStringList names(const QList<QPair<QString, QString>> &fields)
{
    QStringList result;
    for (const auto &field : fields)
        result << field.first;
    return result;
}

} // namespace

class TestSession : public QObject
{
    Q_OBJECT

private:
    App *app = App::instance();
    StandinFixture standin;
    QStringList resumed; // names of the pending actions resumed, in order

    // Every setting as "key=value", sorted.
    QStringList settings()
    {
        QStringList all;
        const sqlExecResult r = app->sqlExec(u"SELECT key, value FROM settings"_s);
        for (const SqlRow &row : r.result.value_or(SqlRowSet()))
            all << row.value(u"key"_s) + u'=' + row.value(u"value"_s);
        all.sort();
        return all;
    }
    QStringList signedOutSettings()
    {
        return {u"guid="_s + app->getSetting(u"guid"_s), u"token="_s, u"uid=0"_s};
    }

    // The main window's first menu: "BeforeLoginMenu" or "AfterLoginMenu".
    static QString firstMenu()
    {
        for (const QAction *a : MainWindow::instance()->menuBar()->actions()) {
            if (a->menu())
                return a->menu()->objectName();
        }
        return QString();
    }

    int requestCount(const QString &path) const { return standin.service.requests(path).size(); }

private slots:
    void initTestCase()
    {
        Startup::registerSubsystems();
        QVERIFY(standin.start());
        Session::registerResumption(kPending, [this] { resumed << kPending; });
    }

    void init()
    {
        standin.newSettings();
        // The window's first activation raises the activation event on its own; it has to be
        // over before a test counts requests.
        MainWindow *window = MainWindow::instance();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QVERIFY(settled());
        standin.service.clearRequests();
        resumed.clear();
    }

    void cleanup()
    {
        standin.service.setAccountDisabled(StandinService::demoUserName(), false);
        QVERIFY(settled());
    }

    void activationRevalidatesASignedInSessionOnly_data()
    {
        QTest::addColumn<bool>("signIn"); // through the service; otherwise "uid" is stored
        QTest::addColumn<QString>("uid");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("menu");
        QTest::newRow("signed in") << true << QString() << 1 << u"AfterLoginMenu"_s;
        QTest::newRow("uid 0") << false << u"0"_s << 0 << u"BeforeLoginMenu"_s;
        QTest::newRow("uid empty") << false << QString() << 0 << u"BeforeLoginMenu"_s;
    }
    void activationRevalidatesASignedInSessionOnly()
    {
        QFETCH(bool, signIn);
        QFETCH(QString, uid);
        QFETCH(int, requests);
        QFETCH(QString, menu);
        if (signIn) {
            QVERIFY(standin.signIn());
        } else {
            app->setSetting(u"uid"_s, uid);
            app->setSetting(u"token"_s, u"left over"_s);
        }
        const QString token = app->getToken();
        const QString signedInUid = app->getUID();
        MessageRecorder boxes;

        app->Event_Activate();
        QCOMPARE(firstMenu(), menu);
        QVERIFY(settled());
        QTest::qWait(50);
        QCOMPARE(standin.service.requests().size(), requests);
        QCOMPARE(boxes.take(), Boxes());
        QCOMPARE(firstMenu(), menu);
        if (requests == 0)
            return;

        const StandinRequest r = standin.service.requests().first();
        QCOMPARE(r.path, u"appautologin.php"_s);
        QCOMPARE(names(r.form), (QStringList{u"token"_s, u"uid"_s, u"logintype"_s, u"system"_s,
                                             u"version"_s, u"guid"_s}));
        QCOMPARE(r.field(u"token"), token);
        QCOMPARE(r.field(u"uid"), signedInUid);
        QCOMPARE(r.field(u"logintype"), u"Windows"_s);
        QCOMPARE(r.field(u"system"), OSVersionInfo::VersionString());
        QCOMPARE(r.field(u"version"), App::getAppVersion());
        QCOMPARE(r.field(u"guid"), app->getSetting(u"guid"_s));
        // A second activation revalidates again: one request each time.
        app->Event_Activate();
        QVERIFY(settled());
        QCOMPARE(requestCount(u"appautologin.php"_s), 2);
    }

    // With the settings file unusable each activation shows the database message. Closing a box
    // hands the activation back to the application, on some platforms before the box returns:
    // no further box may open inside it, or they nest until the stack runs out.
    void boxesOfAnActivationDoNotReactivateIt()
    {
        const bool connected = app->IsConnected;
        const auto reconnect = qScopeGuard([&] { app->IsConnected = connected; });
        app->IsConnected = false;
        int boxes = 0;
        int nested = 0;
        int depth = 0;
        Extensions::MessagePresenter previous = Extensions::setMessagePresenter(
            [&](const MessageBoxContent &box) {
                QCOMPARE(box.explanation, u"连接本地数据库失败。"_s);
                ++boxes;
                if (depth > 0)
                    ++nested;
                if (depth < 10) { // bounded, so that the fault fails the test instead of ending it
                    ++depth;
                    emit app->applicationStateChanged(Qt::ApplicationActive);
                    --depth;
                }
            });
        const auto restore = qScopeGuard([&] { Extensions::setMessagePresenter(previous); });

        emit app->applicationStateChanged(Qt::ApplicationActive);
        QVERIFY(boxes > 0);
        QCOMPARE(nested, 0);
    }

    // The four answers to a revalidation, through the service.
    void revalidationReply_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<bool>("signedInAfter");
        QTest::addColumn<Boxes>("boxes");
        QTest::addColumn<bool>("resumes");
        QTest::newRow("accepted") << u"as is"_s << true << Boxes() << true;
        QTest::newRow("session ended (both false)")
            << u"expired"_s << false << Boxes{kSessionEnded} << false;
        QTest::newRow("refused with a reason (confirmed, no success)")
            << u"disabled"_s << false << Boxes{{u"错误"_s, u"该账号已被停用，请联系管理员。"_s}}
            << false;
        QTest::newRow("not confirmed, success") << u"ignored"_s << true << Boxes() << false;
    }
    void revalidationReply()
    {
        QFETCH(QString, service);
        QFETCH(bool, signedInAfter);
        QFETCH(Boxes, boxes);
        QFETCH(bool, resumes);
        QVERIFY(standin.signIn());
        app->setSetting(u"currentUserData"_s, u"before"_s);
        app->loginStatusInterfaceChange();
        const QStringList before = settings();
        const QString uid = app->getUID();
        const QString token = app->getToken();
        if (service == u"expired")
            standin.service.expireAllSessions();
        else if (service == u"disabled")
            standin.service.setAccountDisabled(StandinService::demoUserName(), true);
        else if (service == u"ignored")
            standin.service.setRefusal(u"不予处理"_s, u"appautologin.php"_s, false, true);
        MessageRecorder recorder;

        QVERIFY(app->forceLogin(kPending, app));
        QVERIFY(settled());
        QCOMPARE(requestCount(u"appautologin.php"_s), 1);
        QCOMPARE(recorder.take(), boxes);
        QCOMPARE(resumed, resumes ? QStringList{kPending} : QStringList());

        if (!signedInAfter) {
            QCOMPARE(settings(), signedOutSettings());
            QCOMPARE(firstMenu(), u"BeforeLoginMenu"_s);
            return;
        }
        QCOMPARE(firstMenu(), u"AfterLoginMenu"_s);
        QCOMPARE(app->getUID(), uid);
        QCOMPARE(app->getToken(), token);
        if (resumes) {
            // The stored reply is the service's answer for this user.
            const QJsonObject stored
                = QJsonDocument::fromJson(app->getSetting(u"currentUserData"_s).toUtf8()).object();
            QCOMPARE(stored.value(u"confirmed"_s), QJsonValue(true));
            QCOMPARE(stored.value(u"data"_s).toObject().value(u"username"_s).toString(),
                     StandinService::demoUserName());
        } else {
            QCOMPARE(settings(), before);
        }
    }

    // The accepted reply is kept as it came, byte for byte, not re-serialised.
    void acceptedReplyIsStoredVerbatim()
    {
        app->setSetting(u"uid"_s, u"42"_s);
        app->setSetting(u"token"_s, u"t0k"_s);
        const QByteArray reply
            = QStringLiteral(
                  "{ \"success\": true,\"confirmed\" :true, \"data\": {\"username\": \"张三\", "
                  "\"uid\": 7, \"token\": \"other\"}, \"extra\": [1, 2.50] }\n")
                  .toUtf8();
        MessageRecorder boxes;
        app->forceLoginCallback(reply, app, kPending);
        QCOMPARE(app->getSetting(u"currentUserData"_s).toUtf8(), reply);
        // The reply's own uid and token do not replace the session's.
        QCOMPARE(app->getUID(), u"42"_s);
        QCOMPARE(app->getToken(), u"t0k"_s);
        QCOMPARE(resumed, QStringList{kPending});
        QCOMPARE(boxes.take(), Boxes());
    }

    // A revalidation that comes back after logout must not bring the account data back.
    void acceptedReplyAfterLogoutIsDropped()
    {
        const QByteArray reply = R"({"confirmed":true,"success":true,"data":{"username":"x"}})";
        MessageRecorder boxes;
        app->forceLoginCallback(reply, app, kPending);
        QCOMPARE(app->getSetting(u"currentUserData"_s), QString());
        QCOMPARE(resumed, QStringList());
        QCOMPARE(boxes.take(), Boxes());
    }

    void malformedRevalidationReplyChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("not JSON") << QByteArray("<html>502 Bad Gateway</html>");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("JSON array") << QByteArray(R"([true, true])");
        QTest::newRow("no confirmed") << QByteArray(R"({"success":false,"confirmString":"x"})");
        QTest::newRow("confirmed, no success")
            << QByteArray(R"({"confirmed":true,"confirmString":"x"})");
        QTest::newRow("not confirmed, no success")
            << QByteArray(R"({"confirmed":false,"confirmString":"x"})");
        QTest::newRow("not confirmed, success null")
            << QByteArray(R"({"confirmed":false,"success":null,"confirmString":"x"})");
        QTest::newRow("confirmed as text")
            << QByteArray(R"({"confirmed":"false","success":false,"confirmString":"x"})");
        QTest::newRow("accepted without data")
            << QByteArray(R"({"confirmed":true,"success":true})");
    }
    void malformedRevalidationReplyChangesNothing()
    {
        QFETCH(QByteArray, reply);
        app->setSetting(u"uid"_s, u"42"_s);
        app->setSetting(u"token"_s, u"t0k"_s);
        app->setSetting(u"currentUserData"_s, u"before"_s);
        app->setSetting(u"Cookie"_s, uR"({"tv_session":"abc"})"_s);
        app->loginStatusInterfaceChange();
        const QStringList before = settings();
        MessageRecorder boxes;

        app->forceLoginCallback(reply, app, kPending);
        QCOMPARE(boxes.take(), Boxes{kMalformed});
        QCOMPARE(settings(), before);
        QCOMPARE(resumed, QStringList());
        QCOMPARE(firstMenu(), u"AfterLoginMenu"_s);
    }

    void logoutSendsTheOldSessionAndClearsEverythingButTheGuid()
    {
        QVERIFY(standin.signIn());
        app->setSetting(u"currentUserData"_s, u"{}"_s);
        app->loginStatusInterfaceChange();
        const QString token = app->getToken();
        const QString uid = app->getUID();
        const QString guid = app->getSetting(u"guid"_s);
        const QJsonObject jar
            = QJsonDocument::fromJson(app->getSetting(u"Cookie"_s).toUtf8()).object();
        const QByteArray sessionCookie
            = jar.value(QString::fromLatin1(StandinService::sessionCookieName()))
                  .toString()
                  .toUtf8();
        QVERIFY(!sessionCookie.isEmpty());
        MessageRecorder boxes;

        QVERIFY(app->_UserLogout_Action(0));
        // Cleared at once, without waiting for the service.
        QCOMPARE(settings(), (QStringList{u"guid="_s + guid, u"token="_s, u"uid=0"_s}));
        QCOMPARE(firstMenu(), u"BeforeLoginMenu"_s);
        QCOMPARE(boxes.take(), (Boxes{{u"提示"_s, u"登出成功！"_s}}));

        QVERIFY(settled());
        const QList<StandinRequest> sent = standin.service.requests();
        QCOMPARE(sent.size(), 1);
        const StandinRequest r = sent.first();
        QCOMPARE(r.path, u"applogout.php"_s);
        QCOMPARE(names(r.form), (QStringList{u"token"_s, u"guid"_s, u"uid"_s}));
        QCOMPARE(r.field(u"token"), token);
        QCOMPARE(r.field(u"guid"), guid);
        QCOMPARE(r.field(u"uid"), uid);
        QCOMPARE(r.cookie(StandinService::sessionCookieName()), sessionCookie);
        QCOMPARE(r.cookie(StandinService::uidCookieName()), uid.toUtf8());
        // The service ended the session it was sent; the reply itself is dropped.
        QVERIFY(!standin.service.liveTokens().contains(token));
        QCOMPARE(boxes.take(), Boxes());
        QCOMPARE(app->getUID(), u"0"_s);
        QCOMPARE(app->getToken(), QString());
    }

    // Another process reading the settings file (a second instance, a backup) can hold it past
    // the busy timeout: the logout then clears nothing, and says so instead of reporting success.
    void logoutThatCannotClearTheSettingsSaysSo()
    {
        QVERIFY(standin.signIn());
        app->loginStatusInterfaceChange();
        const QStringList before = settings();
        sqlite3 *reader = nullptr;
        QCOMPARE(sqlite3_open(app->settingsFilePath().toUtf8().constData(), &reader), SQLITE_OK);
        const auto closeReader = qScopeGuard([&] { sqlite3_close(reader); });
        QCOMPARE(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM settings;", nullptr, nullptr,
                              nullptr),
                 SQLITE_OK);
        MessageRecorder boxes;

        QVERIFY(app->_UserLogout_Action(0));
        QCOMPARE(boxes.take(), (Boxes{{u"数据库错误"_s, u"登出失败：database is locked"_s}}));
        QCOMPARE(sqlite3_exec(reader, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
        QCOMPARE(settings(), before);
        QCOMPARE(firstMenu(), u"AfterLoginMenu"_s);
        QVERIFY(settled());
    }

    // A revalidation answers for the session it was sent with. When another sign-in has
    // replaced that session meanwhile, its late answer, whatever it says, changes nothing.
    void revalidationOfAReplacedSessionIsDropped_data()
    {
        QTest::addColumn<bool>("expired");
        QTest::newRow("ended") << true;
        QTest::newRow("accepted") << false;
    }
    void revalidationOfAReplacedSessionIsDropped()
    {
        QFETCH(bool, expired);
        QVERIFY(standin.signIn());
        if (expired)
            standin.service.expireAllSessions();
        MessageRecorder boxes;
        QVERIFY(app->forceLogin(kPending, app));
        // The answer cannot come before the event loop runs: the session is replaced first.
        app->setSetting(u"uid"_s, u"77"_s);
        app->setSetting(u"token"_s, u"the next session"_s);
        app->setSetting(u"currentUserData"_s, u"the next user"_s);

        QVERIFY(settled());
        QCOMPARE(requestCount(u"appautologin.php"_s), 1);
        QCOMPARE(boxes.take(), Boxes());
        QCOMPARE(resumed, QStringList());
        QCOMPARE(app->getUID(), u"77"_s);
        QCOMPARE(app->getToken(), u"the next session"_s);
        QCOMPARE(app->getSetting(u"currentUserData"_s), u"the next user"_s);
    }

    // Cookies a reply sets belong to the session its request was sent in: one sent before the
    // logout puts none back into the emptied jar. Requests sent afterwards set theirs as usual.
    void replyInFlightAtLogoutBringsNoCookiesBack()
    {
        QVERIFY(standin.signIn());
        standin.service.setDelay(300, u"appautologin.php"_s);
        standin.service.addExtraSetCookies({"late=1"}, 1, u"appautologin.php"_s);
        MessageRecorder boxes;
        QVERIFY(app->forceLogin(kPending, app));
        QTRY_COMPARE(standin.service.pendingReplies(), 1);
        QVERIFY(app->_UserLogout_Action(0));
        QVERIFY(settled());
        QCOMPARE(boxes.take(), (Boxes{{u"提示"_s, u"登出成功！"_s}}));
        QCOMPARE(settings(), signedOutSettings());

        QVERIFY(standin.signIn());
        const QJsonObject jar
            = QJsonDocument::fromJson(app->getSetting(u"Cookie"_s).toUtf8()).object();
        QVERIFY(jar.contains(QString::fromLatin1(StandinService::sessionCookieName())));
        QVERIFY(!jar.contains(u"late"_s));
    }

    // The stored session belongs to the service it was signed in with. Started against another
    // address, the client sends that host neither the token nor the cookies; they stay stored
    // for their own service until the user signs in anew.
    void sessionStaysWithItsService()
    {
        QVERIFY(standin.signIn());
        const QStringList signedIn = settings();
        const QString home = ServiceConfig::baseUrl();
        const auto restore = qScopeGuard([&] { ServiceConfig::setBaseUrl(home); });
        QUrl elsewhere(home);
        elsewhere.setHost(u"localhost"_s); // the same stand-in, under another origin
        ServiceConfig::setBaseUrl(elsewhere.toString());
        MessageRecorder boxes;

        app->Event_Activate();
        QCOMPARE(firstMenu(), u"BeforeLoginMenu"_s);
        QVERIFY(!app->forceLogin(kPending, app));
        QCOMPARE(boxes.take(), Boxes{kNotSignedIn});
        standin.service.addExtraSetCookies({"there=1"});
        app->httpGet(ServiceConfig::baseUrl() + u"captcha.php?t=x"_s, ActionNames::Logout, app,
                     QString());
        QVERIFY(settled());
        const QList<StandinRequest> sent = standin.service.requests();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().path, u"captcha.php"_s);
        QCOMPARE(sent.first().header("cookie"), QByteArray());
        QCOMPARE(settings(), signedIn);

        // Back at its own service the session is whole again.
        ServiceConfig::setBaseUrl(home);
        standin.service.clearRequests();
        app->Event_Activate();
        QCOMPARE(firstMenu(), u"AfterLoginMenu"_s);
        QVERIFY(settled());
        QCOMPARE(requestCount(u"appautologin.php"_s), 1);
        QCOMPARE(standin.service.requests().first().field(u"token"), app->getToken());

        // Signing in at the other service makes the session that one's: it is not sent home.
        ServiceConfig::setBaseUrl(elsewhere.toString());
        QVERIFY(standin.signIn());
        ServiceConfig::setBaseUrl(home);
        standin.service.clearRequests();
        app->Event_Activate();
        QCOMPARE(firstMenu(), u"BeforeLoginMenu"_s);
        QVERIFY(settled());
        QCOMPARE(standin.service.requests().size(), 0);
        QCOMPARE(boxes.take(), Boxes());
    }

    void gateWhileSignedOutSendsNothing()
    {
        MessageRecorder boxes;
        QVERIFY(!app->forceLogin(kPending, app));
        QCOMPARE(boxes.take(), Boxes{kNotSignedIn});
        QTest::qWait(100);
        QCOMPARE(standin.service.requests().size(), 0);
        QCOMPARE(resumed, QStringList());
        QVERIFY(!LoginWindow::existing());
    }

    void loginCommandWhileSignedInOpensNothing()
    {
        QVERIFY(standin.signIn());
        MessageRecorder boxes;
        QVERIFY(app->_UserLogin_Action(0));
        QCOMPARE(boxes.take(), (Boxes{{u"提示"_s, u"您已登录，无需重复登录。"_s}}));
        QVERIFY(!LoginWindow::existing());
        QTest::qWait(100);
        QCOMPARE(standin.service.requests().size(), 0);
    }
};

TAVRIN_TEST_MAIN(TestSession)
#include "tst_session.moc"
