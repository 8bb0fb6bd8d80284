// Where the windows open on the screens users have: fitted into a screen smaller than their
// design, never partly off it, back where the user left them (unless that is off every screen
// now); and Qt's own texts in Chinese. Headless on two screens side by side: a small one, 1280 x
// 560, first (the primary), and a 1920 x 1080 one right of it (tests/support/screens).
#include "controls/datepicker.h"
#include "controls/tavrinlist.h"
#include "controls/windowplacement.h"
#include "foundation/chineseui.h"
#include "foundation/settingsstore.h"
#include "info/contactadminwindow.h"
#include "info/websitecreditwindow.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/routedetailpane.h"
#include "mainwindow/routetableoutput.h"
#include "messagerecorder.h"
#include "service/routedetailreply.h"
#include "standinfixture.h"
#include "stationdetail/searchstationdetailcontainer.h"
#include "stationdetail/stationdetailwindow.h"
#include "testmain.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kShenyangNorth = 10011; // 沈阳北, on five passes of four lines in 2021

QScreen *screenNamed(const QString &name)
{
    for (QScreen *s : QGuiApplication::screens()) {
        if (s->name() == name)
            return s;
    }
    return nullptr;
}

QRect availableOf(const QString &name)
{
    QScreen *s = screenNamed(name);
    return s ? s->availableGeometry() : QRect();
}

