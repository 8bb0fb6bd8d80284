#pragma once

// A certificate authority and a server certificate made for one run of the stand-in, so that
// clients validate its TLS connection the ordinary way after trusting the authority alone.

#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <optional>

struct RunCertificate
{
    QSslCertificate authority; // self-signed, what a client adds to its trusted roots
    QSslCertificate server;    // for 127.0.0.1 and localhost, signed by the authority
    QSslKey serverKey;

    // Makes fresh keys and certificates valid from yesterday for 30 days.
    static std::optional<RunCertificate> generate(QString *error = nullptr);
};
