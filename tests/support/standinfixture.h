#pragma once

#include "account/session.h"
#include "app/app.h"
#include "service/formbody.h"
#include "service/loginreply.h"
#include "service/myhttpsocket.h"
#include "service/replydispatch.h"
#include "service/replyenvelope.h"
#include "service/serviceconfig.h"
#include "standinservice.h"

#include <QTemporaryDir>
#include <QTest>

// An in-process stand-in service over HTTPS that the client trusts, and a settings file of
// the test's own. start() in initTestCase (it opens a first settings file), newSettings() in
// init.
class StandinFixture
{
public:
    bool start()
    {
        QString error;
        if (!service.start(0, &error)) {
            qWarning("stand-in did not start: %s", qPrintable(error));
            return false;
        }
        // As a build made for the stand-in: a stored session without its service's origin
        // belongs to it.
        ServiceConfig::setBuiltInBaseUrl(service.baseUrl().toString());
        ServiceConfig::setBaseUrl(service.baseUrl().toString());
        ServiceConfig::setCaCertificates(service.caCertificates());
        ServiceConfig::setTransferTimeoutMs(60 * 1000);
        // Windows read the session as they open, so a settings file is there from the start.
        newSettings();
        return true;
    }

    // A fresh settings file: signed out, no cookies.
    void newSettings()
    {
        App *app = App::instance();
        app->DB.close();
        dir = std::make_unique<QTemporaryDir>();
        app->setDocumentsFolder(dir->path());
        app->Event_Open();
        service.resetSwitches();
        service.clearRequests();
    }

    // Signs the demo account in through the service, leaving the settings (uid, token,
    // currentUserData and the session cookies) as an accepted login does.
    bool signIn()
    {
        App *app = App::instance();
        const QString randt = QStringLiteral("fixturetoken00000000");
        // With a fixed answer the service takes any captcha token; no picture is fetched.
        service.setFixedCaptcha(QStringLiteral("1234"));
        bool done = false;
        ReplyDispatch::registerHandler(
            QStringLiteral("fixturelogin"), [&](const QByteArray &body, const MyHTTPSocket &) {
                done = true;
                // Stored as an accepted login stores it, the whole reply included (the
                // limitation explanations are read from it).
                const LoginReply reply = decodeLoginReply(body);
                if (reply.kind != ReplyKind::Accepted)
                    return;
                Session::start(reply.detail.uid, reply.detail.token, body);
            });
        const QByteArray body
            = FormBody()
                  .add(QStringLiteral("username"), StandinService::demoUserName())
                  .add(QStringLiteral("password"), StandinService::demoPassword())
                  .add(QStringLiteral("captcha"), QStringLiteral("1234"))
                  .add(QStringLiteral("logintype"), QStringLiteral("Desktop"))
                  .add(QStringLiteral("system"), QStringLiteral("Windows 10.0 (19045)"))
                  .add(QStringLiteral("version"), App::getAppVersion())
                  .add(QStringLiteral("guid"), app->getSetting(QStringLiteral("guid")))
                  .add(QStringLiteral("randt"), randt)
                  .toByteArray();
        app->httpPost(ServiceConfig::baseUrl() + QStringLiteral("loginto.php"),
                      QStringLiteral("fixturelogin"), nullptr, body, QString());
        const bool answered = QTest::qWaitFor([&] { return done; }, 10000);
        ReplyDispatch::unregisterHandler(QStringLiteral("fixturelogin"));
        service.setFixedCaptcha(QString());
        service.clearRequests();
        return answered && app->getUID() != u"0";
    }

    StandinService service;
    std::unique_ptr<QTemporaryDir> dir;
};
