// Start-up of the client: everything else lives in the libraries under src/, tavrin_app on top.
#include "app/app.h"
#include "app/startup.h"
#include "mainwindow/mainwindow.h"
#include "service/serviceconfig.h"

#include <QCommandLineParser>
#include <QTimer>

#include <cstdio>

namespace {

// Saves a picture of the main window, then quits; used to make the documentation's screenshot.
// The delay lets the start-up work queued behind the first show (menus, activation, focus)
// settle first. Exit status 1 when the file cannot be written.
void saveScreenshotAndQuit(const QString &file)
{
    QTimer::singleShot(500, qApp, [file] {
        const bool saved = MainWindow::instance()->grab().save(file);
        if (!saved)
            std::fprintf(stderr, "tavrin: cannot write %s\n", qPrintable(file));
        QCoreApplication::exit(saved ? 0 : 1);
    });
}

} // namespace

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
    QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                  QStringLiteral("Save a picture of the main window and quit."),
                                  QStringLiteral("FILE"));
    screenshot.setFlags(QCommandLineOption::HiddenFromHelp);
    options.addOptions({serviceUrl, caFile, documents, screenshot});
    options.process(app);

    // The service is HTTPS only: any other address would send the password in the clear.
    if (options.isSet(serviceUrl) && !ServiceConfig::setBaseUrl(options.value(serviceUrl))) {
        std::fprintf(stderr, "tavrin: --service-url needs an https:// address with a host, and "
                             "no user name, query or fragment\n");
        return 2;
    }
    if (options.isSet(caFile)) {
        QString error;
        if (!ServiceConfig::addCaCertificatesFile(options.value(caFile), &error)) {
            std::fprintf(stderr, "tavrin: cannot use --ca-certificates: %s\n", qPrintable(error));
            return 2;
        }
    }
    if (options.isSet(documents))
        app.setDocumentsFolder(options.value(documents));

    Startup::registerSubsystems();
    app.Event_Open();
    MainWindow::instance();
    if (options.isSet(screenshot))
        saveScreenshotAndQuit(options.value(screenshot));
    return app.exec();
}
