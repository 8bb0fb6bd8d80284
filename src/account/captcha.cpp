/*
 * Draws random tokens and sends one with each captcha picture request; the login window keeps the
 * returned token and posts it with the typed captcha.
 */
#include "captcha.h"

#include "service/actionnames.h"
#include "service/httpclient.h"
#include "service/serviceconfig.h"

#include <QRandomGenerator>

namespace Captcha {

QString randStr(qint64 length, bool digits, bool lowercase, bool uppercase, bool symbols)
{
    QString pool;
    if (digits)
        pool += u"1234567890";
    if (lowercase)
        pool += u"abcdefghijklmnopqrstuvwxyz";
    if (uppercase)
        pool += u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    if (symbols)
        pool += u"|@#~$%()=^*+[]{}-_";

    QString result;
    // An empty pool has no character to pick, so the loop below must not run on one.
    if (length <= 0 || pool.isEmpty())
        return result;
    result.reserve(length);
    QRandomGenerator *random = QRandomGenerator::global();
    for (qint64 i = 0; i < length; ++i)
        result += pool.at(random->bounded(int(pool.size())));
    return result;
}

QString request(const QString &actionName, QObject *view)
{
    // Letters and digits only, so the token can stand in the URL without escaping.
    const QString token = randStr(20, true, true, true, false);
    HttpClient::get(ServiceConfig::baseUrl() + u"captcha.php?t=" + token, actionName, view,
                    ActionNames::NoContinuation);
    return token;
}

} // namespace Captcha
