// What every build of StandinService shares, the one that serves in this process and the proxy
// of one that serves in another: the accounts and cookie names, and writing the certificate
// clients must trust (a file of the caller's, wherever the service runs).

#include "standinservice.h"

#include <QSaveFile>

using namespace Qt::StringLiterals;

QString StandinService::demoUserName()
{
    return u"demo"_s;
}
QString StandinService::demoPassword()
{
    return u"tavrin2021"_s;
}
qint64 StandinService::demoUid()
{
    return 10001;
}
QString StandinService::secondUserName()
{
    return u"tester"_s;
}
QString StandinService::secondPassword()
{
    return u"mileage+2021"_s;
}
qint64 StandinService::secondUid()
{
    return 10002;
}

QByteArray StandinService::sessionCookieName()
{
    return "tv_session";
}
QByteArray StandinService::uidCookieName()
{
    return "tv_uid";
}
QByteArray StandinService::langCookieName()
{
    return "tv_lang";
}

bool StandinService::writeCaPem(const QString &path, QString *error) const
{
    const QList<QSslCertificate> certificates = caCertificates();
    if (certificates.isEmpty()) {
        if (error)
            *error = u"the stand-in has not been started yet"_s;
        return false;
    }
    QByteArray pem;
    for (const QSslCertificate &certificate : certificates)
        pem += certificate.toPem();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pem) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
