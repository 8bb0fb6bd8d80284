// The main window's frame: its controls and their geometry, closing, the menus it shows for the
// session state, the commands of those menus, and how it reads in a light and a dark appearance.
#include "app/app.h"
#include "app/startup.h"
#include "controls/datepicker.h"
#include "controls/listdatasource.h"
#include "controls/segmentedbutton.h"
#include "controls/tavrinlist.h"
#include "foundation/mainmenubar.h"
#include "foundation/menucommands.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/searchroutelistdata.h"
#include "messagerecorder.h"
#include "replacedapplication.h"
#include "service/serviceconfig.h"
#include "testmain.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMetaEnum>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Size of the content area alone, without the menu bar above it. The designed rectangles leave 20
// pixels free at the right and the bottom: 344 + 660 = 1004 of 1024, and 149 + 599 = 748 of 768.
constexpr QSize kContentSize(1024, 768);
// The two amounts differ, so a control that took its growth from the wrong axis would not match
// its expected rectangle.
constexpr QSize kGrowth(200, 150);

// The window's menus as lines: "Menu caption", then "  Item caption shortcut" per item, with
// "|separator|" for separators and the menu role when it is not the ordinary one.
QStringList describe(const QMenuBar *bar)
{
    QStringList lines;
    for (const QAction *top : bar->actions()) {
        const QMenu *menu = top->menu();
        // A bar entry without a menu becomes a line of its own instead of a null access, so it
        // shows up as a difference in the compared list.
        if (!menu) {
            lines << u"not a menu: "_s + top->text();
            continue;
        }
        lines << menu->objectName() + u' ' + menu->title();
        for (const QAction *item : menu->actions()) {
            // The object name comes first because handlers and lookups go by it; a renamed item
            // then fails the comparison even if its caption is unchanged.
            QString line = u"  "_s + item->objectName();
            line += item->isSeparator() ? u" |separator|"_s : u' ' + item->text();
            if (!item->shortcut().isEmpty())
                line += u' ' + item->shortcut().toString(QKeySequence::PortableText);
            // A new QAction has TextHeuristicRole, not NoRole, so an item whose role was never set
            // gets that name in its line and fails the comparison. The quit item reads "UserQuit
            // 退出程序 Ctrl+Alt+Q QuitRole".
            if (item->menuRole() != QAction::NoRole)
                line += u' '
                        + QString::fromLatin1(
                            QMetaEnum::fromType<QAction::MenuRole>().valueToKey(item->menuRole()));
            // These are the action's own flags, so the result does not depend on whether the menu
            // is open at the moment.
            if (!item->isVisible() || !item->isEnabled())
                line += u" (hidden or disabled)"_s;
            lines << line;
        }
    }
    return lines;
}

// A station list row as the route detail shows it, to have text in every column.
class OneRowSource : public ListDataSource
{
public:
    qint64 SectionCount() const override { return 1; }
    qint64 RowCount(qint64) const override { return 1; }
    QStringList RowData(qint64, qint64) const override
    {
        // Ten texts for the ten headings of the station list, in the same order. With fewer, a
        // column would stay blank.
        return {u"客"_s, u"鞍山"_s, u"ASH"_s, u"AST"_s, u"沈阳局"_s,
                u"辽"_s, u"636"_s,  u"308"_s, u"0"_s,   u"详"_s};
    }
};

// Builds the whole palette by hand, so the result does not depend on the appearance of the machine
// the tests run on. The constructor and the setColor calls without a group cover the active,
// inactive and disabled groups alike.
QPalette appearance(bool dark)
{
    const QColor window = dark ? QColor(0x2b, 0x2b, 0x2b) : QColor(0xef, 0xef, 0xef);
    const QColor base = dark ? QColor(0x1e, 0x1e, 0x1e) : QColor(Qt::white);
    const QColor text = dark ? QColor(0xe8, 0xe8, 0xe8) : QColor(Qt::black);
    const QColor button = dark ? QColor(0x3a, 0x3a, 0x3a) : QColor(0xe4, 0xe4, 0xe4);
    // The order is fixed by QPalette: window text, button, light, dark, mid, text, bright text,
    // base, window. Swapping two of them compiles, as they are all colours.
    QPalette p(text, button, button.lighter(130), button.darker(130), button.darker(115), text,
               dark ? QColor(Qt::white) : QColor(Qt::black), base, window);
    p.setColor(QPalette::Highlight, QColor(0x2f, 0x65, 0xca));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
    // The alternate rows move a little towards the text colour: 0x1e is 30 and becomes about 36 in
    // dark, white becomes about 243 in light. Both remain far from the text, at 232 and 0.
    p.setColor(QPalette::AlternateBase, dark ? base.lighter(120) : base.darker(105));
    return p;
}

