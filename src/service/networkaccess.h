#pragma once

class QNetworkAccessManager;
class QSslConfiguration;

// The one network access manager of the application, configured once.
namespace NetworkAccess {

QNetworkAccessManager *manager();
// TLS settings of every request: the system's roots plus the certificates of --ca-certificates.
// Built on first use and again only after the extra certificates change: reading the system's
// roots parses every one of them from disk, far too slow and too large to do per request. Every
// request shares the one copy.
QSslConfiguration sslConfiguration();
// How many times the TLS settings have been built, for tests.
int sslConfigurationBuilds();
// Ends every transfer and releases the manager while the application object is still whole.
void release();

} // namespace NetworkAccess
