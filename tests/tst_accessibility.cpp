// Every window read as a screen reader reads it: the accessibility tree of each window is walked
// headless, and every focusable control, every list and everything that can be pressed must
// have a name. With TAVRIN_A11Y_DUMP set, the trees are printed as text.
#include "account/loginwindow.h"
#include "app/app.h"
#include "app/startup.h"
#include "controls/accessibility.h"
#include "controls/listdatasource.h"
#include "controls/searchroutebutton.h"
#include "controls/segmentedbutton.h"
#include "controls/tavrinimage.h"
#include "controls/tavrinlist.h"
#include "info/contactadminwindow.h"
#include "info/websitecreditwindow.h"
#include "mainwindow/mainwindow.h"
#include "searchreplies.h"
#include "standinfixture.h"
#include "stationdetail/stationdetailwindow.h"
#include "testmain.h"

#include <QAccessible>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMetaEnum>
#include <QProgressBar>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

enum class Window { MainSignedOut, MainWithResult, Login, About, Contact, Station };

QString roleName(QAccessible::Role role)
{
    return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role));
}

bool isItemView(QAccessible::Role role)
{
    return role == QAccessible::List || role == QAccessible::Tree || role == QAccessible::Table;
}

bool canBePressed(QAccessibleInterface *iface)
{
    QAccessibleActionInterface *actions = iface->actionInterface();
    if (!actions)
        return false;
    const QStringList names = actions->actionNames();
    return names.contains(QAccessibleActionInterface::pressAction())
           || names.contains(QAccessibleActionInterface::toggleAction());
}

// What a screen reader must be able to say something about.
// A hidden control (a station link at the end of a line) is out of everyone's reach.
bool needsName(QAccessibleInterface *iface)
{
    if (iface->state().invisible)
        return false;
    return iface->state().focusable || isItemView(iface->role()) || canBePressed(iface);
}

// Depth first, the way a screen reader's review mode goes through a window. The cells of a list
// are not children to walk: they are read through the list's table interface.
void walk(QAccessibleInterface *iface, int depth,
          const std::function<void(QAccessibleInterface *, int)> &visit)
{
    visit(iface, depth);
    if (isItemView(iface->role()))
        return;
    for (int i = 0; i < iface->childCount(); ++i) {
        if (QAccessibleInterface *child = iface->child(i))
            walk(child, depth + 1, visit);
    }
}

QString nameInCode(QAccessibleInterface *iface)
{
    return iface->object() ? iface->object()->objectName() : QString();
}

// One line per node: role, "name", (description), what it can do, {objectName}.
QString describe(QAccessibleInterface *iface)
{
    QString line = roleName(iface->role());
    const QString name = iface->text(QAccessible::Name);
    line += name.isEmpty() ? u" (no name)"_s : u" \""_s + name + u'"';
    const QString description = iface->text(QAccessible::Description);
    if (!description.isEmpty())
        line += u" ("_s + description + u')';
    if (iface->state().focusable)
        line += u" [focusable]"_s;
    if (iface->state().checked)
        line += u" [checked]"_s;
    if (canBePressed(iface))
        line += u" [press]"_s;
    if (iface->state().invisible)
        line += u" [hidden]"_s;
    const QString object = nameInCode(iface);
    if (!object.isEmpty())
        line += u" {"_s + object + u'}';
    return line;
}

// Every row of a list as its table interface gives it: cells joined by " | ", a cell's
// description in brackets.
QStringList tableRows(QWidget *list)
{
    QAccessibleTableInterface *table
        = QAccessible::queryAccessibleInterface(list)->tableInterface();
    if (!table)
        return {u"(no table interface)"_s};
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column) {
            QAccessibleInterface *cell = table->cellAt(row, column);
            QString text = cell ? cell->text(QAccessible::Name) : u"(no cell)"_s;
            if (cell && !cell->text(QAccessible::Description).isEmpty())
                text += u" ("_s + cell->text(QAccessible::Description) + u')';
            cells << text;
        }
        rows << cells.join(u" | "_s);
    }
    return rows;
}

