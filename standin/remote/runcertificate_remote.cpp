// RunCertificate for builds without OpenSSL: the keys and certificates are made by the native
// stand-in behind TAVRIN_STANDIN_CONTROL and sent back as PEM.

#include "runcertificate.h"

#include "controlchannel.h"
#include "controlprotocol.h"

using namespace Qt::StringLiterals;

std::optional<RunCertificate> RunCertificate::generate(QString *error)
{
    ControlChannel channel;
    QString why;
    std::optional<RunCertificate> certificate;
    if (const auto value = channel.call(u"generateCertificate"_s, {}, &why)) {
        certificate = ControlProtocol::toCertificate(*value);
        if (!certificate)
            why = u"the stand-in sent a certificate that cannot be read"_s;
    }
    if (!certificate && error)
        *error = why;
    return certificate;
}
