// tavrin-standin: runs the stand-in service until it is stopped with SIGINT or SIGTERM; or, with
// --control-port, the control endpoint through which other processes create and drive services.

#include "controlserver.h"
#include "standinservice.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>

#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// End 0 is watched by the event loop and end 1 is written by the signal handler, which can reach
// it only through a global.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    // write() may be called from a signal handler, whereas QCoreApplication::quit() may not. The
    // result is dropped because a handler has no way to act on a failure.
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// Signals only write a byte; the event loop reads it and quits, so shutdown runs normally.
bool quitOnSignals(QCoreApplication &app)
{
    // The pair must exist before the handlers are installed, or an early signal would write to
    // descriptor -1.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return false;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by a signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    return sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGTERM, &action, nullptr) == 0;
}

void fail(const QString &message)
{
    std::fprintf(stderr, "tavrin-standin: %s\n", qPrintable(message));
}

// One line per request, for a script that drives a client: what was asked, and who asked. The
// fields that identify or authenticate a user (name, password, captcha, token) are never printed.
void logRequest(const StandinRequest &request)
{
    QString line = QString::fromLatin1(request.method) + u' ' + request.path;
    // Only names listed here are printed, so a new form field stays out of the log until it is
    // added; absent ones are skipped.
    for (const QString &name : {u"logintype"_s, u"system"_s, u"version"_s}) {
        if (request.hasField(name))
            line += u' ' + name + u'=' + request.field(name);
    }
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

int serveControl(QCoreApplication &app, quint16 port)
{
    ControlServer server;
    QString error;
    if (!server.start(port, &error)) {
        fail(error);
        return 1;
    }
    // The port is read back from the server because a requested 0 means the system picked one. The
    // flush matters when stdout is a pipe: it is then fully buffered, and a waiting script would
    // not see the line.
    std::printf("control 127.0.0.1:%u\n", unsigned(server.serverPort()));
    std::fflush(stdout);
    return app.exec();
}

} // namespace

// Exit code 2 means unusable options and 1 a failure while starting; otherwise the event loop's
// own result is returned.
int main(int argc, char *argv[])
{
    // The stand-in shows no window; it needs the GUI library only to draw captchas.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The constructor reads QT_QPA_PLATFORM, so the variable has to be set before this point.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"tavrin-standin"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Stand-in of the mileage web service for tests and demos, over HTTPS on 127.0.0.1.\n"
        "Serves SAMPLE DATA: real station names with approximate codes and kilometres, not a "
        "reference.\n"
        "Prints the base URL, the demo user name and the demo password, one per line.\n"
        "With --control-port it serves no service of its own: it listens for control\n"
        "connections on 127.0.0.1 (plain TCP, one JSON object per line), each of which gets a\n"
        "fresh service that lasts as long as the connection. Its first line of output is then\n"
        "\"control 127.0.0.1:PORT\", the address to give test suites in TAVRIN_STANDIN_CONTROL."_s);
    parser.addHelpOption();
    const QCommandLineOption portOption(u"port"_s, u"Port to listen on; 0 picks a free one."_s,
                                        u"N"_s, u"0"_s);
    const QCommandLineOption caOption(
        u"ca-out"_s, u"Write the certificate clients must trust (PEM) to FILE."_s, u"FILE"_s);
    const QCommandLineOption captchaOption(
        u"fixed-captcha"_s, u"Every captcha shows TEXT and any captcha token accepts it."_s,
        u"TEXT"_s);
    const QCommandLineOption logOption(
        u"log-requests"_s,
        u"Print each request on stderr: its method and path, and the form fields that describe "
        "the client (logintype, system, version); no other field, cookie or header."_s);
    const QCommandLineOption closeOption(
        u"close-after-reply"_s,
        u"Close the connection after every reply (\"Connection: close\"), so that each request "
        "needs a new connection and a new TLS handshake."_s);
    const QCommandLineOption plainOption(
        u"plain-http"_s,
        u"Serve plain HTTP on 127.0.0.1, for a TLS server of another make put in front of it; "
        "the first line printed is then an http address."_s);
    const QCommandLineOption controlOption(
        u"control-port"_s, u"Serve the control endpoint on port N (0 picks a free one)."_s, u"N"_s);
    parser.addOptions(
        {portOption, caOption, captchaOption, logOption, closeOption, plainOption, controlOption});
    // For --help or an unknown option this call ends the process itself, so the code below sees
    // only known options.
    parser.process(app);

    const bool control = parser.isSet(controlOption);
    const QCommandLineOption &portSource = control ? controlOption : portOption;
    bool portOk = false;
    const uint port = parser.value(portSource).toUInt(&portOk);
    // The range check protects the later cast to quint16: 70000 parses as a number but would be
    // cut to port 4464. Text such as "abc" or "-1" already fails in toUInt.
    if (!portOk || port > 65535) {
        fail(u"--"_s + portSource.names().constFirst() + u" takes a number from 0 to 65535"_s);
        return 2;
    }
    // isSet() is false for a default value, so --port conflicts only when it was really given,
    // even though it defaults to 0.
    if (control
        && (parser.isSet(portOption) || parser.isSet(caOption) || parser.isSet(captchaOption)
            || parser.isSet(logOption) || parser.isSet(closeOption) || parser.isSet(plainOption))) {
        fail(u"--control-port runs no service of its own: its clients set each one up"_s);
        return 2;
    }
    // Handlers go in before either mode starts. A signal that arrives before exec() leaves its
    // byte waiting in the socket pair, and the event loop quits as soon as it runs.
    if (!quitOnSignals(app)) {
        fail(u"cannot install the signal handlers"_s);
        return 1;
    }
    if (control)
        return serveControl(app, quint16(port));

    // Declared after app, so it is destroyed first, while the application object still exists.
    StandinService service;
    if (parser.isSet(logOption))
        QObject::connect(&service, &StandinService::requestReceived, &service, logRequest);
    if (parser.isSet(captchaOption))
        service.setFixedCaptcha(parser.value(captchaOption));
    // These switches are set before start(), so the first request already meets them.
    service.setCloseAfterReply(parser.isSet(closeOption));
    service.setPlainHttp(parser.isSet(plainOption));
    QString error;
    if (!service.start(quint16(port), &error)) {
        fail(error);
        return 1;
    }
    // The file is written before anything is printed, so a script that has read the base URL finds
    // it in place.
    if (parser.isSet(caOption) && !service.writeCaPem(parser.value(caOption), &error)) {
        fail(u"cannot write "_s + parser.value(caOption) + u": "_s + error);
        return 1;
    }

    // Scripts read these lines by position, so their order must not change. They appear only after
    // a successful start and so also tell the reader that the service is up.
    std::printf("%s\n%s\n%s\n", qPrintable(service.baseUrl().toString()),
                qPrintable(StandinService::demoUserName()),
                qPrintable(StandinService::demoPassword()));
    std::fflush(stdout);
    return app.exec();
}
