// What a request to the service costs the client.
//
// Round trip: one search posted through App::httpPost to the in-process stand-in (its
// certificate trusted as an extra CA, as the demo and the end-to-end tests run), against a bare
// QNetworkAccessManager posting the same request with the same trust. Printed as a ratio.
//
// Burst: 200 searches started at once, as when Return is held in the search field. The
// stand-in answers from a process of its own so that the memory figures are the client's
// alone: resident memory when idle, its peak above idle while the requests are in flight and
// after they are all answered (also once the allocator has given back what it keeps free); and
// the burst's time against the same burst from a bare QNetworkAccessManager.
//
// Closing connections: three batches of searches against a stand-in that closes the connection
// after every reply, as many servers do and as a connection does once its keep-alive runs out.
// Every request then makes a TLS connection of its own. Resident memory after each batch, and
// the third against the first: what the client keeps per connection shows as growth.
//
// Each result is printed on stdout as "name value", one per line; the benchmark table goes to
// stderr.
#include "app/app.h"
#include "app/startup.h"
#include "foundation/extensions.h"
#include "service/cookiejar.h"
#include "service/formbody.h"
#include "service/loginreply.h"
#include "service/myhttpsocket.h"
#include "service/replydispatch.h"
#include "service/replyenvelope.h"
#include "service/serviceconfig.h"
#include "standinservice.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTimer>

#include "besttimereporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <string>

#include <malloc.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const auto kSearchAction = u"benchsearch"_s;
const auto kLoginAction = u"benchlogin"_s;
const auto kCaptcha = u"1234"_s;
constexpr int kBurst = 200;
constexpr int kClosingBatch = 500;
constexpr int kClosingBatches = 3;

// --- the stand-in in a process of its own --------------------------------------------------

struct StandinProcess
{
    pid_t pid = -1;
    QString baseUrl;
    QList<QSslCertificate> certificates;
};

// Forks before any Qt object exists; the child runs the stand-in until the parent ends.
StandinProcess forkStandin(bool closeAfterReply = false)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        int argc = 1;
        char name[] = "bench-standin";
        char *argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        StandinService service;
        service.setFixedCaptcha(kCaptcha);
        service.setCloseAfterReply(closeAfterReply);
        QByteArray announce = "-\n";
        if (service.start())
            announce = service.baseUrl().toString().toUtf8() + '\n';
        for (const QSslCertificate &c : service.caCertificates())
            announce += c.toPem();
        announce += "END\n";
        for (qsizetype done = 0; done < announce.size();) {
            const ssize_t n
                = ::write(fds[1], announce.constData() + done, size_t(announce.size() - done));
            if (n <= 0)
                ::_exit(1);
            done += n;
        }
        ::close(fds[1]);
        ::_exit(app.exec());
    }
    ::close(fds[1]);
    StandinProcess child;
    child.pid = pid;
    QByteArray text;
    char buffer[4096];
    while (!text.endsWith("END\n")) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, n);
    }
    ::close(fds[0]);
    const qsizetype eol = text.indexOf('\n');
    if (pid < 0 || eol <= 1 || !text.endsWith("END\n"))
        return child;
    child.baseUrl = QString::fromUtf8(text.left(eol));
    child.certificates = QSslCertificate::fromData(text.mid(eol + 1));
    return child;
}

void stopStandin(const StandinProcess &child)
{
    if (child.pid > 0) {
        ::kill(child.pid, SIGKILL);
        ::waitpid(child.pid, nullptr, 0);
    }
}

// --- memory of this process ----------------------------------------------------------------

