// Start-up of the client: everything else lives in the tavrin_core library.
#include "app/app.h"
#include "app/startup.h"
#include "mainwindow/mainwindow.h"
#include "service/serviceconfig.h"

#include <QCommandLineParser>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Qt 6 scales for high DPI on its own; fractional factors are kept as the system gives them.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    App app(argc, argv);

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Quorvel Tavrin"));
    options.addHelpOption();
    options.addVersionOption();
    const QCommandLineOption serviceUrl(QStringLiteral("service-url"),
                                        QStringLiteral("Base address of the web service."),
                                        QStringLiteral("URL"));
    const QCommandLineOption caFile(
        QStringLiteral("ca-certificates"),
        QStringLiteral("PEM file of certificates to trust in addition to the system's."),
        QStringLiteral("FILE"));
    const QCommandLineOption documents(
        QStringLiteral("settings-dir"),
        QStringLiteral("Folder of the settings file instead of the Documents folder."),
        QStringLiteral("DIR"));
    options.addOptions({serviceUrl, caFile, documents});
    options.process(app);

    if (options.isSet(serviceUrl))
        ServiceConfig::setBaseUrl(options.value(serviceUrl));
    if (options.isSet(caFile)) {
        QString error;
        if (!ServiceConfig::addCaCertificatesFile(options.value(caFile), &error)) {
            std::fprintf(stderr, "tavrin: cannot use --ca-certificates: %s\n",
                         qPrintable(error));
            return 2;
        }
    }
    if (options.isSet(documents))
        app.setDocumentsFolder(options.value(documents));

    Startup::registerSubsystems();
    app.Event_Open();
    MainWindow::instance();
    return app.exec();
}
