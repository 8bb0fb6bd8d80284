// The help menu's windows: the about box (picture, version, host, years) shown modally over the
// main window, and the contact window shown once and never blocking. With them, the two search
// shortcuts of the menu, end to end against the stand-in service.
#include "app/app.h"
#include "app/startup.h"
#include "clientdriver.h"
#include "controls/segmentedbutton.h"
#include "controls/tavrinimage.h"
#include "foundation/appidentity.h"
#include "foundation/clock.h"
#include "info/contactadminwindow.h"
#include "info/websitecreditwindow.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/searchroutelistdata.h"
#include "messagerecorder.h"
#include "service/myhttpsocket.h"
#include "standinfixture.h"
#include "testmain.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;

class TestInfoWindows : public QObject
{
    Q_OBJECT

private:
    App *app = App::instance();
    StandinFixture standin;
    QString m_builtInUrl;

    static MainWindow *activeMainWindow()
    {
        MainWindow *w = MainWindow::instance();
        w->show();
        QApplication::setActiveWindow(w);
        if (!QTest::qWaitForWindowActive(w))
            return nullptr;
        return w;
    }

    static WebsiteCreditWindow *openAbout()
    {
        if (!App::instance()->_HelpAbout_Action())
            return nullptr;
        WebsiteCreditWindow *about = WebsiteCreditWindow::existing();
        if (!about || !QTest::qWaitForWindowExposed(about))
            return nullptr;
        return about;
    }

    static ContactAdminWindow *openContact()
    {
        if (!App::instance()->_HelpContactAdmin_Action())
            return nullptr;
        ContactAdminWindow *contact = ContactAdminWindow::existing();
        if (!contact || !QTest::qWaitForWindowExposed(contact))
            return nullptr;
        return contact;
    }

    static QString labelText(QWidget *window, const QString &name)
    {
        const auto *label = window->findChild<QLabel *>(name);
        return label ? label->text() : u"(no label %1)"_s.arg(name);
    }

    // Closes the window (through its close box) and waits until it is gone.
    static bool closeAndWait(QWidget *window)
    {
        QPointer<QWidget> guard(window);
        if (guard)
            guard->close();
        return QTest::qWaitFor([&] { return guard.isNull(); });
    }

private slots:
    void initTestCase()
    {
        Startup::registerSubsystems();
        QVERIFY(standin.start());
        m_builtInUrl = ServiceConfig::baseUrl();
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void init()
    {
        standin.newSettings();
        QVERIFY(activeMainWindow());
    }

    void cleanup()
    {
        Clock::setToday(QDate());
        ServiceConfig::setBaseUrl(m_builtInUrl);
        QVERIFY(closeAndWait(WebsiteCreditWindow::existing()));
        QVERIFY(closeAndWait(ContactAdminWindow::existing()));
    }

    void aboutShowsTheYearsUpToToday_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("years");
        QTest::newRow("2015") << QDate(2015, 12, 31) << u"2016"_s;
        QTest::newRow("2016") << QDate(2016, 1, 1) << u"2016"_s;
        QTest::newRow("2017") << QDate(2017, 6, 30) << u"2016 - 2017"_s;
    }
    void aboutShowsTheYearsUpToToday()
    {
        QFETCH(QDate, today);
        QFETCH(QString, years);
        Clock::setToday(today);
        WebsiteCreditWindow *about = openAbout();
        QVERIFY(about);
        QCOMPARE(labelText(about, u"WebsiteCreditYear"_s), years);
        QCOMPARE(labelText(about, u"WebsiteCreditVersion"_s), u"版本号：1.1.0.6"_s);
        QCOMPARE(labelText(about, u"WebsiteCreditTitle"_s), u"Quorvel Tavrin"_s);

        // Each opening reads the clock afresh.
        QVERIFY(closeAndWait(about));
        Clock::setToday(QDate(2031, 1, 1));
        about = openAbout();
        QVERIFY(about);
        QCOMPARE(labelText(about, u"WebsiteCreditYear"_s), u"2016 - 2031"_s);
    }