qint64 statusKb(const char *field)
{
    QFile file(u"/proc/self/status"_s);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Starts a new peak: the kernel's high-water mark falls back to the present size.
bool resetPeakRss()
{
    QFile file(u"/proc/self/clear_refs"_s);
    return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}

// --- requests ------------------------------------------------------------------------------

// Runs the event loop, sleeping while there is nothing to do, until done() holds.
bool spinUntil(const std::function<bool()> &done, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    QTimer wake; // looks at the clock now and then when no reply comes
    wake.start(500);
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Lets finished requests release what they hold.
void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QString searchUrl()
{
    return ServiceConfig::baseUrl() + u"searchrouterequest.php"_s;
}

QByteArray searchBody()
{
    return FormBody()
        .add(u"routename"_s, QString())
        .add(u"stationname"_s, u"鞍山"_s)
        .add(u"datatype"_s, QDate::currentDate().toString(Qt::ISODate))
        .toByteArray();
}

// Signs the demo account in to the stand-in the service configuration points at.
bool signIn()
{
    App *app = App::instance();
    bool done = false;
    ReplyDispatch::registerHandler(kLoginAction, [&](const QByteArray &body, const MyHTTPSocket &) {
        done = true;
        const LoginReply reply = decodeLoginReply(body);
        if (reply.kind != ReplyKind::Accepted)
            return;
        app->setSetting(u"uid"_s, QString::number(reply.detail.uid));
        app->setSetting(u"token"_s, reply.detail.token);
    });
    const QByteArray body = FormBody()
                                .add(u"username"_s, StandinService::demoUserName())
                                .add(u"password"_s, StandinService::demoPassword())
                                .add(u"captcha"_s, kCaptcha)
                                .add(u"logintype"_s, u"Desktop"_s)
                                .add(u"system"_s, u"Linux"_s)
                                .add(u"version"_s, App::getAppVersion())
                                .add(u"guid"_s, app->getSetting(u"guid"_s))
                                .add(u"randt"_s, u"benchtoken0000000000"_s)
                                .toByteArray();
    app->httpPost(ServiceConfig::baseUrl() + u"loginto.php"_s, kLoginAction, nullptr, body,
                  QString());
    const bool answered = spinUntil([&] { return done; });
    ReplyDispatch::unregisterHandler(kLoginAction);
    return answered && app->getUID() != u"0";
}

// Counts the search replies the client hands to their handler, and the ones it accepted.
struct SearchReplies
{
    int handled = 0;
    int accepted = 0;

    SearchReplies()
    {
        ReplyDispatch::registerHandler(
            kSearchAction, [this](const QByteArray &body, const MyHTTPSocket &) {
                ++handled;
                const auto e = ReplyEnvelope::decode(body);
                if (e && e->accepted() && !e->data.value(QLatin1String("data")).toArray().isEmpty())
                    ++accepted;
            });
    }
    ~SearchReplies() { ReplyDispatch::unregisterHandler(kSearchAction); }
};

void postSearch()
{
    App::instance()->httpPost(searchUrl(), kSearchAction, nullptr, searchBody(), QString());
}

// The same request without the client: one manager, the same headers, body and trust.
class BareClient
{
public:
    BareClient()
    {
        m_ssl = QSslConfiguration::defaultConfiguration();
        m_ssl.setCaCertificates(QSslConfiguration::systemCaCertificates()
                                + ServiceConfig::extraCaCertificates());
        m_manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }

    // Posts a search; onDone gets whether the reply was an accepted search.
    void post(const std::function<void(bool)> &onDone)
    {
        QNetworkRequest request{QUrl(searchUrl())};
        request.setRawHeader("Cookie", m_cookie);
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        request.setTransferTimeout(ServiceConfig::transferTimeoutMs());
        request.setSslConfiguration(m_ssl);
        QNetworkReply *reply = m_manager.post(request, searchBody());
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, onDone] {
            const auto e = ReplyEnvelope::decode(reply->readAll());
            onDone(e && e->accepted());
            reply->deleteLater();
        });
    }

    // The cookies the client holds, sent as the client sends them.
    void takeCookies(const QByteArray &header) { m_cookie = header; }

private:
    QNetworkAccessManager m_manager;
    QSslConfiguration m_ssl;
    QByteArray m_cookie;
};

QByteArray cookieHeader()
{
    return CookieJar::headerValue(CookieJar::parse(App::instance()->getSetting(u"Cookie"_s)));
}

