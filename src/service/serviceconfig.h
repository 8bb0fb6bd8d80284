#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

// Where the web service is and how the client reaches it. Fixed at build time
// (TAVRIN_SERVICE_BASE_URL); the demo and the tests point it elsewhere with --service-url and
// --ca-certificates. Certificate validation is never switched off: extra certificates are
// trusted in addition to the system's roots.
namespace ServiceConfig {

// Whether url can be the service's address: HTTPS with a host name or an IPv6 address and an
// optional port, and a path of the characters an address holds as they are (a space is
// written %20); no user name or password, query or fragment (the service's paths are joined to
// it, and passwords sent to it). Every address the client is given passes here; the build
// checks its built-in address by the same rules (cmake/ServiceUrl.cmake).
bool isServiceAddress(const QString &url);

// The base address, always ending in "/" (one is added to an address given without it, the
// built-in one included). Only a service address is taken: for any other, false and nothing
// changes.
QString baseUrl();
bool setBaseUrl(const QString &url);
// The address the client was built with. Tests and benchmarks stand in for a build made for
// their stand-in service.
QString builtInBaseUrl();
bool setBuiltInBaseUrl(const QString &url);
// The origin of an address (scheme, host, port): what a stored session belongs to.
QString origin(const QString &url);

// Reads PEM certificates to trust for this run. False (with a reason) when the file cannot be
// read or holds no certificate; nothing changes then.
bool addCaCertificatesFile(const QString &path, QString *error = nullptr);
void addCaCertificates(const QList<QSslCertificate> &certificates);
// Replaces the extra certificates (tests use it to trust nothing beyond the system's roots).
void setCaCertificates(const QList<QSslCertificate> &certificates);
QList<QSslCertificate> extraCaCertificates();
// Changes each time the extra certificates change, so that what is built from them (the TLS
// settings of every request) is built again only then.
quint64 caCertificatesRevision();

// Inactivity timeout of every request, 60 seconds; tests shorten it.
int transferTimeoutMs();
void setTransferTimeoutMs(int ms);

// The longest any request may take from start to end, however steadily its reply trickles in:
// 3 minutes; tests shorten it.
int requestTimeLimitMs();
void setRequestTimeLimitMs(int ms);

// Replies larger than this (64 MiB) are not read to the end and count as malformed.
qint64 maxReplyBytes();
void setMaxReplyBytes(qint64 bytes);

} // namespace ServiceConfig
