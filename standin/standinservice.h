#pragma once

// Our own stand-in of the mileage web service, serving HTTPS on 127.0.0.1 with a certificate
// made for the run. Tests run it in-process on the GUI thread (it needs a QGuiApplication to
// draw captchas); the demo runs the tavrin-standin executable. Besides the real behaviour
// (accounts, captcha, sessions, cookies, sample data) it has switches that make it misbehave on
// purpose, and it records every request it receives.

#include "standinrequest.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <memory>

class StandinService : public QObject
{
    Q_OBJECT

public:
    // Ways a reply can be broken on purpose.
    enum class Fault {
        None,
        Status500,     // status 500 with a refusing envelope as its body
        MalformedJson, // status 200, a body that is not JSON
        EmptyBody,     // status 200, no body at all
        HugeBody,      // status 200, a refusing envelope padded to hugeBodySize() bytes
        NoAnswer,      // the request is read and never answered
        Drip,          // status 200 and a long body promised, then one byte every 200 ms, for ever
    };
    Q_ENUM(Fault)

    explicit StandinService(QObject *parent = nullptr);
    ~StandinService() override;

    // Listens on 127.0.0.1 (a free port when 0). Generates the certificate on first start.
    bool start(quint16 port = 0, QString *error = nullptr);
    void stop(); // closes every connection; unanswered requests are dropped
    bool isRunning() const;
    quint16 port() const;
    QUrl baseUrl() const; // "https://127.0.0.1:PORT/" ("http://" when serving plain HTTP)

    // What a client must trust (in addition to the system roots) to reach the service.
    QList<QSslCertificate> caCertificates() const;
    bool writeCaPem(const QString &path, QString *error = nullptr) const;

    // Accounts. The demo account answers with "uid" as a JSON number, the second one with
    // "uid" as numeric text, as some versions of the real service do.
    static QString demoUserName();
    static QString demoPassword();
    static qint64 demoUid();
    static QString secondUserName();
    static QString secondPassword();
    static qint64 secondUid();
    void setAccountDisabled(const QString &userName, bool disabled);

    // Cookies set at login (in this order) and required back on the data endpoints.
    static QByteArray sessionCookieName(); // "tv_session": the session
    static QByteArray uidCookieName();     // "tv_uid": must match the session's user
    static QByteArray langCookieName();    // "tv_lang": set, never required

    // Captcha: the answer the picture served for a token shows ("" when none was served).
    QString captchaAnswer(const QString &token) const;
    // Every captcha shows this answer and any token is accepted with it; empty switches it off.
    void setFixedCaptcha(const QString &answer);

    // Sessions: tokens live tokenLifetime seconds from login; logout revokes one.
    void setTokenLifetime(int seconds);
    QStringList liveTokens() const;
    void expireAllSessions();
    bool expireSession(const QString &token); // false when the token is unknown

    // Switches. `path` names one endpoint ("loginto.php", "captcha.php", ...); empty means every
    // endpoint. A switch set for a path wins over the one for every endpoint; a refusal or fault
    // replaces what the endpoint would have done, so it changes no state.
    void setRefusal(const QString &message, const QString &path = QString(), bool confirmed = true,
                    bool success = false);
    void clearRefusal(const QString &path = QString());
    void setFault(Fault fault, const QString &path = QString());
    void setDelay(int milliseconds, const QString &path = QString());
    void setHugeBodySize(qint64 bytes); // default 32 MiB
    qint64 hugeBodySize() const;
    // Raw "Set-Cookie" values added after the service's own to the next `replies` replies
    // (-1: until resetSwitches()). Values go out exactly as given, one header each.
    void addExtraSetCookies(const QList<QByteArray> &values, int replies = 1,
                            const QString &path = QString());
    // Every reply says "Connection: close" and the connection is closed once it is sent, as
    // servers that keep no connection alive do: each request then costs a new TLS handshake.
    void setCloseAfterReply(bool close);
    // Serve plain HTTP instead of HTTPS, for a TLS server of another make put in front of the
    // stand-in (the Windows end-to-end check puts OpenSSL's, through socat, there). Set before
    // start(); baseUrl() then says "http://".
    void setPlainHttp(bool plain);
    void resetSwitches(); // refusals, faults, delays, extra cookies, fixed captcha, closing

    // Recording.
    QList<StandinRequest> requests() const;
    QList<StandinRequest> requests(const QString &path) const;
    void clearRequests();
    int pendingReplies() const; // delayed or never-answered replies still held

Q_SIGNALS:
    void requestReceived(const StandinRequest &request);

private:
    class Server;
    struct Private;
    std::unique_ptr<Private> d;
};