void fail(const char *what)
{
    std::fprintf(stderr, "bench_network: %s\n", what);
    std::exit(1);
}

// --- the burst -----------------------------------------------------------------------------

void printFigure(const char *name, double value)
{
    std::printf("%s %.2f\n", name, value);
    std::fflush(stdout);
}

// Points the client at a stand-in process and signs in there.
void signInTo(const StandinProcess &standin)
{
    ServiceConfig::setBuiltInBaseUrl(standin.baseUrl);
    ServiceConfig::setBaseUrl(standin.baseUrl);
    ServiceConfig::setCaCertificates(standin.certificates);
    if (!signIn())
        fail("cannot sign in to the stand-in");
}

void runBurst(const StandinProcess &standin)
{
    signInTo(standin);

    SearchReplies replies;
    // A client that has searched before: its connections to the service are open.
    for (int i = 0; i < 6; ++i)
        postSearch();
    if (!spinUntil([&] { return replies.handled == 6; }))
        fail("the first searches were not answered");
    settle(300);

    replies.handled = replies.accepted = 0;
    // What the allocator holds free goes back to the system first, so that the figures above
    // idle are not flattered by memory freed earlier and used again.
    malloc_trim(0);
    const qint64 idle = statusKb("VmRSS");
    qint64 peak = idle;
    const bool kernelPeak = resetPeakRss();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kBurst; ++i)
        postSearch();
    // Without the kernel's own peak, the highest of the sizes seen between replies.
    if (!spinUntil([&] {
            if (!kernelPeak)
                peak = std::max(peak, statusKb("VmRSS"));
            return replies.handled >= kBurst;
        }))
        fail("the burst was not answered");
    const qint64 burstNs = timer.nsecsElapsed();
    if (kernelPeak)
        peak = std::max(peak, statusKb("VmHWM"));
    if (replies.accepted != kBurst)
        fail("a search of the burst was not answered with lines");
    settle(500);
    const qint64 after = statusKb("VmRSS");
    // What the client still holds: the allocator keeps freed memory for reuse rather than give
    // it back, which the figure above counts too.
    malloc_trim(0);
    const qint64 afterTrimmed = statusKb("VmRSS");

    // The same burst from a bare manager, for its time.
    BareClient bare;
    bare.takeCookies(cookieHeader());
    int bareDone = 0;
    int bareAccepted = 0;
    for (int i = 0; i < 6; ++i) // opens its connections as the client had
        bare.post([&](bool) { ++bareDone; });
    if (!spinUntil([&] { return bareDone == 6; }))
        fail("the bare client was not answered");
    bareDone = 0;
    timer.restart();
    for (int i = 0; i < kBurst; ++i) {
        bare.post([&](bool ok) {
            ++bareDone;
            bareAccepted += ok;
        });
    }
    if (!spinUntil([&] { return bareDone >= kBurst; }) || bareAccepted != kBurst)
        fail("the bare burst was not answered");
    const qint64 bareNs = timer.nsecsElapsed();

    printFigure("burst_200_searches_idle_rss_kb", double(idle));
    printFigure("burst_200_searches_peak_above_idle_kb", double(peak - idle));
    printFigure("burst_200_searches_peak_above_idle_per_request_kb", double(peak - idle) / kBurst);
    printFigure("burst_200_searches_after_rss_kb", double(after));
    printFigure("burst_200_searches_after_vs_idle_ratio", double(after) / double(idle));
    printFigure("burst_200_searches_after_trimmed_vs_idle_ratio",
                double(afterTrimmed) / double(idle));
    printFigure("burst_200_searches_time_ratio", double(burstNs) / double(bareNs));
}

// --- closing connections --------------------------------------------------------------------