bool hasHan(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

QString describe(const QRect &r)
{
    return u"%1,%2 %3x%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The geometry of a control relative to the window's content area.
QRect inContent(QWidget *control)
{
    const QWidget *content = MainWindow::existing()->centralWidget();
    return QRect(control->mapTo(content, QPoint()), control->size());
}

// A line of stationCount stations on one branch, as the service sends its detail.
QByteArray longLineReply(int stationCount)
{
    QJsonArray stations;
    for (int i = 0; i < stationCount; ++i) {
        stations.append(QJsonObject{{u"id"_s, 900000 + i},
                                    {u"zhanming"_s, u"车站%1"_s.arg(i + 1)},
                                    {u"juqishizhanlicheng"_s, i * 3},
                                    {u"zhixian"_s, 1},
                                    {u"juming"_s, u"沈阳局集团公司"_s},
                                    {u"xingzhengquyuming"_s, u"辽宁省"_s},
                                    {u"pinyinma"_s, u"CZH"_s},
                                    {u"dianbaoma"_s, u"CZT"_s}});
    }
    const QJsonObject reply{{u"confirmed"_s, true},
                            {u"success"_s, true},
                            {u"confirmString"_s, QString()},
                            {u"data"_s, QJsonObject{{u"data"_s, stations},
                                                    {u"beizhu"_s, QString()},
                                                    {u"yema"_s, u"88"_s},
                                                    {u"type"_s, u"2021-02-07"_s}}}};
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

} // namespace

class TestScreenFit : public QObject
{
    Q_OBJECT

    StandinFixture standin;
    bool m_twoScreens = false;

    static void closeWindows()
    {
        if (MainWindow *w = MainWindow::existing()) {
            w->close();
            QTRY_VERIFY(!MainWindow::existing());
        }
        if (StationDetailWindow *s = StationDetailWindow::existing())
            s->close();
        QTest::qWait(0);
    }

    // The whole screen, window manager's frames included.
    static void shoot(const QString &name)
    {
        const QString file
            = QDir(qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR")).filePath(name + u".png"_s);
        QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(file));
    }

    static void keep(const QString &key, const QString &value)
    {
        SettingsStore::instance().setSetting(key, value);
    }
    static QString kept(const QString &key) { return SettingsStore::instance().getSetting(key); }

    // The window's frame lies inside the available area of the named screen.
    static bool onScreen(QWidget *window, const QString &name)
    {
        const QRect frame = window->frameGeometry();
        const bool inside = availableOf(name).contains(frame);
        if (!inside)
            qWarning("%s: %s not inside %s", qPrintable(window->objectName()),
                     qPrintable(describe(frame)), qPrintable(describe(availableOf(name))));
        return inside;
    }

private slots:
    void initTestCase()
    {
        m_twoScreens = screenNamed(u"small"_s) && screenNamed(u"second"_s);
        Startup::registerSubsystems();
        QVERIFY(standin.start());
    }

    void init()
    {
        // The screenshots are taken on a real display; everything else needs the two screens.
        if (QByteArray(QTest::currentTestFunction()).endsWith("Screenshots")) {
            if (qEnvironmentVariableIsEmpty("TAVRIN_SCREENSHOT_DIR"))
                QSKIP("takes screenshots into the folder TAVRIN_SCREENSHOT_DIR names");
        } else if (!m_twoScreens && QByteArray(QTest::currentTestFunction()) != "fitting"
                   && QByteArray(QTest::currentTestFunction()) != "qtTextsAreChinese") {
            QSKIP("needs the offscreen platform with tests/support/screens/laptops.json");
        }
        closeWindows();
        standin.newSettings();
    }

    void cleanup() { closeWindows(); }

    // The rule itself, on a 1280 x 680 area below a 40-pixel bar, with a frame of 8 pixels and
    // a 31-pixel title bar.
    void fitting_data()
    {
        QTest::addColumn<QRect>("client");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("fitted");
        const QSize minimum(300, 200);
        QTest::newRow("held: unchanged")
            << QRect(100, 100, 800, 500) << minimum << QRect(100, 100, 800, 500);
        QTest::newRow("too tall: as tall as the area holds, moved up")
            << QRect(100, 300, 800, 768) << minimum << QRect(100, 71, 800, 641);
        QTest::newRow("too wide and tall: the whole area")
            << QRect(0, 0, 2000, 2000) << minimum << QRect(8, 71, 1264, 641);
        QTest::newRow("hanging off the right and the bottom: moved in")
            << QRect(1200, 600, 400, 300) << minimum << QRect(872, 412, 400, 300);
        QTest::newRow("above and left of the area: moved in")
            << QRect(-500, -500, 400, 300) << minimum << QRect(8, 71, 400, 300);
        QTest::newRow("minimum larger than the area: the title bar stays on it")
            << QRect(500, 500, 400, 300) << QSize(1400, 800) << QRect(8, 71, 1400, 800);
    }
    void fitting()
    {
        QFETCH(QRect, client);
        QFETCH(QSize, minimum);
        QFETCH(QRect, fitted);
        const QRect area(0, 40, 1280, 680);
        const QMargins frame(8, 31, 8, 8);
        QCOMPARE(WindowPlacement::fitted(client, minimum, frame, area), fitted);
    }

    // On the small screen the lists give up height; everything above them keeps its place, and
    // the whole window, frame and menu bar included, is on the screen.
    void mainWindowFitsASmallScreen()
    {
        MainWindow *w = MainWindow::instance();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(onScreen(w, u"small"_s));
        QWidget *content = w->centralWidget();
        QVERIFY2(content->height() < 768 && content->height() >= 400,
                 qPrintable(QString::number(content->height())));
        QCOMPARE(content->width(), 1024);
        QCOMPARE(inContent(w->SearchRouteInput()), QRect(20, 32, 193, 22));
        QCOMPARE(inContent(w->RouteDetailDataDate()), QRect(344, 102, 660, 16));
        for (TavrinList *list : {w->SearchRouteRouteList(), w->RouteDetailStationList()}) {
            const QRect r = inContent(list);
            QCOMPARE(r.top(), 149);
            QCOMPARE(content->height() - (r.y() + r.height()), 20);
        }
        // It cannot be made smaller than its lists need, nor than the menu bar's room.
        w->resize(600, 200);
        QCOMPARE(content->size(), QSize(1024, 400));
    }

    // The station window shortens to the small screen, and its panel still scrolls to its end:
    // the range and the panel's place follow the window's height, not the designed 600.
    void stationWindowFitsASmallScreen()
    {
        QVERIFY(standin.signIn());
        MainWindow *main = MainWindow::instance();
        StationDetailWindow *s = StationDetailWindow::instance();
        QVERIFY(QTest::qWaitForWindowExposed(s));
        QVERIFY(onScreen(s, u"small"_s));
        QCOMPARE(s->width(), 320);
        QVERIFY2(s->height() < 600 && s->height() >= 300, qPrintable(QString::number(s->height())));
        // The scroll bar runs down the window's whole right edge, however tall the window.
        const QRect barPlace = s->StationDetailScrollBar()->geometry();
        QCOMPARE(barPlace.top(), 0);
        QCOMPARE(barPlace.height(), s->height());
        QCOMPARE(barPlace.right(), s->width() - 1);

        s->Update(kShenyangNorth, u"2021-02-07"_s);
        QTRY_COMPARE(s->shownStationID(), kShenyangNorth);
        SearchStationDetailContainer *panel = s->SearchStationDetailScrollableArea();
        QScrollBar *bar = s->StationDetailScrollBar();
        QCOMPARE(bar->maximum(), (panel->height() - s->height()) / 50);
        bar->setValue(bar->maximum());
        QCOMPARE(panel->geometry().bottom() + 1, s->height());
        Q_UNUSED(main);
    }

    // Closing keeps where the windows were; the next start puts them back there, and logout
    // forgets it with everything else.
    void keptGeometryIsRestored_data()
    {
        QTest::addColumn<QString>("geometry");
        QTest::addColumn<QString>("maximized");
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QRect>("mainClient");
        QTest::addColumn<QPoint>("stationPlace");
        QTest::newRow("on the second screen")
            << u"1500,120,1100,800"_s << u"0"_s << u"2700,150"_s << u"second"_s
            << QRect(1500, 120, 1100, 800) << QPoint(2700, 150);
        QTest::newRow("maximised on the second screen")
            << u"1400,100,1024,800"_s << u"1"_s << u"1300,50"_s << u"second"_s << QRect()
            << QPoint(1300, 50);
        QTest::newRow("partly off the second screen: moved onto it")
            << u"2600,900,1100,800"_s << u"0"_s << u"3150,1000"_s << u"second"_s << QRect()
            << QPoint();
    }
    void keptGeometryIsRestored()
    {
        QFETCH(QString, geometry);
        QFETCH(QString, maximized);
        QFETCH(QString, station);
        QFETCH(QString, screen);
        QFETCH(QRect, mainClient);
        QFETCH(QPoint, stationPlace);
        keep(u"MainWindowGeometry"_s, geometry);
        keep(u"MainWindowMaximized"_s, maximized);
        keep(u"StationDetailWindowPosition"_s, station);

        MainWindow *w = MainWindow::instance();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->isMaximized(), maximized == u"1");
        if (w->isMaximized())
            QCOMPARE(w->screen()->name(), screen);
        else
            QVERIFY(onScreen(w, screen));
        if (mainClient.isValid())
            QCOMPARE(w->geometry(), mainClient);

        StationDetailWindow *s = StationDetailWindow::instance();
        QVERIFY(QTest::qWaitForWindowExposed(s));
        QVERIFY(onScreen(s, screen));
        if (!stationPlace.isNull())
            QCOMPARE(s->geometry().topLeft(), stationPlace);

        // Closing keeps them again, as they are now.
        const QRect normal = w->isMaximized() ? w->normalGeometry() : w->geometry();
        const QPoint place = s->geometry().topLeft();
        w->close();
        QTRY_VERIFY(!MainWindow::existing());
        QCOMPARE(kept(u"MainWindowGeometry"_s), WindowPlacement::rectToText(normal));
        QCOMPARE(kept(u"MainWindowMaximized"_s), maximized);
        QCOMPARE(kept(u"StationDetailWindowPosition"_s), WindowPlacement::pointToText(place));

        QVERIFY(SettingsStore::instance().clearSettings());
        for (const QString &key :
             {u"MainWindowGeometry"_s, u"MainWindowMaximized"_s, u"StationDetailWindowPosition"_s})
            QCOMPARE(kept(key), QString());
    }

    // A place on a screen that is gone (a second monitor unplugged), or no place at all, is not
    // used: the windows open on the first screen, fitted, the station window over the main one.
    void keptPlaceOffEveryScreenIsIgnored_data()
    {
        QTest::addColumn<QString>("geometry");
        QTest::addColumn<QString>("station");
        QTest::newRow("right of every screen") << u"3300,100,1024,700"_s << u"3400,100"_s;
        QTest::newRow("below every screen") << u"100,2000,1024,700"_s << u"100,2000"_s;
        QTest::newRow("not a place") << u"100,100,wide,700"_s << u"100"_s;
        QTest::newRow("an empty size") << u"100,100,0,700"_s << QString();
    }
    void keptPlaceOffEveryScreenIsIgnored()
    {
        QFETCH(QString, geometry);
        QFETCH(QString, station);
        keep(u"MainWindowGeometry"_s, geometry);
        keep(u"MainWindowMaximized"_s, u"1"_s);
        keep(u"StationDetailWindowPosition"_s, station);
        MainWindow *w = MainWindow::instance();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(!w->isMaximized());
        QVERIFY(onScreen(w, u"small"_s));
        StationDetailWindow *s = StationDetailWindow::instance();
        QVERIFY(QTest::qWaitForWindowExposed(s));
        QVERIFY(onScreen(s, u"small"_s));
        QVERIFY(s->frameGeometry().contains(w->frameGeometry().center()));
    }

    // The about and contact windows open over the main window, on its screen.
    void infoWindowsOpenOnTheOpenersScreen()
    {
        keep(u"MainWindowGeometry"_s, u"2000,300,1024,700"_s);
        MainWindow *w = MainWindow::instance();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(onScreen(w, u"second"_s));
        QWidget *about = WebsiteCreditWindow::showModalWithin(w);
        QVERIFY(QTest::qWaitForWindowExposed(about));
        QVERIFY(onScreen(about, u"second"_s));
        about->close();
        QWidget *contact = ContactAdminWindow::showShared(w);
        QVERIFY(QTest::qWaitForWindowExposed(contact));
        QVERIFY(onScreen(contact, u"second"_s));
        contact->close();
    }

    // Qt's own texts read Chinese: the context menu of a text field here. The translation is
    // found beside the program first (where the Windows program ships it), then in Qt's folder.
    void qtTextsAreChinese_data()
    {
        QTest::addColumn<bool>("besideTheProgram");
        QTest::addColumn<bool>("inQtsFolder");
        QTest::addColumn<bool>("installed");
        QTest::newRow("Qt's folder") << false << true << true;
        QTest::newRow("beside the program, first") << true << false << true;
        QTest::newRow("nowhere: Qt's texts as Qt has them") << false << false << false;
    }
    void qtTextsAreChinese()
    {
        QFETCH(bool, besideTheProgram);
        QFETCH(bool, inQtsFolder);
        QFETCH(bool, installed);
        // Where the client finds it itself: on Linux in Qt's folder, where scripts/deps installs
        // it; a Windows build has it only once installed beside the program.
        QString qtFolder;
        for (const QString &folder : ChineseUi::translationFolders()) {
            if (qtFolder.isEmpty() && QFile::exists(QDir(folder).filePath(u"qtbase_zh_CN.qm"_s)))
                qtFolder = folder;
        }
#ifdef Q_OS_LINUX
        QVERIFY2(!qtFolder.isEmpty(),
                 "Qt's Chinese translation is missing (Debian: qt6-translations-l10n)");
#else
        if (qtFolder.isEmpty())
            QSKIP("Qt's Chinese translation is installed beside the program, not the tests");
#endif
        const QString shipped = QDir(qtFolder).filePath(u"qtbase_zh_CN.qm"_s);
        QTemporaryDir beside;
        QTemporaryDir empty;
        // A file of that name that is no translation is passed over.
        QFile junk(empty.filePath(u"qtbase_zh_CN.qm"_s));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a translation");
        junk.close();
        if (besideTheProgram)
            QVERIFY(QFile::copy(shipped, beside.filePath(u"qtbase_zh_CN.qm"_s)));

        QStringList folders{empty.path(), beside.path()};
        if (inQtsFolder)
            folders << qtFolder;
        QCOMPARE(ChineseUi::installQtTranslation(folders), installed);

        QLineEdit field;
        const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        QStringList texts;
        for (const QAction *a : menu->actions()) {
            if (!a->isSeparator())
                texts << a->text();
        }
        const QString undo = QCoreApplication::translate("QLineEdit", "&Undo");
        QCOMPARE(hasHan(undo), installed);
        QCOMPARE(texts.size(), 7); // undo, redo, cut, copy, paste, delete, select all
        for (const QString &text : std::as_const(texts))
            QVERIFY2(hasHan(text) == installed, qPrintable(text));
        // Whatever happened, the client's own start-up translation is back for what follows.
        QVERIFY(ChineseUi::installQtTranslation());
    }

    // Run on a virtual display of one of the common sizes and scales, with a window manager
    // keeping a task bar's room free: the windows as they open there, both within the work
    // area, with a 5,000-station line scrolled to its last station (desktop.png), and the line's
    // end without the station window over it (longline-end.png).
    void desktopScreenshots()
    {
        QVERIFY(standin.signIn());
        MainWindow *w = MainWindow::instance();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto *pane = w->findChild<RouteDetailPane *>();
        QVERIFY(pane);
        RouteDetailReply::Result reply = RouteDetailReply::decode(longLineReply(5000));
        QCOMPARE(reply.kind, RouteDetailReply::Result::Kind::Accepted);
        SearchRouteDetailView line;
        line.dataType = u"2021-02-07"_s;
        line.routeVersionID = 1;
        line.Title = line.routeName = u"示例长线 (车站1 - 车站5000)"_s;
        pane->loadData(reply.detail, line);
        TavrinList *stations = w->RouteDetailStationList();
        stations->scrollToBottom();
        stations->selectRow(stations->rowCount() - 1);

        StationDetailWindow *s = StationDetailWindow::instance();
        s->Update(kShenyangNorth, u"2021-02-07"_s);
        QTRY_COMPARE(s->shownStationID(), kShenyangNorth);
        QTest::qWait(800); // the window manager's frames, and the paint after them
        const QRect work = w->screen()->availableGeometry();
        for (QWidget *window : {static_cast<QWidget *>(w), static_cast<QWidget *>(s)}) {
            qInfo("%s: client %s, frame %s, work area %s", qPrintable(window->objectName()),
                  qPrintable(describe(window->geometry())),
                  qPrintable(describe(window->frameGeometry())), qPrintable(describe(work)));
            QVERIFY2(work.contains(window->frameGeometry()),
                     qPrintable(window->objectName() + u": "_s + describe(window->frameGeometry())
                                + u" in "_s + describe(work)));
        }
        const QModelIndex last = stations->indexOfRow(stations->rowCount() - 1, 1);
        QCOMPARE(last.data().toString(), u"车站5000"_s);
        QVERIFY(stations->viewport()->rect().contains(stations->visualRect(last)));
        shoot(u"desktop"_s);
        // The station window opens over the list: the line's end again without it.
        s->close();
        QTest::qWait(300);
        shoot(u"longline-end"_s);
    }

    // Qt's own windows and menus in Chinese: a text field's context menu, the print preview
    // with a tooltip of its toolbar, the print dialog and the file dialog of 导出….
    void chineseScreenshots()
    {
        QVERIFY(standin.signIn());
        MainWindow *w = MainWindow::instance();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->SearchRouteDataType()->setDate(QDate(2021, 2, 7));
        auto *pane = w->findChild<RouteDetailPane *>();
        RouteDetailReply::Result reply = RouteDetailReply::decode(longLineReply(60));
        SearchRouteDetailView line;
        line.dataType = u"2021-02-07"_s;
        line.routeVersionID = 1;
        line.Title = line.routeName = u"示例线 (车站1 - 车站60)"_s;
        pane->loadData(reply.detail, line);
        QTest::qWait(300);

        QLineEdit *field = w->SearchRouteInput();
        field->setText(u"鞍山"_s);
        field->selectAll();
        std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
        menu->popup(field->mapToGlobal(QPoint(20, field->height())));
        QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
        QTest::qWait(300);
        shoot(u"contextmenu"_s);
        menu->close();

        // The preview and the dialogs are modal: each is photographed from inside its loop.
        bool previewShot = false;
        bool printShot = false;
        QTimer::singleShot(500, this, [&] {
            auto *preview = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!preview)
                return;
            // The toolbar's print button, as the pointer resting on it shows it.
            const QString printTip = QCoreApplication::translate("QPrintPreviewDialog", "Print");
            QToolButton *print = nullptr;
            for (QToolButton *b : preview->findChildren<QToolButton *>()) {
                if (b->toolTip() == printTip)
                    print = b;
            }
            QVERIFY(print);
            const QPoint at = print->rect().center();
            QCursor::setPos(print->mapToGlobal(at));
            QTest::qWait(200);
            QHelpEvent help(QEvent::ToolTip, at, print->mapToGlobal(at));
            QApplication::sendEvent(print, &help);
            QTest::qWait(600);
            shoot(u"printpreview"_s);
            previewShot = true;
            QTimer::singleShot(500, this, [&] {
                if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                    dialog && dialog != preview) {
                    QTest::qWait(500);
                    shoot(u"printdialog"_s);
                    printShot = true;
                    dialog->reject();
                }
                QTimer::singleShot(300, preview, &QDialog::reject);
            });
            print->click();
        });
        w->RouteDetailTableOutput()->printTable();
        QVERIFY(previewShot);
        QVERIFY(printShot);

        bool fileShot = false;
        QTimer::singleShot(800, this, [&] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                shoot(u"filedialog"_s);
                fileShot = true;
                dialog->reject();
            }
        });
        w->RouteDetailTableOutput()->exportTable();
        QVERIFY(fileShot);
    }
};

TAVRIN_TEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
