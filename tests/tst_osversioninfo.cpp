/*
 * Checks that the shared OS version object is built once, agrees with a direct system query and
 * formats its numbers as "Windows major.minor (build)". Qt Test runs the private slots in
 * declaration order, and a slot ending in _data fills the rows that the slot of the same name then
 * fetches one at a time. The shared object is compared with queryOsVersion, while fixed numbers go
 * through separately built objects, so those results do not depend on the machine. Outside
 * Windows, kernel release texts are also passed through parseReleaseText.
 */
#include "foundation/osversion_query.h"
#include "foundation/osversioninfo.h"

#include <QRegularExpression>
#include <QTest>

#include <array>
#include <limits>
#include <string>
#include <thread>

using namespace Qt::StringLiterals;

class TestOSVersionInfo : public QObject
{
    Q_OBJECT

private slots:
    // Must stay first: it is the first use of the shared instance in this process.
    void sharedInstanceIsCreatedOnceUnderConcurrentFirstUse();
    void sharedValuesComeFromTheSystemAndStayTheSame();
    void versionStringOfRawVersions_data();
    void versionStringOfRawVersions();
#ifndef Q_OS_WIN
    void kernelReleaseText_data();
    void kernelReleaseText();
#endif
};

void TestOSVersionInfo::sharedInstanceIsCreatedOnceUnderConcurrentFirstUse()
{
    // Starts as null pointers, so a thread that stored nothing would fail the comparison below.
    // Each thread writes its own element, which is why no lock is needed.
    std::array<const OSVersionInfo *, 8> seen{};
    std::array<std::thread, seen.size()> threads;
    for (std::size_t i = 0; i < threads.size(); ++i)
        threads[i] = std::thread([&seen, i] { seen[i] = &OSVersionInfo::sharedInstance(); });
    // Joining makes the stored pointers visible to this thread. A std::thread destroyed while
    // still joinable would end the process.
    for (auto &thread : threads)
        thread.join();

    for (const OSVersionInfo *instance : seen)
        QCOMPARE(instance, &OSVersionInfo::sharedInstance());
}

void TestOSVersionInfo::sharedValuesComeFromTheSystemAndStayTheSame()
{
    RawOsVersion raw;
    std::string error;
    // QVERIFY leaves the function on failure, so raw is not read after a failed query.
    QVERIFY(queryOsVersion(&raw, &error));
    const QString expected = u"Windows %1.%2 (%3)"_s.arg(raw.major).arg(raw.minor).arg(raw.build);

    const QString text = OSVersionInfo::VersionString();
    QCOMPARE(text, expected);
    QVERIFY2(QRegularExpression(u"^Windows \\d+\\.\\d+ \\(\\d+\\)$"_s).match(text).hasMatch(),
             qPrintable(text));
    QCOMPARE(OSVersionInfo::MajorVersion(), qint64(raw.major));
    QCOMPARE(OSVersionInfo::MinorVersion(), qint64(raw.minor));
    QCOMPARE(OSVersionInfo::BuildVersion(), QString::number(raw.build));

    const OSVersionInfo &shared = OSVersionInfo::sharedInstance();
    QCOMPARE(shared.pMajorVersion(), OSVersionInfo::MajorVersion());
    QCOMPARE(shared.pMinorVersion(), OSVersionInfo::MinorVersion());
    QCOMPARE(shared.pBuildPhase(), OSVersionInfo::BuildVersion());

    // Repeated calls must give the same address and the same text.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(&OSVersionInfo::sharedInstance(), &shared);
        QCOMPARE(OSVersionInfo::VersionString(), text);
    }
}

void TestOSVersionInfo::versionStringOfRawVersions_data()
{
    QTest::addColumn<quint32>("major");
    QTest::addColumn<quint32>("minor");
    QTest::addColumn<quint32>("build");
    QTest::addColumn<QString>("text");

    // 4294967295 does not fit a signed 32-bit integer, where it would turn into -1, so this row
    // catches a narrowing conversion.
    constexpr quint32 max = std::numeric_limits<quint32>::max();
    QTest::newRow("Windows 7 SP1") << 6u << 1u << 7601u << u"Windows 6.1 (7601)"_s;
    QTest::newRow("Windows 8.1") << 6u << 3u << 9600u << u"Windows 6.3 (9600)"_s;
    QTest::newRow("Windows 11") << 10u << 0u << 22631u << u"Windows 10.0 (22631)"_s;
    // Zeros are formatted like other numbers; there is no special text for them.
    QTest::newRow("query failed") << 0u << 0u << 0u << u"Windows 0.0 (0)"_s;
    // Unsigned 32-bit values: no sign, no digit grouping.
    QTest::newRow("largest numbers")
        << max << max << max << u"Windows 4294967295.4294967295 (4294967295)"_s;
}

void TestOSVersionInfo::versionStringOfRawVersions()
{
    QFETCH(quint32, major);
    QFETCH(quint32, minor);
    QFETCH(quint32, build);
    QFETCH(QString, text);

    const OSVersionInfo info(RawOsVersion{major, minor, build});
    QCOMPARE(info.versionString(), text);
    QCOMPARE(info.pMajorVersion(), qint64(major));
    QCOMPARE(info.pMinorVersion(), qint64(minor));
    QCOMPARE(info.pBuildPhase(), QString::number(build));
}

#ifndef Q_OS_WIN
void TestOSVersionInfo::kernelReleaseText_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<quint32>("major");
    QTest::addColumn<quint32>("minor");
    QTest::addColumn<quint32>("build");

    // The build is the third dotted number, here 0, and not the 18 after the dash.
    QTest::newRow("Debian") << u"6.1.0-18-amd64"_s << 6u << 1u << 0u;
    QTest::newRow("four numbers") << u"5.15.133.1-microsoft-standard-WSL2"_s << 5u << 15u << 133u;
    QTest::newRow("two numbers") << u"6.8"_s << 6u << 8u << 0u;
    // With no third number the build is 0; the 3 in "rc3" is not picked up.
    QTest::newRow("suffix after minor") << u"4.19-rc3"_s << 4u << 19u << 0u;
    QTest::newRow("empty") << QString() << 0u << 0u << 0u;
    QTest::newRow("no number") << u"unknown"_s << 0u << 0u << 0u;
    // 99999999999 exceeds 4294967295, so that number becomes 0, while 2 and 3 are still read.
    QTest::newRow("too large for 32 bits") << u"99999999999.2.3"_s << 0u << 2u << 3u;
}

void TestOSVersionInfo::kernelReleaseText()
{
    QFETCH(QString, release);
    QFETCH(quint32, major);
    QFETCH(quint32, minor);
    QFETCH(quint32, build);

    const QByteArray bytes = release.toLatin1();
    // The view does not own its characters, so bytes has to outlive the call.
    const RawOsVersion parsed = parseReleaseText(std::string_view(bytes.constData(), bytes.size()));
    QCOMPARE(parsed.major, major);
    QCOMPARE(parsed.minor, minor);
    QCOMPARE(parsed.build, build);
}
#endif

QTEST_GUILESS_MAIN(TestOSVersionInfo)
#include "tst_osversioninfo.moc"