    void aboutShowsTheServiceHost_data()
    {
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("host");
        QTest::newRow("built-in") << u"https://tavrin.example.com/"_s << u"tavrin.example.com"_s;
        QTest::newRow("with a port") << u"https://127.0.0.1:8443/"_s << u"127.0.0.1:8443"_s;
        QTest::newRow("with a path") << u"https://example.com/tavrin/"_s << u"example.com/tavrin"_s;
        QTest::newRow("long host") << u"https://mileage-data.service.tavrin.example.com/"_s
                                   << u"mileage-data.service.tavrin.example.com"_s;
        // A password in the address is never put on screen: such an address is not taken, and
        // the one in use before stays.
        QTest::newRow("with credentials")
            << u"https://user:secret@tavrin.example.com/"_s << u"tavrin.example.com"_s;
    }
    void aboutShowsTheServiceHost()
    {
        QFETCH(QString, baseUrl);
        QFETCH(QString, host);
        ServiceConfig::setBaseUrl(u"https://tavrin.example.com/"_s);
        ServiceConfig::setBaseUrl(baseUrl);
        WebsiteCreditWindow *about = openAbout();
        QVERIFY(about);
        auto *link = about->findChild<QLabel *>(u"WebsiteCreditLink"_s);
        QVERIFY(link);
        QCOMPARE(link->text(), host);
        QVERIFY(!link->text().contains(u"secret"));
        // Shown whole: the label is as wide as the text needs, about its designed centre.
        QVERIFY(link->fontMetrics().horizontalAdvance(host) <= link->width());
        QCOMPARE(link->geometry().center().x(), QRect(110, 213, 100, 20).center().x());
    }

