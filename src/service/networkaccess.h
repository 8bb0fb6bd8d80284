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
// Called when no request is in flight. Every TLS connection the manager opens to a host leaves
// its sessions in the TLS context that all connections to that host share, for as long as the
// manager keeps that host's connections; against a service that closes the connection after
// every reply, that is a session or two per request, without end. Once kConnectionsPerContext
// connections have been opened since the last time, the idle manager drops its connections and
// their context: later connections resume the sessions of the new context, and what the old one
// held is freed.
void idle();
inline constexpr int kConnectionsPerContext = 64;
// How many times the manager's connections have been dropped, for tests.
int connectionDrops();
// Ends every transfer and releases the manager while the application object is still whole.
void release();

} // namespace NetworkAccess
