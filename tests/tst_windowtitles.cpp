// Window titles as the window system receives them: on an X display with a window manager,
// read from the windows' properties by another program, not from windowTitle().
#include "account/loginwindow.h"
#include "mainwindow/mainwindow.h"
#include "standinfixture.h"
#include "testmain.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One text property of a window as xprop reads it; empty when the window does not have it.
QString windowProperty(WId window, const QString &name)
{
    QProcess xprop;
    xprop.start(u"xprop"_s, {u"-id"_s, QString::number(window), u"-notype"_s, name});
    if (!xprop.waitForFinished(10000) || xprop.exitCode() != 0)
        return QString();
    static const QRegularExpression value(u"^[^=]*= \"(.*)\"\\s*$"_s);
    const QRegularExpressionMatch m = value.match(QString::fromUtf8(xprop.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

class TestWindowTitles : public QObject
{
    Q_OBJECT

private:
    StandinFixture m_standin;

    // The title the window manager shows: it publishes it once it manages the window.
    static QString titleBarText(QWidget *window)
    {
        QString shown;
        const bool published = QTest::qWaitFor([&] {
            shown = windowProperty(window->winId(), u"_NET_WM_VISIBLE_NAME"_s);
            return !shown.isEmpty();
        });
        return published ? shown : QString();
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("needs an X display with a window manager (tests/support/with-window-manager)");
        QVERIFY(m_standin.start());
        LoginWindow::registerReplyHandlers();
        m_standin.newSettings();
        m_standin.service.setFixedCaptcha(u"1234"_s);
    }

    void titlesAreExact_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("title");
        QTest::newRow("main window") << u"main"_s << u"Quorvel - Tavrin"_s;
        QTest::newRow("login window") << u"login"_s << u"登录"_s;
    }
    void titlesAreExact()
    {
        QFETCH(QString, window);
        QFETCH(QString, title);
        QWidget *w = window == u"main" ? static_cast<QWidget *>(MainWindow::instance())
                                       : LoginWindow::instance();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(windowProperty(w->winId(), u"_NET_WM_NAME"_s), title);
        QCOMPARE(titleBarText(w), title);
    }

    void cleanupTestCase()
    {
        // Let the captcha reply reach the login window before the windows go.
        QVERIFY(QTest::qWaitFor(
            [] { return App::instance()->findChildren<MyHTTPSocket *>().isEmpty(); }));
        if (LoginWindow *login = LoginWindow::existing())
            login->close();
        delete MainWindow::existing();
    }
};

TAVRIN_TEST_MAIN(TestWindowTitles)
#include "tst_windowtitles.moc"
