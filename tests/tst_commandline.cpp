// The client's command line, run as a user runs it: the real executable in a process of its own.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestCommandLine : public QObject
{
    Q_OBJECT

private:
    // Runs the client with a settings folder of its own; it quits by itself once its window
    // has been shown.
    struct Run
    {
        int exitCode = -1;
        QString errors;
        bool windowShown = false;
        bool settingsMade = false;
    };
    static Run runClient(const QStringList &arguments)
    {
        QTemporaryDir folder;
        QProcess client;
        client.start(QStringLiteral(TAVRIN_CLIENT_EXE),
                     arguments
                         + QStringList{u"--settings-dir"_s, folder.path(), u"--screenshot"_s,
                                       folder.filePath(u"window.png"_s)});
        Run run;
        if (!client.waitForFinished(60000) || client.exitStatus() != QProcess::NormalExit)
            return run;
        run.exitCode = client.exitCode();
        run.errors = QString::fromUtf8(client.readAllStandardError());
        run.windowShown = QFile::exists(folder.filePath(u"window.png"_s));
        run.settingsMade = QFile::exists(folder.filePath(u"tavrin.sqlite"_s));
        return run;
    }

private slots:
    // The service is HTTPS: a password must never leave in the clear because a shortcut or a
    // script names another kind of address.
    void serviceUrlOtherThanHttpsIsRefused_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("plain HTTP") << u"http://127.0.0.1:8080/"_s;
        QTest::newRow("plain HTTP in capitals") << u"HTTP://tavrin.example.com/"_s;
        QTest::newRow("another scheme") << u"ftp://tavrin.example.com/"_s;
        QTest::newRow("no scheme") << u"tavrin.example.com/api/"_s;
        QTest::newRow("empty") << QString();
        QTest::newRow("no host") << u"https:///api/"_s;
        QTest::newRow("user in the address") << u"https://me:secret@tavrin.example.com/"_s;
        QTest::newRow("query") << u"https://tavrin.example.com/?x=1"_s;
        QTest::newRow("fragment") << u"https://tavrin.example.com/#x"_s;
    }
    void serviceUrlOtherThanHttpsIsRefused()
    {
        QFETCH(QString, url);
        const Run run = runClient({u"--service-url"_s, url});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.errors.contains(u"--service-url"_s) && run.errors.contains(u"https"_s),
                 qPrintable(run.errors));
        QVERIFY(!run.windowShown);
        QVERIFY(!run.settingsMade);
    }

    void httpsServiceUrlIsTaken_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("with a port and a path") << u"https://127.0.0.1:8443/api/"_s;
        QTest::newRow("scheme in capitals") << u"HTTPS://tavrin.example.com"_s;
    }
    void httpsServiceUrlIsTaken()
    {
        QFETCH(QString, url);
        const Run run = runClient({u"--service-url"_s, url});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QVERIFY(run.windowShown);
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
