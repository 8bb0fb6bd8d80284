// A plain Qt program, none of the client's code in it, that shows how Windows' TLS treats a CA
// given to Qt, so that a refused server can be told apart from a fault of the client's:
//
//   tls_probe CA.p12 HOST PORT CA.pem
//
// Prints two lines:
//   "pfx-import: ok" or "pfx-import: failed (error N)"
//       CA.p12 holds CA certificates and no private key, the form in which Qt's schannel backend
//       hands the CA certificates it was given to Windows (PFXImportCertStore); Windows takes it.
//   "handshake: encrypted" or "handshake: failed: <Qt's TLS errors>"
//       a TLS handshake with HOST:PORT through schannel, trusting the system's roots and the
//       certificates in CA.pem, exactly as the client's --ca-certificates does.
// Exits 0 once both lines are printed, 2 on bad arguments.

#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStringList>
#include <QTimer>

#include <cstdio>

// wincrypt.h needs the declarations of windows.h before it.
#include <windows.h>

#include <wincrypt.h>

namespace {

void printLine(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString pfxImport(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("pfx-import: cannot read %1").arg(path);
    QByteArray bytes = file.readAll();
    CRYPT_DATA_BLOB blob;
    blob.cbData = DWORD(bytes.size());
    blob.pbData = reinterpret_cast<BYTE *>(bytes.data());
    HCERTSTORE store = PFXImportCertStore(&blob, L"", 0);
    if (!store)
        return QStringLiteral("pfx-import: failed (error %1)").arg(GetLastError());
    CertCloseStore(store, 0);
    return QStringLiteral("pfx-import: ok");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: tls_probe CA.p12 HOST PORT CA.pem\n");
        return 2;
    }
    printLine(pfxImport(args.at(1)));

    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates(QSslConfiguration::systemCaCertificates()
                             + QSslCertificate::fromPath(args.at(4)));
    QSslSocket socket;
    socket.setSslConfiguration(config);
    QStringList errors;
    QObject::connect(&socket, &QSslSocket::sslErrors, [&](const QList<QSslError> &list) {
        for (const QSslError &error : list)
            errors << error.errorString();
    });
    QObject::connect(&socket, &QSslSocket::encrypted, [&] {
        printLine(QStringLiteral("handshake: encrypted"));
        app.exit(0);
    });
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, [&] {
        errors << socket.errorString();
        printLine(QStringLiteral("handshake: failed: ") + errors.join(QStringLiteral("; ")));
        app.exit(0);
    });
    QTimer::singleShot(60000, [&] {
        printLine(QStringLiteral("handshake: failed: no answer within 60 s"));
        app.exit(0);
    });
    socket.connectToHostEncrypted(args.at(2), quint16(args.at(3).toUInt()));
    return app.exec();
}
