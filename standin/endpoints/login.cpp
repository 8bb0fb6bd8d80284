// Signing in ("loginto.php"), staying signed in ("appautologin.php") and signing out
// ("applogout.php"): sessions by token, and the cookies that carry them.

#include "standinservice_p.h"

using namespace Standin;

// Refusals come in a fixed order: form, captcha, password, disabled account. The captcha is spent
// before the password is looked at, so after a wrong password the same token no longer works,
// unless a fixed captcha is set.
Reply StandinService::Private::login(const StandinRequest &request)
{
    if (!request.formValid)
        return refused(kBadParameter);
    for (const auto name : {u"username", u"password", u"captcha", u"randt"}) {
        if (!request.hasField(name))
            return refused(kIncomplete);
    }

    const QString typed = request.field(u"captcha").trimmed();
    // With a fixed answer the token is not checked, so an unknown or expired one passes; its entry
    // is merely removed.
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
    // An unknown name and a wrong password get the same reply, and a disabled account is reported
    // only once the password is right.
    if (!user || user->password != request.field(u"password"))
        return refused(kWrongPassword);
    if (user->disabled)
        return refused(kDisabled);

    // The token goes into the reply body and comes back as a form field, while the separate cookie
    // value is what the data endpoints look up. Earlier sessions stay in the list, so one account
    // can hold several.
    Session session{randomHex(16), randomHex(16).toLatin1(), user->uid,
                    QDateTime::currentDateTimeUtc().addSecs(tokenLifetimeSeconds)};
    sessions.append(session);

    Reply reply = accepted(accountData(*user, session));
    reply.setCookies = sessionCookies(session);
    reply.setCookies += langCookieName() + "=zh-CN; Path=/; Max-Age=31536000";
    return reply;
}

Reply StandinService::Private::autoLogin(const StandinRequest &request)
{
    if (!request.formValid)
        return unconfirmed(kSessionEnded);
    Session *found = session(request.field(u"token"));
    // The uid is compared as text, so "07" does not match 7.
    if (!found || !found->isLive() || request.field(u"uid") != QString::number(found->uid))
        return unconfirmed(kSessionEnded);
    const Account *user = account(found->uid);
    if (!user)
        return unconfirmed(kSessionEnded);
    if (user->disabled)
        return refused(kDisabled);

    // The session is reused as it stands: same token, same cookie value and no later expiry.
    Reply reply = accepted(accountData(*user, *found));
    reply.setCookies = sessionCookies(*found);
    return reply;
}

Reply StandinService::Private::logout(const StandinRequest &request)
{
    if (!request.formValid)
        return refused(kBadParameter);
    Session *found = session(request.field(u"token"));
    if (found) {
        if (request.field(u"uid") != QString::number(found->uid))
            return refused(kBadParameter);
        // The entry stays in the list and is only marked. A token sent with another uid never gets
        // this far.
        found->revoked = true;
    }
    // Logging out twice, or after expiry, is not an error.
    Reply reply = accepted(QJsonObject());
    // A browser replaces a cookie only when name and path match, so Path=/ must stay equal to the
    // one in sessionCookies; Max-Age=0 then deletes it.
    reply.setCookies = {
        sessionCookieName() + "=deleted; Path=/; Expires=Thu, 01 Jan 1970 00:00:00 GMT; Max-Age=0",
        uidCookieName() + "=deleted; Path=/; Expires=Thu, 01 Jan 1970 00:00:00 GMT; Max-Age=0"};
    return reply;
}

QJsonObject StandinService::Private::accountData(const Account &account,
                                                 const Session &session) const
{
    // Depending on the account, a client meets the uid as the number 7 or as the text "7".
    return {{u"uid"_s, account.uidAsText ? QJsonValue(QString::number(account.uid))
                                         : QJsonValue(account.uid)},
            {u"token"_s, session.token},
            {u"username"_s, account.userName},
            {u"email"_s, account.email},
            {u"limitationexplaination"_s, SampleData::instance().limitationExplanation()}};
}

QList<QByteArray> StandinService::Private::sessionCookies(const Session &session)
{
    // Neither cookie has a Max-Age, so a browser treats both as session cookies. Only the uid
    // cookie can be read by page scripts.
    return {sessionCookieName() + '=' + session.cookie + "; Path=/; Secure; HttpOnly; SameSite=Lax",
            uidCookieName() + '=' + QByteArray::number(session.uid) + "; Path=/; Secure"};
}
