// The captcha picture ("captcha.php") a login answers, one per token.

#include "standinservice_p.h"

#include "captchaimage.h"
#include "wireformat.h"

#include <QGuiApplication>
#include <QRandomGenerator>

using namespace Standin;

namespace {

constexpr int kCaptchaLifetimeSeconds = 10 * 60;
constexpr int kCaptchaLimit = 5000;

} // namespace

Reply StandinService::Private::captcha(const StandinRequest &request)
{
    const auto query = WireFormat::parseForm(request.query);
    const QString token
        = query ? WireFormat::lastValue(*query, u"t").value_or(QString()) : QString();
    if (!isCaptchaToken(token))
        return {400, "text/plain; charset=utf-8", "invalid captcha token\n", {}};
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return {500, "text/plain; charset=utf-8", "captcha drawing needs a QGuiApplication\n", {}};

    // This must run before the lookup below: it can erase entries, which would invalidate the
    // reference, and it drops an expired answer for this very token so that a new one is made.
    forgetOldCaptchas();
    // Asking again for the same token shows the same answer.
    Captcha &entry = captchas[token];
    // An empty answer marks an entry that operator[] has just inserted. A repeated request keeps
    // the first creation time, so asking again does not extend the lifetime.
    if (entry.answer.isEmpty())
        entry = {fixedCaptcha.isEmpty() ? CaptchaImage::randomAnswer() : fixedCaptcha,
                 QDateTime::currentDateTimeUtc()};
    const quint32 seed = QRandomGenerator::system()->generate();
    return {200, "image/png", CaptchaImage::renderPng(entry.answer, seed), {}};
}

std::optional<Captcha> StandinService::Private::takeCaptcha(const QString &token)
{
    const auto it = captchas.constFind(token);
    if (it == captchas.constEnd())
        return std::nullopt;
    const Captcha captcha = *it;
    // Erased before the age check, so an expired captcha is used up too. An age of 600 seconds
    // still passes; 601 does not.
    captchas.erase(it);
    if (captcha.created.secsTo(QDateTime::currentDateTimeUtc()) > kCaptchaLifetimeSeconds)
        return std::nullopt;
    return captcha;
}

void StandinService::Private::forgetOldCaptchas()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    captchas.removeIf([&](const QHash<QString, Captcha>::iterator it) {
        return it->created.secsTo(now) > kCaptchaLifetimeSeconds;
    });
    // Stops at 4999 entries, leaving room for the one the caller inserts. QHash has no order, so
    // the entry dropped need not be the oldest.
    while (captchas.size() >= kCaptchaLimit)
        captchas.erase(captchas.begin());
}