// The rows of a list as its table interface gives them, the first few only.
QStringList describeRows(QAccessibleInterface *list, const QString &indent)
{
    QStringList lines;
    QAccessibleTableInterface *table = list->tableInterface();
    if (!table)
        return {indent + u"(no table interface)"_s};
    lines << indent + u"%1 rows, %2 columns"_s.arg(table->rowCount()).arg(table->columnCount());
    constexpr int kShown = 6;
    for (int row = 0; row < std::min(table->rowCount(), kShown); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column) {
            QAccessibleInterface *cell = table->cellAt(row, column);
            if (!cell)
                continue;
            QString text = cell->text(QAccessible::Name);
            const QString description = cell->text(QAccessible::Description);
            if (!description.isEmpty())
                text += u" ("_s + description + u')';
            cells << text;
        }
        lines << indent + u"row %1: "_s.arg(row) + cells.join(u" | "_s);
    }
    return lines;
}

QStringList dump(QWidget *window)
{
    QStringList lines;
    walk(QAccessible::queryAccessibleInterface(window), 0,
         [&](QAccessibleInterface *iface, int depth) {
             const QString indent(2 * depth, u' ');
             lines << indent + describe(iface);
             if (isItemView(iface->role()))
                 lines << describeRows(iface, indent + u"    "_s);
         });
    return lines;
}

// Lines found at two stations, in two columns.
class TwoStations : public ListDataSource
{
public:
    qint64 SectionCount() const override { return 2; }
    qint64 RowCount(qint64 section) const override { return section == 0 ? 2 : 1; }
    QStringList SectionTitle(qint64 section) const override
    {
        return {section == 0 ? u"鞍山"_s : u"鞍山西"_s, QString()};
    }
    QStringList RowData(qint64 section, qint64 row) const override
    {
        return {u"线%1-%2"_s.arg(section).arg(row), QString::number(10 * section + row)};
    }
};

// Counts the mouse presses a widget receives.
class PressCounter : public QObject
{
public:
    int presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        return false;
    }
};

// Two stations of a line as the route detail shows them.
class StationRows : public ListDataSource
{
public:
    qint64 SectionCount() const override { return 1; }
    qint64 RowCount(qint64) const override { return 2; }
    QStringList RowData(qint64, qint64 row) const override
    {
        if (row == 0)
            return {u""_s,   u"鞍山"_s, u"ASH"_s, u"AST"_s, u"沈阳局"_s,
                    u"辽"_s, u"0"_s,    u"40"_s,  u"0"_s,   u"›"_s};
        return {u"旅"_s, u"鞍山西"_s, u"ASX"_s, u"AXT"_s, u"沈阳局"_s,
                u"辽"_s, u"40"_s,     u"0"_s,   u"40"_s,  u"›"_s};
    }
};

} // namespace

Q_DECLARE_METATYPE(Window)

class TestAccessibility : public QObject
{
    Q_OBJECT

private:
    StandinFixture standin;

