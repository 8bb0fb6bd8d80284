#pragma once

class QNetworkAccessManager;
class QSslConfiguration;

// The one network access manager of the application, configured once.
namespace NetworkAccess {

QNetworkAccessManager *manager();
// TLS settings of every request: the system's roots plus the certificates of --ca-certificates.
QSslConfiguration sslConfiguration();
// Ends every transfer and releases the manager while the application object is still whole.
void release();

} // namespace NetworkAccess