// How far the ink of an area stands out from its background: the lightness difference between
// its most common colour and the pixel furthest from it, 0 when nothing is drawn on it.
int inkContrast(const QImage &area)
{
    // Counts each distinct colour first; the background is then found by frequency, so no caller
    // has to say what colour it expects behind the text.
    QHash<QRgb, int> counts;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            ++counts[area.pixel(x, y)];
    QRgb background = 0;
    // Starts below any possible count, so the first colour is taken. An empty image leaves the
    // background at 0 and the result at 0.
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    // Lightness is the HSL value from 0 to 255, so a difference in hue alone counts for nothing.
    // An area mostly of lightness 239 with black letters gives 239; an area of one colour gives 0.
    const int backgroundLightness = QColor(background).lightness();
    int contrast = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        contrast = std::max(contrast, std::abs(QColor(it.key()).lightness() - backgroundLightness));
    return contrast;
}

} // namespace

// Drives the real application object and its main window. Qt Test calls init and cleanup around
// each test and each data row: init opens a window, signed out, on an empty documents folder, and
// cleanup destroys it. Tests change the session by writing settings and then calling
// loginStatusInterfaceChange, and look controls and menu items up by object name. The application
// object lives on through all tests, so what a test changes on it or on QApplication has to be put
// back by init or cleanup.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    App *app = App::instance();
    // Replaced in each init, which also removes the folder of the test before. It has to outlive
    // the test body, because the application keeps its files there.
    std::unique_ptr<QTemporaryDir> m_documents;
    // Filled by the opener set in initTestCase and emptied by init, so a test sees the pages of
    // its own run.
    QStringList m_openedUrls;
    // The palette from before the first test; cleanup restores it after the appearance test has
    // changed it.
    QPalette m_palette;

    // Signs in as user 7 and waits for the window's new menus.
    bool signIn()
    {
        // Both settings are written before the notification, since the window picks its menus when
        // notified. The uid "0" means signed out. False comes back if the new bar does not show in
        // time, so callers wrap the call in QVERIFY.
        app->setSetting(u"uid"_s, u"7"_s);
        app->setSetting(u"token"_s, u"T0k3n"_s);
        app->loginStatusInterfaceChange();
        return menuBarShown();
    }

    // A new menu bar shows (and takes its place above the content) once events are processed.
    static bool menuBarShown()
    {
        MainWindow *w = MainWindow::instance();
        // The bar is fetched anew at each poll, as it may be replaced meanwhile. Being visible is
        // not enough: until the layout has run, the bar can still overlap the content.
        // QRect::bottom() is the last row inside, so a bar of height 25 at 0 ends at 24 and
        // content starting at 25 passes.
        return QTest::qWaitFor([w] {
            return w->menuBar()->isVisible()
                   && w->menuBar()->geometry().bottom() < w->centralWidget()->y();
        });
    }

    // The main window shown, laid out and active, so that focus and shortcuts work headless.
    static MainWindow *activeWindow()
    {
        MainWindow *w = MainWindow::instance();
        QApplication::setActiveWindow(w);
        // Reports failure as null because QVERIFY returns without a value and cannot be used in a
        // function that has one; callers check the pointer.
        if (!QTest::qWaitForWindowActive(w))
            return nullptr;
        return w;
    }

    // Searches the content at any depth and gives null for an unknown name.
    static QWidget *control(const QString &name)
    {
        return MainWindow::instance()->centralWidget()->findChild<QWidget *>(name);
    }

    // Searches the window's own bar. The template bar holds items of the same names, so a search
    // from there would give a different action.
    static QAction *windowItem(const QString &name)
    {
        return MainWindow::instance()->menuBar()->findChild<QAction *>(name);
    }