void runClosingConnections(const StandinProcess &standin)
{
    signInTo(standin);

    SearchReplies replies;
    QList<qint64> rss;
    for (int batch = 0; batch < kClosingBatches; ++batch) {
        replies.handled = replies.accepted = 0;
        for (int i = 0; i < kClosingBatch; ++i)
            postSearch();
        if (!spinUntil([&] { return replies.handled >= kClosingBatch; }, 180000))
            fail("a batch against the closing stand-in was not answered");
        if (replies.accepted != kClosingBatch)
            fail("a search against the closing stand-in was not answered with lines");
        settle(500);
        malloc_trim(0); // what the client holds, not what the allocator keeps for reuse
        rss.append(statusKb("VmRSS"));
    }
    for (int batch = 0; batch < kClosingBatches; ++batch) {
        const std::string name
            = "closing_connections_rss_after_batch_" + std::to_string(batch + 1) + "_kb";
        printFigure(name.c_str(), double(rss[batch]));
    }
    printFigure("closing_connections_rss_third_vs_first_ratio",
                double(rss.last()) / double(rss.first()));
}

// --- the round trip ------------------------------------------------------------------------

void BM_HttpPostRoundTrip(benchmark::State &state)
{
    SearchReplies replies;
    for (auto _ : state) {
        const int before = replies.handled;
        postSearch();
        if (!spinUntil([&] { return replies.handled > before; })) {
            state.SkipWithError("no reply");
            break;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (replies.accepted != replies.handled)
        state.SkipWithError("a search was not answered with lines");
}

void BM_HttpPostRoundTripBaseline(benchmark::State &state)
{
    BareClient bare;
    bare.takeCookies(cookieHeader());
    int done = 0;
    int accepted = 0;
    for (auto _ : state) {
        const int before = done;
        bare.post([&](bool ok) {
            ++done;
            accepted += ok;
        });
        if (!spinUntil([&] { return done > before; })) {
            state.SkipWithError("no reply");
            break;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (accepted != done)
        state.SkipWithError("a search was not answered with lines");
}

} // namespace

int main(int argc, char **argv)
{
    const StandinProcess standin = forkStandin();
    const StandinProcess closing = forkStandin(true);
    for (const StandinProcess *child : {&standin, &closing}) {
        if (child->baseUrl.isEmpty() || child->certificates.isEmpty())
            fail("a stand-in process did not start");
    }

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1; // the benchmark options are not Qt's
    App app(qtArgc, argv);
    // The request layer keeps the session's cookies in the settings, as in the client.
    Startup::connectLayers();
    Extensions::setMessagePresenter([](const MessageBoxContent &c) {
        std::fprintf(stderr, "bench_network: message box: %s / %s\n", qPrintable(c.message),
                     qPrintable(c.explanation));
    });
    QTemporaryDir settings;
    app.setDocumentsFolder(settings.path());
    app.Event_Open();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // First, while the process holds nothing but the client.
    runBurst(standin);
    stopStandin(standin);
    runClosingConnections(closing);
    stopStandin(closing);

    StandinService service;
    service.setFixedCaptcha(kCaptcha);
    QString error;
    if (!service.start(0, &error))
        fail(qPrintable(error));
    ServiceConfig::setBuiltInBaseUrl(service.baseUrl().toString());
    ServiceConfig::setBaseUrl(service.baseUrl().toString());
    ServiceConfig::setCaCertificates(service.caCertificates());
    if (!signIn())
        fail("cannot sign in to the in-process stand-in");

    // The two take turns, so that a slow spell of the machine falls on both alike; the best
    // turn of each counts.
    for (int turn = 0; turn < 8; ++turn) {
        for (const auto &[name, function] :
             {std::pair("http_post_round_trip", &BM_HttpPostRoundTrip),
              std::pair("http_post_round_trip_baseline", &BM_HttpPostRoundTripBaseline)}) {
            benchmark::RegisterBenchmark(name, function)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime()
                ->MinTime(0.25);
        }
    }
    BestTimeReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    reporter.printRatio("http_post_round_trip_ratio", "http_post_round_trip",
                        "http_post_round_trip_baseline");
    return 0;
}