    QWidget *open(Window which)
    {
        switch (which) {
        case Window::MainSignedOut:
            return MainWindow::instance();
        case Window::MainWithResult: {
            MainWindow *w = MainWindow::instance();
            w->SearchRouteByCriteria()->setSelectedSegment(0);
            w->searchRouteListCallback(searchReply({2, 1}));
            w->RouteDetailStationList()->setDataSource(std::make_shared<StationRows>());
            return w;
        }
        case Window::Login: {
            LoginWindow *w = LoginWindow::instance();
            // Read once the picture has come from the service.
            const auto picture = w->findChild<TavrinImage *>(u"LoginCaptchaImg"_s);
            if (!picture || !QTest::qWaitFor([&] { return !picture->image().isNull(); }))
                return nullptr;
            return w;
        }
        case Window::About: {
            WebsiteCreditWindow *w = WebsiteCreditWindow::instance();
            w->show();
            return w;
        }
        case Window::Contact:
            return ContactAdminWindow::showShared(MainWindow::instance());
        case Window::Station: {
            // 沈阳北 in the 2021 data: five strips of line and neighbour links.
            if (!standin.signIn())
                return nullptr;
            StationDetailWindow *w = StationDetailWindow::instance();
            w->Update(10011, u"2021-01-01"_s);
            w->show();
            if (!QTest::qWaitFor(
                    [w] { return w->findChildren<SearchRouteButton *>().size() >= 5; }))
                return nullptr;
            return w;
        }
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        Startup::registerSubsystems();
        QVERIFY(standin.start());
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void init() { standin.newSettings(); }

    void cleanup()
    {
        if (LoginWindow *w = LoginWindow::existing())
            w->close();
        if (WebsiteCreditWindow *w = WebsiteCreditWindow::existing())
            w->close();
        if (ContactAdminWindow *w = ContactAdminWindow::existing())
            w->close();
        if (StationDetailWindow *w = StationDetailWindow::existing())
            w->close();
        if (MainWindow *w = MainWindow::existing())
            w->close();
        QTRY_VERIFY(!MainWindow::existing());
    }

    void everyControlHasAName_data()
    {
        QTest::addColumn<Window>("window");
        // Controls that must read as given: objectName, name, and description when not empty.
        QTest::addColumn<QList<QStringList>>("expected");

        const QList<QStringList> main{
            {u"SearchRouteInput"_s, u"搜索内容"_s},
            {u"SearchRouteSearchButton"_s, u"搜索"_s},
            {u"segment0"_s, u"按站搜索"_s},
            {u"segment1"_s, u"按线搜索"_s},
            {u"SearchRouteDataType"_s, u"数据日期"_s},
            {u"DatePickerField"_s, u"数据日期"_s},
            {u"DatePickerToday"_s, u"今天"_s},
            {u"SearchRouteRouteList"_s, u"搜索结果"_s},
            {u"RouteDetailStationList"_s, u"车站列表"_s},
        };
        QTest::newRow("main window, signed out") << Window::MainSignedOut << main;
        QTest::newRow("main window, lines found") << Window::MainWithResult << main;
        QTest::newRow("login window")
            << Window::Login
            << QList<QStringList>{
                   {u"LoginUsername"_s, u"用户名："_s},
                   {u"LoginPassword"_s, u"密码："_s},
                   {u"LoginCaptcha"_s, u"验证码："_s},
                   {u"LoginCaptchaImg"_s, u"验证码"_s, u"点击换一张"_s, u"Graphic"_s},
                   {u"LoginButton"_s, u"登录"_s},
                   {u"LoginCloseButton"_s, u"取消"_s},
               };
        QTest::newRow("about window")
            << Window::About
            << QList<QStringList>{{u"WebsiteCreditIcon"_s, u"软件图标"_s, u""_s, u"Graphic"_s}};
        QTest::newRow("contact window")
            << Window::Contact << QList<QStringList>{{u"ContactAdminTitle"_s, u"联系站长"_s}};
        QTest::newRow("station window")
            << Window::Station
            << QList<QStringList>{{u"StationDetailScrollBar"_s, u"车站详情滚动条"_s},
                                  {u"StationDetailStationServiceLimitation"_s, u"营业办理限制"_s,
                                   u""_s, u"Link"_s},
                                  // The last strip: the second pass of the loop line.
                                  {u"RouteName"_s, u"线路 沈阳环线"_s, u""_s, u"Link"_s}};
    }

    void everyControlHasAName()
    {
        QFETCH(Window, window);
        QFETCH(QList<QStringList>, expected);

        QWidget *w = open(window);
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        if (qEnvironmentVariableIsSet("TAVRIN_A11Y_DUMP")) // for reading the trees by eye
            qInfo().noquote() << u'\n' + dump(w).join(u'\n');

        QStringList unnamed;
        QHash<QString, QAccessibleInterface *> byName;
        walk(QAccessible::queryAccessibleInterface(w), 0, [&](QAccessibleInterface *iface, int) {
            if (needsName(iface) && iface->text(QAccessible::Name).trimmed().isEmpty())
                unnamed << describe(iface);
            if (!nameInCode(iface).isEmpty())
                byName.insert(nameInCode(iface), iface);
        });
        QVERIFY2(unnamed.isEmpty(), qPrintable(u"without a name:\n  "_s + unnamed.join(u"\n  "_s)));

        for (const QStringList &control : expected) {
            QAccessibleInterface *iface = byName.value(control.at(0));
            QVERIFY2(iface, qPrintable(control.at(0) + u" is not in the tree"_s));
            QCOMPARE(iface->text(QAccessible::Name), control.at(1));
            if (control.size() > 2)
                QCOMPARE(iface->text(QAccessible::Description), control.at(2));
            if (control.size() > 3)
                QCOMPARE(roleName(iface->role()), control.at(3));
        }
    }

    // The result list as a screen reader's table: rows as shown, header rows described as
    // groups that can be collapsed, a collapsed section's rows gone, and a new search read anew.
    void resultListReadsAsATable()
    {
        MainWindow *w = MainWindow::instance();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        TavrinList *list = w->SearchRouteRouteList();
        w->SearchRouteByCriteria()->setSelectedSegment(0);
        w->searchRouteListCallback(searchReply({2, 1}));
        QCOMPARE(tableRows(list), (QStringList{u"站0 (分组)"_s, u"线0-0"_s, u"线0-1"_s,
                                               u"站1 (分组)"_s, u"线1-0"_s}));
        QAccessibleTableInterface *table
            = QAccessible::queryAccessibleInterface(list)->tableInterface();
        QVERIFY(table->cellAt(0, 0)->state().expandable);
        QVERIFY(table->cellAt(0, 0)->state().expanded);
        QVERIFY(!table->cellAt(1, 0)->state().expandable);

        list->collapse(list->indexOfRow(0));
        QCOMPARE(tableRows(list), (QStringList{u"站0 (分组)"_s, u"站1 (分组)"_s, u"线1-0"_s}));

        // Lines at one station only: a flat list without header rows.
        w->searchRouteListCallback(searchReply({2}));
        QTRY_COMPARE(tableRows(list), (QStringList{u"线0-0"_s, u"线0-1"_s}));
    }

    // A cell reads the text the paint hook gives it, without the prefix and suffix drawn
    // around it; a header row's title cells read as they are.
    void listCellsReadAsShown()
    {
        TavrinList list;
        list.setColumnCount(2);
        list.setDisclosureEnabled(true);
        list.setCellPaintHook([](TavrinList::CellStyle &style) {
            style.prefix = u"【"_s;
            style.suffix = u"】"_s;
            style.bold = true;
            if (style.column == 1 && !style.header)
                style.text += u" km"_s;
        });
        list.setDataSource(std::make_shared<TwoStations>());
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCOMPARE(tableRows(&list),
                 (QStringList{u"鞍山 (分组) | "_s, u"线0-0 | 0 km"_s, u"线0-1 | 1 km"_s,
                              u"鞍山西 (分组) | "_s, u"线1-0 | 10 km"_s}));
    }

    // A link label reads as a link by its text, plain or rich, also when a reader asked for it
    // before it was marked; pressing it delivers the click its owner acts on.
    void linkLabelsReadAsLinks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Qt::TextFormat>("format");
        QTest::newRow("plain text") << u"沈大线"_s << Qt::PlainText;
        QTest::newRow("rich text") << u"<b>沈大线</b>"_s << Qt::RichText;
    }

    void linkLabelsReadAsLinks()
    {
        QFETCH(QString, text);
        QFETCH(Qt::TextFormat, format);
        QWidget window;
        auto *label = new QLabel(text, &window);
        label->setTextFormat(format);
        PressCounter counter;
        label->installEventFilter(&counter);
        QCOMPARE(QAccessible::queryAccessibleInterface(label)->role(), QAccessible::StaticText);

        Accessibility::setLink(label);
        QAccessibleInterface *link = QAccessible::queryAccessibleInterface(label);
        QCOMPARE(link->role(), QAccessible::Link);
        QCOMPARE(link->text(QAccessible::Name), u"沈大线"_s);
        QVERIFY(link->state().linked);
        QCOMPARE(link->parent()->object(), &window);
        QVERIFY(canBePressed(link));
        link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(counter.presses, 1);
        label->setEnabled(false);
        link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(counter.presses, 1);
    }

    // Pressing the captcha picture through the tree asks for a new picture, as a click does.
    void captchaPictureCanBePressed()
    {
        auto *w = qobject_cast<LoginWindow *>(open(Window::Login));
        QVERIFY(w);
        const QString first = w->randt();
        QAccessibleInterface *picture
            = QAccessible::queryAccessibleInterface(w->findChild<QWidget *>(u"LoginCaptchaImg"_s));
        picture->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(w->randt() != first);
        // The new picture arrives before the window closes.
        const auto *wheel = w->findChild<QProgressBar *>(u"LoginCaptchaProgressWheel"_s);
        QTRY_VERIFY(wheel->isHidden());
    }
};

TAVRIN_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