private slots:
    // Runs once before the first init, so the opener is in place before any menu command can run.
    void initTestCase()
    {
        // No test may reach a real browser.
        MenuCommands::setUrlOpener([this](const QString &url) { m_openedUrls << url; });
        // The suite opens and closes main windows of its own; the application stays.
        QApplication::setQuitOnLastWindowClosed(false);
        m_palette = QApplication::palette();
    }

    void init()
    {
        // The order matters: the folder must exist and be set before Event_Open, so that the
        // session is read from the empty folder and not from the one of the test before.
        m_documents = std::make_unique<QTemporaryDir>();
        QVERIFY(m_documents->isValid());
        app->setDocumentsFolder(m_documents->path());
        app->Event_Open();
        // An empty folder has to mean signed out. Tests that need a session call signIn
        // themselves.
        QCOMPARE(app->getUID(), u"0"_s);
        m_openedUrls.clear();
        // Geometry, focus and shortcuts can be relied on once the window is exposed and its bar is
        // laid out, so no test body starts earlier.
        QVERIFY(QTest::qWaitForWindowExposed(MainWindow::instance()));
        QVERIFY(menuBarShown());
    }

    // Runs after a failed test too, so it must cope with whatever state a test stopped in.
    void cleanup()
    {
        // A test may have installed a replacement that is its own local variable and is gone by
        // now; without this line the current application would still be that object.
        ApplicationInterface::setCurrent(app);
        QApplication::setPalette(m_palette);
        // Every test starts from a new window.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            // Dialogs, open menus and other windows a test left behind are closed here. The main
            // window is left out, since it is deleted directly below.
            if (top->isVisible() && top != MainWindow::existing())
                top->close();
        }
        // The closing test may already have got rid of the window; existing() is then null and the
        // delete does nothing.
        delete MainWindow::existing();
        QVERIFY(!MainWindow::existing());
    }

    void controlsAreAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("designed");
        QTest::addColumn<QRect>("enlarged"); // window grown by 200 x 150

        const int dw = kGrowth.width();
        const int dh = kGrowth.height();
        // Rectangles are x, y, width, height relative to the content. The row is named after its
        // control, so a failure tells which one moved.
        const auto row = [](const char *name, QRect designed, QRect enlarged) {
            QTest::newRow(name) << QString::fromLatin1(name) << designed << enlarged;
        };
        row("SearchRouteInput", {20, 32, 193, 22}, {20, 32, 193, 22});
        row("SearchRouteSearchButton", {225, 33, 80, 20}, {225, 33, 80, 20});
        row("SearchRouteByCriteria", {20, 66, 285, 24}, {20, 66, 285, 24});
        row("SearchRouteDataType", {20, 102, 285, 22}, {20, 102, 285, 22});
        // The search column keeps its width of 285; of its controls just the list takes up extra
        // height, here 599 + 150 = 749.
        row("SearchRouteRouteList", {20, 149, 285, 599}, {20, 149, 285, 599 + dh});
        row("RouteDetailRouteName", {344, 32, 660, 35}, {344, 32, 660 + dw, 35});
        row("RouteDetailPageNo", {344, 74, 660, 18}, {344, 74, 660 + dw, 18});
        row("RouteDetailDataDate", {344, 102, 660, 16}, {344, 102, 660 + dw, 16});
        // The one control that grows both ways: 660 x 599 becomes 860 x 749.
        row("RouteDetailStationList", {344, 149, 660, 599}, {344, 149, 660 + dw, 599 + dh});
    }
    void controlsAreAtTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, designed);
        QFETCH(QRect, enlarged);

        MainWindow *w = MainWindow::instance();
        QWidget *content = w->centralWidget();
        QWidget *c = control(name);
        QVERIFY2(c, qPrintable(name));
        // geometry() is relative to the parent, so the expected rectangles hold just for direct
        // children of the content.
        QCOMPARE(c->parentWidget(), content);
        QCOMPARE(content->size(), kContentSize);
        QCOMPARE(c->geometry(), designed);
        // The growth is added to the whole window, and the next check shows that all of it reaches
        // the content and none goes to the menu bar.
        w->resize(w->size() + kGrowth);
        QCOMPARE(content->size(), kContentSize + kGrowth);
        QCOMPARE(c->geometry(), enlarged);

        // Going back must give the first geometry again, so growing may not leave a larger minimum
        // or a shifted control behind.
        w->resize(w->size() - kGrowth);
        QCOMPARE(c->geometry(), designed);
    }

    // Smaller than designed only in height, and only as far as the lists keep ten rows.
    void windowCannotShrinkBelowWhatItsControlsNeed()
    {
        MainWindow *w = MainWindow::instance();
        QCOMPARE(w->windowTitle(), u"Quorvel - Tavrin"_s);
        // Asks for less than allowed on both axes. The width stays at 1024 and the height stops at
        // 400: minus 149 above and 20 below, 231 remain for a list, enough for ten rows of 20 plus
        // some 31 pixels for the rest.
        w->resize(600, 200);
        QCOMPARE(w->centralWidget()->size(), QSize(1024, 400));
        // What a window manager is told.
        const QSize minimum = w->windowHandle()->minimumSize();
        QVERIFY2(minimum.width() >= 1024 && minimum.height() >= 400 + w->menuBar()->height(),
                 qPrintable(u"%1 x %2"_s.arg(minimum.width()).arg(minimum.height())));
        // Guards against a fixed size: the lower limit must not come with an upper one that keeps
        // the window from being enlarged.
        QVERIFY(w->windowHandle()->maximumSize().width() >= 32000);
        // The window's height includes the menu bar, so it is added to get exactly the designed
        // content.
        w->resize(kContentSize.width(), kContentSize.height() + w->menuBar()->height());
        QCOMPARE(w->centralWidget()->size(), kContentSize);
    }

    // Texts, hints and the settings a user sees or feels on each control.
    void controlsHaveTheirSettings()
    {
        MainWindow *w = MainWindow::instance();
        QCOMPARE(w->SearchRouteInput()->text(), QString());
        QCOMPARE(w->SearchRouteInput()->placeholderText(), u"-AST/ASH/鞍山/53759"_s);
        // QLineEdit stops at 32767 characters by default, so this holds only if the limit was
        // raised on purpose.
        QCOMPARE(w->SearchRouteInput()->maxLength(), std::numeric_limits<int>::max());

        QCOMPARE(w->SearchRouteSearchButton()->text(), u"搜索"_s);
        QVERIFY(!w->SearchRouteSearchButton()->isDefault());
        QVERIFY(!w->SearchRouteSearchButton()->autoDefault());

        SegmentedButton *criteria = w->SearchRouteByCriteria();
        QCOMPARE(criteria->segmentCount(), 2);
        QCOMPARE(criteria->segment(0)->text(), u"按站搜索"_s);
        QCOMPARE(criteria->segment(1)->text(), u"按线搜索"_s);
        // Two segments of 142 make 284 of the control's 285 pixels.
        QCOMPARE(criteria->segment(0)->width(), 142);
        QCOMPARE(criteria->segment(1)->width(), 142);
        QCOMPARE(criteria->selectedSegment(), 0);

        DatePicker *date = w->SearchRouteDataType();
        QCOMPARE(date->todayButton()->text(), u"今"_s);
        QVERIFY(!date->field()->calendarPopup());
        // Three sections, which is why Tab needs several presses to leave the field in tabOrder.
        QCOMPARE(date->field()->displayedSections(), QDateTimeEdit::YearSection
                                                         | QDateTimeEdit::MonthSection
                                                         | QDateTimeEdit::DaySection);

        QCOMPARE(w->RouteDetailRouteName()->text(), u"线路名"_s);
        // pixelSize() is -1 for a font set in points, so this also demands that the size was given
        // in pixels.
        QCOMPARE(w->RouteDetailRouteName()->font().pixelSize(), 25);
        QCOMPARE(w->RouteDetailPageNo()->text(), u"· 0 ·"_s);
        QCOMPARE(w->RouteDetailDataDate()->text(), u"2021-02-07"_s);
        for (QLabel *label : std::initializer_list<QLabel *>{
                 w->RouteDetailRouteName(), w->RouteDetailPageNo(), w->RouteDetailDataDate()}) {
            QCOMPARE(label->alignment(), Qt::AlignCenter);
            QCOMPARE(label->textInteractionFlags(), Qt::NoTextInteraction);
        }

        TavrinList *routes = w->SearchRouteRouteList();
        QCOMPARE(routes->columnCount(), 1);
        QVERIFY(routes->isHeaderHidden());
        QVERIFY(routes->disclosureEnabled());
        QCOMPARE(routes->defaultRowHeight(), 20);
        QCOMPARE(routes->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(routes->selectionMode(), QAbstractItemView::SingleSelection);

        TavrinList *stations = w->RouteDetailStationList();
        QCOMPARE(stations->columnCount(), 10);
        QVERIFY(!stations->isHeaderHidden());
        // The order here is also that of the shares in stationColumnsKeepTheirShares and of the
        // texts in OneRowSource; a moved column has to move in all three.
        QCOMPARE(stations->headings(),
                 QStringList({u"限"_s, u"站名"_s, u"拼音码"_s, u"电报码"_s, u"企业"_s, u"省"_s,
                              u"自首站"_s, u"自末站"_s, u"自选站"_s, u"详"_s}));
        QVERIFY(!stations->disclosureEnabled());
        QCOMPARE(stations->defaultRowHeight(), 20);
        QCOMPARE(stations->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(stations->selectionMode(), QAbstractItemView::SingleSelection);
    }

    // The shares of the station list's columns hold at the designed size and when enlarged.
    void stationColumnsKeepTheirShares()
    {
        MainWindow *w = MainWindow::instance();
        // Percentages that add up to 100, one per column from left to right.
        const QList<double> shares{11, 16, 10, 10, 13, 5, 10, 10, 10, 5};
        // Both sizes are computed before the loop starts, so the second is the starting size plus
        // the growth, whatever the first pass did.
        for (const QSize size : {w->size(), w->size() + kGrowth}) {
            w->resize(size);
            TavrinList *stations = w->RouteDetailStationList();
            // Read after each resize, because the shares refer to the room inside the frame and
            // not to the list's outer width.
            const int inner = stations->viewport()->width();
            for (int c = 0; c < shares.size(); ++c) {
                const int expected = qRound(inner * shares[c] / 100);
                // One pixel of tolerance, since whole-pixel columns cannot all be exact: at an
                // inner width of 650, 11 percent is 71.5, which may end as 71 or 72.
                QVERIFY2(std::abs(stations->header()->sectionSize(c) - expected) <= 1,
                         qPrintable(u"column %1: %2, expected %3"_s.arg(c)
                                        .arg(stations->header()->sectionSize(c))
                                        .arg(expected)));
            }
        }
    }

    void tabOrder()
    {
        MainWindow *w = activeWindow();
        QVERIFY(w);
        // Not the order on screen: the search button stands beside the input but is reached after
        // the criteria and the date.
        const QList<QWidget *> order{w->SearchRouteInput(),     w->SearchRouteByCriteria(),
                                     w->SearchRouteDataType(),  w->SearchRouteSearchButton(),
                                     w->SearchRouteRouteList(), w->RouteDetailStationList()};
        // Maps the focus to one of the six controls. A compound control such as the date picker
        // passes the focus to a child, hence the ancestor test. Null means the focus is somewhere
        // else.
        const auto focused = [&order] {
            for (QWidget *c : order)
                if (c->hasFocus() || c->isAncestorOf(QApplication::focusWidget()))
                    return c;
            return static_cast<QWidget *>(nullptr);
        };
        w->SearchRouteInput()->setFocus(Qt::TabFocusReason);
        QCOMPARE(focused(), order.first());
        // Each round starts with the focus on the previous control and presses Tab until it
        // leaves, four times at most. Landing on any other control than the next one, or not
        // leaving at all, fails the check after it.
        for (qsizetype i = 1; i < order.size(); ++i) {
            // Tab first walks the date field's year, month and day.
            for (int press = 0; press < 4 && focused() == order[i - 1]; ++press)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(focused() == order[i], qPrintable(order[i]->objectName()));
        }
    }

    void theWindowIsShared()
    {
        MainWindow *first = MainWindow::instance();
        QCOMPARE(MainWindow::instance(), first);
        QCOMPARE(MainWindow::existing(), first);
        // topLevelWidgets() includes hidden windows, so a second main window is found even if it
        // was never shown.
        int mainWindows = 0;
        for (QWidget *top : QApplication::topLevelWidgets())
            mainWindows += qobject_cast<MainWindow *>(top) ? 1 : 0;
        QCOMPARE(mainWindows, 1);
    }

    void closingClosesEveryOtherWindowNewestFirst()
    {
        MainWindow *w = MainWindow::instance();
        QStringList closed;
        // Notes the name of each window that receives a close event, in order of arrival. It
        // returns false so that the event still reaches the window, which then really closes.
        struct CloseRecorder : QObject
        {
            QStringList *closed;
            bool eventFilter(QObject *o, QEvent *e) override
            {
                if (e->type() == QEvent::Close)
                    *closed << o->objectName();
                return false;
            }
        } recorder;
        recorder.closed = &closed;

        QDialog older;
        older.setObjectName(u"older"_s);
        QWidget newer;
        newer.setObjectName(u"newer"_s);
        // Showing them one by one, each waited for, settles which is the newer. The cast gives
        // both entries of the list one common type.
        for (QWidget *other : {static_cast<QWidget *>(&older), &newer}) {
            other->resize(200, 100);
            other->installEventFilter(&recorder);
            other->show();
            QVERIFY(QTest::qWaitForWindowExposed(other));
        }

        QVERIFY(w->close()); // accepted, nothing asked
        QCOMPARE(closed, QStringList({u"newer"_s, u"older"_s}));
        QVERIFY(!older.isVisible());
        QVERIFY(!newer.isVisible());
        // Polled, because the window may go away only once the event loop runs again.
        QTRY_VERIFY(!MainWindow::existing());
    }

    void menusFollowTheSession_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("menus");

        // The Edit, Shortcuts and Help menus are the same in both states; the menu in front of
        // them is what the session changes.
        const QStringList shared{
            u"EditMenu 编辑"_s,
            u"  EditUndo 撤销 Ctrl+Z"_s,
            u"  EditSeparator1 |separator|"_s,
            u"  EditCut 剪切 Ctrl+X"_s,
            u"  EditCopy 复制 Ctrl+C"_s,
            u"  EditPaste 粘贴 Ctrl+V"_s,
            u"  EditClear 删除"_s,
            u"  EditSeparator2 |separator|"_s,
            u"  EditSelectAll 全选 Ctrl+A"_s,
            u"  EditSeparator3 |separator|"_s,
            u"  EditFind 查找… Ctrl+F"_s,
            u"  EditExport 导出… (hidden or disabled)"_s, // no line shown yet
            u"ShortcutsMenu 快捷键"_s,
            u"  ShortcutsInputFocus 输入框 Ctrl+W"_s,
            u"  ShortcutsSearchByStation 按站搜索 Ctrl+S"_s,
            u"  ShortcutsSearchByRoute 按线搜索 Ctrl+R"_s,
            u"HelpMenu 帮助"_s,
            u"  HelpOpenWebsite 打开网站 Ctrl+Alt+W"_s,
            u"  HelpContactAdmin 联系我们 Ctrl+Alt+C"_s,
            u"  UntitledSeparator0 |separator|"_s,
            u"  HelpAbout 关于 Ctrl+Alt+A"_s,
        };
        QTest::newRow("signed out")
            << false
            << QStringList{u"BeforeLoginMenu 用户"_s, u"  UserLogin 登录 Ctrl+L"_s,
                           u"  UserRegister 注册"_s, u"  UntitledSeparator |separator|"_s,
                           u"  UserQuit 退出程序 Ctrl+Alt+Q QuitRole"_s}
                   + shared;
        // No quit item once signed in.
        QTest::newRow("signed in")
            << true
            << QStringList{u"AfterLoginMenu 用户"_s, u"  UserInformation 用户信息 Ctrl+Alt+U"_s,
                           u"  UserLoggedInSeparator |separator|"_s, u"  UserLogout 登出账户"_s}
                   + shared;
    }
    void menusFollowTheSession()
    {
        QFETCH(bool, signedIn);
        QFETCH(QStringList, menus);

        if (signedIn)
            QVERIFY(signIn());
        MainWindow *w = MainWindow::instance();
        QVERIFY(w->menuBar() != MainMenuBar::instance()); // a copy, never the template
        QCOMPARE(describe(w->menuBar()), menus);

        // And back again.
        app->setSetting(u"uid"_s, signedIn ? u"0"_s : u"7"_s);
        // Here the uid alone has changed. In the signed-out row no token was ever set, and the
        // signed-in menu is still expected.
        app->loginStatusInterfaceChange();
        QCOMPARE(describe(w->menuBar()).first(),
                 signedIn ? u"BeforeLoginMenu 用户"_s : u"AfterLoginMenu 用户"_s);
    }

    // A settings file that cannot be used costs one message, naming it: the window opens
    // signed out, and neither its opening nor the activations after it ask again.
    void unusableSettingsFileCostsOneMessage()
    {
        // init has already opened a window on a good folder; it has to go so that the opening can
        // be repeated on the bad one.
        delete MainWindow::existing();
        QTemporaryDir folder;
        const QString path = folder.filePath(u"tavrin.sqlite"_s);
        QVERIFY(QDir().mkdir(path)); // a folder where the file should be
        // Must exist before Event_Open, so that it catches a message shown during the opening.
        MessageRecorder boxes;
        app->setDocumentsFolder(folder.path());
        app->Event_Open();
        MainWindow *w = MainWindow::instance();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        app->Event_Activate();
        app->Event_Activate();
        // Taken after the two activations, so a repeated message from either would raise the count
        // above one.
        const Boxes shown = boxes.take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().first, u"数据库错误"_s);
        // The message shows the path in the platform's own notation, so the expected path is
        // converted before the comparison.
        QVERIFY2(shown.first().second.contains(QDir::toNativeSeparators(path)),
                 qPrintable(shown.first().second));
        QCOMPARE(describe(w->menuBar()).first(), u"BeforeLoginMenu 用户"_s);
        // The folder in the file's place must survive: getting past the error by removing or
        // replacing it is not acceptable.
        QVERIFY(QFileInfo(path).isDir());
    }

    // Activations and revalidation replies ask for the menus again and again; while the session
    // state is the one shown, the bar stays as it is and a menu the user has open stays open.
    void openMenuStaysWhileTheSessionIsUnchanged_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed out") << false;
        QTest::newRow("signed in") << true;
    }
    void openMenuStaysWhileTheSessionIsUnchanged()
    {
        QFETCH(bool, signedIn);
        if (signedIn)
            QVERIFY(signIn());
        MainWindow *w = MainWindow::instance();
        // A QPointer turns null when its object is deleted, so the later checks can tell a
        // replaced bar or menu without touching freed memory.
        QPointer<QMenuBar> bar = w->menuBar();
        QPointer<QMenu> help = w->HelpMenu();
        QVERIFY(help && help->parent() == bar);
        // popup() returns at once, while exec() would block the test until the menu closes.
        help->popup(w->mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(help));

        app->loginStatusInterfaceChange();
        app->loginStatusInterfaceChange();
        // Lets work that the two notifications may have posted take place before the bar is
        // compared.
        QCoreApplication::processEvents();
        QCOMPARE(w->menuBar(), bar.data());
        QVERIFY(help && help->isVisible());
        help->hide();

        // A change of state does replace it.
        app->setSetting(u"uid"_s, signedIn ? u"0"_s : u"7"_s);
        app->loginStatusInterfaceChange();
        // Holds whether the old bar still exists or is already deleted, in which case bar.data()
        // is null.
        QVERIFY(w->menuBar() != bar.data());
        QCOMPARE(describe(w->menuBar()).first(),
                 signedIn ? u"BeforeLoginMenu 用户"_s : u"AfterLoginMenu 用户"_s);
    }

    // The window's copy of an item, the template's item and the shortcut all reach the handler
    // bound to the item's name, once each.
    void commandsReachTheHandlerOfTheirName_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("signedIn");

        QTest::newRow("help, about") << u"HelpAbout"_s << false;
        QTest::newRow("signed out, register") << u"UserRegister"_s << false;
        QTest::newRow("signed in, information") << u"UserInformation"_s << true;
        QTest::newRow("shortcuts, input") << u"ShortcutsInputFocus"_s << true;
    }
    void commandsReachTheHandlerOfTheirName()
    {
        QFETCH(QString, item);
        QFETCH(bool, signedIn);

        if (signedIn)
            QVERIFY(signIn());
        MainWindow *w = activeWindow();
        QVERIFY(w);
        int runs = 0;
        ReplacedApplication counting(*app);
        // Counts the item under test and does not pass it on, so no real action follows. Other
        // names go to the application as usual.
        counting.runMenuCommandWith = [this, &runs, item](const QString &name) {
            if (name != item)
                return app->runMenuCommand(name);
            ++runs;
            return true;
        };
        // Installed after signIn, which works on the application itself; cleanup puts the
        // application back.
        ApplicationInterface::setCurrent(&counting);

        QAction *copy = windowItem(item);
        QVERIFY(copy);
        copy->trigger();
        QCOMPARE(runs, 1);

        // The template's item has the same name but is another object, and triggering it must run
        // the handler once more, not twice by way of the copy.
        QAction *original = MainMenuBar::instance()->findChild<QAction *>(item);
        QVERIFY(original && original != copy);
        original->trigger();
        QCOMPARE(runs, 2);

        // UserRegister has no shortcut, so its row ends with two runs; the other rows reach three.
        if (!copy->shortcut().isEmpty()) {
            // Neither the template nor an earlier menu bar may make the shortcut ambiguous.
            QTest::keySequence(w, copy->shortcut());
            QCOMPARE(runs, 3);
        }
        // Register and user information would open a page if the application's own handler had run
        // as well.
        QVERIFY(m_openedUrls.isEmpty());
    }

    // Ctrl+W through the handler the application binds: the focus goes to the search field.
    void ctrlWFocusesTheSearchField()
    {
        QVERIFY(signIn());
        MainWindow *w = activeWindow();
        QVERIFY(w);
        // The focus is moved away first; if it were already in the search field, the check at the
        // end would prove nothing.
        w->RouteDetailStationList()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), w->RouteDetailStationList());
        QTest::keySequence(w, QKeySequence(u"Ctrl+W"_s));
        QCOMPARE(QApplication::focusWidget(), w->SearchRouteInput());
    }

    void editCommandsActOnTheFocusedField_data()
    {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clipboard");

        // The field holds "鞍山站" with the cursor at its end; the clipboard holds "剪贴板".
        QTest::newRow("cut") << QStringList{u"EditSelectAll"_s, u"EditCut"_s} << QString()
                             << u"鞍山站"_s;
        QTest::newRow("copy") << QStringList{u"EditSelectAll"_s, u"EditCopy"_s} << u"鞍山站"_s
                              << u"鞍山站"_s;
        // Nothing is selected, so the text goes in at the cursor: "鞍山站" plus "剪贴板".
        QTest::newRow("paste") << QStringList{u"EditPaste"_s} << u"鞍山站剪贴板"_s << u"剪贴板"_s;
        QTest::newRow("paste over all")
            << QStringList{u"EditSelectAll"_s, u"EditPaste"_s} << u"剪贴板"_s << u"剪贴板"_s;
        // Unlike cut, clear leaves the clipboard alone.
        QTest::newRow("clear") << QStringList{u"EditSelectAll"_s, u"EditClear"_s} << QString()
                               << u"剪贴板"_s;
        // Undo brings the text back but not the clipboard, which keeps what was cut. One undo may
        // take back just the cut and not the text inserted before it.
        QTest::newRow("undo") << QStringList{u"EditSelectAll"_s, u"EditCut"_s, u"EditUndo"_s}
                              << u"鞍山站"_s << u"鞍山站"_s;
    }
    void editCommandsActOnTheFocusedField()
    {
        QFETCH(QStringList, commands);
        QFETCH(QString, text);
        QFETCH(QString, clipboard);

        MainWindow *w = activeWindow();
        QVERIFY(w);
        QLineEdit *input = w->SearchRouteInput();
        input->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), input);
        // insert() leaves the cursor at the end and is part of the undo history, as typing is;
        // setText() would reset that history.
        input->insert(u"鞍山站"_s); // as typed
        QGuiApplication::clipboard()->setText(u"剪贴板"_s);

        for (const QString &command : commands) {
            QAction *item = windowItem(command);
            QVERIFY2(item, qPrintable(command));
            // trigger() opens no menu, so the focus stays in the field the command is to act on.
            item->trigger();
        }
        QCOMPARE(input->text(), text);
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    }

    void editCommandsWithoutAFocusedFieldDoNothing()
    {
        MainWindow *w = activeWindow();
        QVERIFY(w);
        w->SearchRouteInput()->setText(u"鞍山站"_s);
        w->SearchRouteInput()->selectAll();
        w->SearchRouteRouteList()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), w->SearchRouteRouteList());
        QGuiApplication::clipboard()->setText(u"剪贴板"_s);

        // Select all comes first, so that a command wrongly reaching the field would show: the cut
        // after it would empty the field and fill the clipboard with its text.
        for (const QString &command : {u"EditSelectAll"_s, u"EditCut"_s, u"EditCopy"_s,
                                       u"EditPaste"_s, u"EditClear"_s, u"EditUndo"_s})
            windowItem(command)->trigger();
        QCOMPARE(w->SearchRouteInput()->text(), u"鞍山站"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"剪贴板"_s);
        QCOMPARE(QApplication::focusWidget(), w->SearchRouteRouteList());
    }

    void websiteCommandsOpenTheirPages_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("page"); // {base} and {guid} stand for the run's values

        QTest::newRow("website, signed out") << u"HelpOpenWebsite"_s << false << u"{base}"_s;
        // The token and the uid are those signIn writes, and the last part names the page: index
        // here, account for the user information.
        QTest::newRow("website, signed in")
            << u"HelpOpenWebsite"_s << true
            << u"{base}#loginfromapp?T0k3n?Windows?1.1.0.6?7?{guid}?index"_s;
        QTest::newRow("register") << u"UserRegister"_s << false << u"{base}#register"_s;
        QTest::newRow("account") << u"UserInformation"_s << true
                                 << u"{base}#loginfromapp?T0k3n?Windows?1.1.0.6?7?{guid}?account"_s;
    }
    void websiteCommandsOpenTheirPages()
    {
        QFETCH(QString, item);
        QFETCH(bool, signedIn);
        QFETCH(QString, page);

        if (signedIn)
            QVERIFY(signIn());
        const QString guid = app->getSetting(u"guid"_s);
        // Checked before it is put into the expected address; if it were empty, a page opened
        // without it would compare as equal.
        QVERIFY(!guid.isEmpty());
        page.replace(u"{base}"_s, ServiceConfig::baseUrl()).replace(u"{guid}"_s, guid);

        QAction *action = windowItem(item);
        QVERIFY(action);
        action->trigger();
        // Compares the whole list, so a page opened twice fails as well as a wrong one.
        QCOMPARE(m_openedUrls, QStringList{page});
    }

    // Every label and both lists draw their text clearly lighter or darker than what is behind
    // it, whichever appearance the system has.
    void textIsReadableInBothAppearances_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void textIsReadableInBothAppearances()
    {
        QFETCH(bool, dark);

        MainWindow *w = MainWindow::instance();
        const QPalette palette = appearance(dark);
        QApplication::setPalette(palette);
        // One route is enough to put text into the list. Without a row its viewport would be a
        // single colour and measure 0.
        auto lines = std::make_shared<SearchRouteListData>();
        lines->init(1);
        lines->addRow(QJsonObject{{u"xianluming"_s, u"沈大线"_s}, {u"xianlubanbenid"_s, 1}});
        w->SearchRouteRouteList()->setDataSource(lines);
        w->RouteDetailStationList()->setDataSource(std::make_shared<OneRowSource>());

        // Lists are measured on their viewports, where the rows are drawn. The heading has a
        // viewport of its own and is measured apart, so readable headings cannot hide unreadable
        // rows.
        const QList<QPair<const char *, QWidget *>> areas{
            {"RouteDetailRouteName", w->RouteDetailRouteName()},
            {"RouteDetailPageNo", w->RouteDetailPageNo()},
            {"RouteDetailDataDate", w->RouteDetailDataDate()},
            {"SearchRouteRouteList", w->SearchRouteRouteList()->viewport()},
            {"RouteDetailStationList", w->RouteDetailStationList()->viewport()},
            {"RouteDetailStationList heading", w->RouteDetailStationList()->header()->viewport()},
        };
        // The change reaches the widgets through the event loop, as a system change would.
        QVERIFY(QTest::qWaitFor([&] {
            // Waits until each widget reports the new window and base colours; a picture taken
            // earlier could still show the old appearance.
            return std::all_of(areas.cbegin(), areas.cend(), [&](const auto &area) {
                const QPalette &shown = area.second->palette();
                return shown.color(QPalette::Window) == palette.color(QPalette::Window)
                       && shown.color(QPalette::Base) == palette.color(QPalette::Base);
            });
        }));

        QWidget *content = w->centralWidget();
        const QPixmap shot = content->grab();
        const QImage image = shot.toImage();
        // The picture is in device pixels, widget positions are not. At a scale of 2 the page
        // number label at (344, 74), 660 x 18, is cut out at (688, 148), 1320 x 36.
        const qreal scale = shot.devicePixelRatio();
        const auto areaOf = [&](QWidget *widget) {
            // mapTo is needed because the viewports lie inside their lists, so their own position
            // is not relative to the content.
            const QRect r(widget->mapTo(content, QPoint(0, 0)), widget->size());
            return image.copy(QRectF(r.topLeft() * scale, r.size() * scale).toRect());
        };
        for (const auto &[name, widget] : areas) {
            const int contrast = inkContrast(areaOf(widget));
            // Text drawn fully in the palette's colour differs from the window by 232 - 43 = 189
            // in dark and by 239 in light, so 100 leaves room for thin, smoothed strokes. Text in
            // the colour of its background gives 0.
            QVERIFY2(
                contrast >= 100,
                qPrintable(
                    u"%1: lightness difference %2"_s.arg(QString::fromLatin1(name)).arg(contrast)));
        }
    }
};

// The moc file included after this is needed because the Q_OBJECT class is defined in a source
// file and not in a header.
TAVRIN_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