    // Every control where it belongs, with its text and font, readable by assistive tools and
    // not selectable; the windows themselves are fixed-size floating tool windows.
    void windowsAreLaidOutAsDesigned_data()
    {
        QTest::addColumn<bool>("about");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fontSize"); // the designed size, in pixels; 0: the system font

        const auto row
            = [](bool about, const char *name, QRect geometry, const QString &text, int fontSize) {
                  QTest::newRow(name)
                      << about << QString::fromLatin1(name) << geometry << text << fontSize;
              };
        row(true, "WebsiteCreditTitle", {71, 132, 178, 37}, u"Quorvel Tavrin"_s, 20);
        row(true, "WebsiteCreditVersion", {110, 181, 100, 20}, u"版本号：1.1.0.6"_s, 0);
        row(true, "WebsiteCreditLink", {110, 213, 100, 20}, u"tavrin.example.com"_s, 0);
        row(true, "WebsiteCreditYear", {110, 245, 100, 20}, u"2016 - 2021"_s, 0);
        row(false, "ContactAdminTitle", {130, 20, 100, 50}, u"联系站长"_s, 20);
        row(false, "ContactAdminQQ", {0, 82, 360, 20},
            u"QQ/微信："_s + ContactAdminWindow::AdminContactQQ(), 0);
        row(false, "ContactAdminEmail", {0, 114, 360, 20},
            u"邮箱："_s + ContactAdminWindow::AdminContactEmail(), 0);
        row(false, "ContactAdminGroupTitle", {104, 146, 152, 44}, u"QQ交流群"_s, 20);
        row(false, "ContactAdminQQGroup", {0, 202, 360, 20},
            u"反馈群："_s + ContactAdminWindow::FeedbackGroupNumber(), 0);
        row(false, "ContactAdminPaidUserGroup", {0, 234, 360, 20},
            u"付费用户群："_s + ContactAdminWindow::PaidUserGroupNumber(), 0);
        row(false, "ContactAdminTitleWelcomePrompt", {0, 266, 360, 20}, u"欢迎多多交流！"_s, 0);
    }
    void windowsAreLaidOutAsDesigned()
    {
        QFETCH(bool, about);
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(int, fontSize);

        ServiceConfig::setBaseUrl(u"https://tavrin.example.com/"_s);
        Clock::setToday(QDate(2021, 2, 7));
        QWidget *window = about ? static_cast<QWidget *>(openAbout()) : openContact();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), about ? u"关于"_s : u"联系我们"_s);
        const QSize size = about ? QSize(320, 285) : QSize(360, 320);
        QCOMPARE(window->size(), size);
        QCOMPARE(window->minimumSize(), size);
        QCOMPARE(window->maximumSize(), size);
        QCOMPARE(window->windowType(), Qt::Tool);
        QVERIFY(window->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(window->windowFlags() & Qt::WindowMinMaxButtonsHint));

        auto *label = window->findChild<QLabel *>(name);
        QVERIFY(label);
        // The designed place while the text fits; a wider text (fonts differ between systems)
        // widens the label about the same centre, never past the window's edges.
        const QRect place = label->geometry();
        if (label->fontMetrics().horizontalAdvance(text) < geometry.width())
            QCOMPARE(place, geometry);
        QCOMPARE(place.center().x(), geometry.center().x());
        QCOMPARE(place.top(), geometry.top());
        QCOMPARE(place.height(), geometry.height());
        QVERIFY(QRect(QPoint(), size).contains(place));
        QCOMPARE(label->text(), text);
        QCOMPARE(label->accessibleName(), text);
        if (fontSize)
            QCOMPARE(label->font().pixelSize(), fontSize);
        else
            QCOMPARE(label->font().pointSizeF(), QApplication::font(label).pointSizeF());
        QCOMPARE(label->alignment(), Qt::AlignCenter);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->textInteractionFlags(), Qt::NoTextInteraction);
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    }

    // The picture fills its 100 × 100 canvas whatever its own size.
    void aboutIconShowsTheWholePictureScaled()
    {
        WebsiteCreditWindow *about = openAbout();
        QVERIFY(about);
        auto *icon = about->findChild<TavrinImage *>(u"WebsiteCreditIcon"_s);
        QVERIFY(icon);
        QCOMPARE(icon->geometry(), QRect(110, 20, 100, 100));
        QCOMPARE(icon->focusPolicy(), Qt::NoFocus);
        QVERIFY(!icon->accessibleName().isEmpty());

        const QPixmap &picture = AppIdentity::picture();
        QVERIFY(!picture.isNull());
        QVERIFY(picture.size() != QSize(100, 100)); // otherwise this shows nothing
        const QImage shown = icon->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage expected
            = picture.toImage()
                  .scaled(100, 100, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), expected.size());
        // Smooth scaling may round differently; a picture drawn at its own size, or only in
        // part, differs by far more than this.
        const auto close = [](QRgb a, QRgb b) {
            return qAbs(qRed(a) - qRed(b)) <= 24 && qAbs(qGreen(a) - qGreen(b)) <= 24
                   && qAbs(qBlue(a) - qBlue(b)) <= 24;
        };
        int differing = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                differing += close(shown.pixel(x, y), expected.pixel(x, y)) ? 0 : 1;
        QVERIFY2(differing < 100, qPrintable(u"%1 pixels differ"_s.arg(differing)));
    }

    // The about box blocks the main window and the tool windows it owns, not the application.
    // The command itself returns at once.
    void aboutIsModalToTheMainWindowOnly()
    {
        MainWindow *w = MainWindow::instance();
        QLineEdit *input = w->SearchRouteInput();
        input->clear();
        input->setFocus();
        ContactAdminWindow *contact = openContact();
        QVERIFY(contact);
        WebsiteCreditWindow *about = openAbout();
        QVERIFY(about);
        QCOMPARE(about->windowModality(), Qt::WindowModal);
        QCOMPARE(about->parentWidget(), w);

        QTest::keyClick(w->windowHandle(), Qt::Key_A);
        QCOMPARE(input->text(), QString());
        // The contact window belongs to the main window, so it waits with it.
        QPointer<ContactAdminWindow> contactGuard(contact);
        QTest::keyClick(contact->windowHandle(), Qt::Key_Escape);
        QTest::qWait(50);
        QVERIFY(!contactGuard.isNull());

        QVERIFY(closeAndWait(about));
        QTest::keyClick(w->windowHandle(), Qt::Key_A);
        QCOMPARE(input->text(), u"a"_s);
        QTest::keyClick(contact->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(contactGuard.isNull());
    }

    void contactOpenedTwiceIsOneWindow()
    {
        ContactAdminWindow *first = openContact();
        QVERIFY(first);
        QCOMPARE(first->windowModality(), Qt::NonModal);
        // A tool window of the main window: it floats above it.
        MainWindow *w = MainWindow::instance();
        QCOMPARE(first->parentWidget(), w);
        QVERIFY(first->isWindow() && first->windowType() == Qt::Tool);
        QCOMPARE(first->windowHandle()->transientParent(), w->windowHandle());
        first->lower();
        QCOMPARE(openContact(), first);
        QCOMPARE(QApplication::activeWindow(), first);
        int shown = 0;
        for (QWidget *top : QApplication::topLevelWidgets())
            shown += qobject_cast<ContactAdminWindow *>(top) && top->isVisible() ? 1 : 0;
        QCOMPARE(shown, 1);
    }

    void escapeClosesEachWindow_data()
    {
        QTest::addColumn<bool>("about");
        QTest::newRow("about") << true;
        QTest::newRow("contact") << false;
    }
    void escapeClosesEachWindow()
    {
        QFETCH(bool, about);
        QWidget *window = about ? static_cast<QWidget *>(openAbout()) : openContact();
        QVERIFY(window);
        QPointer<QWidget> guard(window);
        QTest::keyClick(window, Qt::Key_A); // other keys do nothing
        QVERIFY(window->isVisible());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(guard.isNull());
        QVERIFY(about ? !WebsiteCreditWindow::existing() : !ContactAdminWindow::existing());
        // The next command makes a new window.
        QWidget *next = about ? static_cast<QWidget *>(openAbout()) : openContact();
        QVERIFY(next && next->isVisible());
    }

    // Ctrl+S and Ctrl+R switch the kind of search and run it, whether or not the search button
    // is enabled (it is disabled while a search is in flight): one revalidation of the session,
    // then one search of the new kind.
    void searchShortcutsSwitchAndSearch_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<int>("segment");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("buttonEnabled");
        QTest::addColumn<QString>("searchedField");
        QTest::addColumn<QString>("emptyField");
        QTest::addColumn<QStringList>("rows");

        const QStringList byStation{u"哈大线"_s, u"沈大线"_s};
        const QStringList byLine{u"哈大线"_s, u"哈大客专"_s};
        QTest::newRow("Ctrl+S, button enabled")
            << QKeySequence(u"Ctrl+S"_s) << 0 << u"-AST"_s << true << u"stationname"_s
            << u"routename"_s << byStation;
        QTest::newRow("Ctrl+S, button disabled")
            << QKeySequence(u"Ctrl+S"_s) << 0 << u"-AST"_s << false << u"stationname"_s
            << u"routename"_s << byStation;
        QTest::newRow("Ctrl+R, button enabled")
            << QKeySequence(u"Ctrl+R"_s) << 1 << u"哈大"_s << true << u"routename"_s
            << u"stationname"_s << byLine;
        QTest::newRow("Ctrl+R, button disabled")
            << QKeySequence(u"Ctrl+R"_s) << 1 << u"哈大"_s << false << u"routename"_s
            << u"stationname"_s << byLine;
    }
    void searchShortcutsSwitchAndSearch()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(int, segment);
        QFETCH(QString, text);
        QFETCH(bool, buttonEnabled);
        QFETCH(QString, searchedField);
        QFETCH(QString, emptyField);
        QFETCH(QStringList, rows);

        QVERIFY(standin.signIn());
        MainWindow *w = activeMainWindow();
        QVERIFY(w);
        QPushButton *button = w->SearchRouteSearchButton();
        w->SearchRouteByCriteria()->setSelectedSegment(1 - segment); // the other kind
        w->SearchRouteInput()->setText(text);
        w->SearchRouteInput()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), w->SearchRouteInput());
        button->setEnabled(buttonEnabled);
        QVERIFY(settled());
        standin.service.clearRequests();

        QList<QWidget *> focused;
        const auto connection = connect(qApp, &QApplication::focusChanged, this,
                                        [&focused](QWidget *, QWidget *now) { focused << now; });
        MessageRecorder boxes;
        QTest::keySequence(w, keys);
        disconnect(connection);

        QCOMPARE(w->SearchRouteByCriteria()->selectedSegment(), segment);
        // An enabled button takes the focus until the search disables it; either way the focus
        // leaves the search field for the result list while the search runs.
        QCOMPARE(focused.contains(button), buttonEnabled);
        QCOMPARE(QApplication::focusWidget(), w->SearchRouteRouteList());
        QVERIFY(!button->isEnabled()); // until the reply comes

        QTRY_VERIFY(button->isEnabled());
        QVERIFY(settled());
        QCOMPARE(boxes.take(), (QList<QPair<QString, QString>>()));
        const QList<StandinRequest> sent = standin.service.requests();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).path, u"appautologin.php"_s);
        QCOMPARE(sent.at(1).path, u"searchrouterequest.php"_s);
        const auto field = [&sent](const QString &name) {
            for (const auto &f : sent.at(1).form)
                if (f.first == name)
                    return f.second;
            return u"(missing)"_s;
        };
        QCOMPARE(field(searchedField), text);
        QCOMPARE(field(emptyField), QString());
        QCOMPARE(w->RouteList()->searchCriteriaType(), segment);
        QStringList shown;
        for (int r = 0; r < w->SearchRouteRouteList()->rowCount(); ++r)
            shown << w->SearchRouteRouteList()->cellText(r, 0);
        QCOMPARE(shown, rows);
    }
};

TAVRIN_TEST_MAIN(TestInfoWindows)
#include "tst_infowindows.moc"
