#include "app.h"

#include "foundation/appidentity.h"
#include "foundation/chineseui.h"
#include "foundation/extensions.h"
#include "foundation/mainmenubar.h"

#include "account/captcha.h"
#include "account/session.h"
#include "mainwindow/mainwindow.h"
#include "service/actionnames.h"
#include "service/httpclient.h"
#include "service/myhttpsocket.h"
#include "service/networkaccess.h"
#include "stationdetail/stationlimitation.h"

#include <QDir>
#include <QImageReader>
#include <QLineEdit>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QStandardPaths>

namespace {

const QString kSettingsFileName = QStringLiteral("tavrin.sqlite");
constexpr int kPictureMemoryLimitMiB = 32;

} // namespace

App::App(int &argc, char **argv)
    : QApplication(argc, argv)
    , DB(SettingsStore::instance().DB)
    , IsConnected(SettingsStore::instance().IsConnected)
    , cs(SettingsStore::instance().cs)
{
    // The resources live in a static library: register them explicitly.
    Q_INIT_RESOURCE(resources);
    // No picture the client shows comes near this; a small file claiming a huge one (a picture
    // bomb) is refused before memory is taken for it.
    QImageReader::setAllocationLimit(kPictureMemoryLimitMiB);
    setApplicationName(QStringLiteral("Tavrin"));
    // No display name: the platform would append it to every window title, and the titles are
    // meant to read exactly as each window sets them.
    setApplicationVersion(getAppVersion());
    setOrganizationName(QStringLiteral("Quorvel"));
    // Qt's own texts in Chinese like every other; without the translation they stay English.
    ChineseUi::installQtTranslation();
    ChineseUi::useSansSerifFont();
    connect(this, &QGuiApplication::applicationStateChanged, this, &App::onApplicationStateChanged);
}

App::~App()
{
    // Requests still in flight end here, while the application object is whole.
    qDeleteAll(findChildren<MyHTTPSocket *>(Qt::FindDirectChildrenOnly));
    if (ApplicationInterface::current() == this)
        ApplicationInterface::setCurrent(nullptr);
    NetworkAccess::release();
    AppIdentity::release();
    SettingsStore::instance().close();
}

App *App::instance()
{
    return static_cast<App *>(QCoreApplication::instance());
}

QString App::getAppVersion()
{
    return AppIdentity::version();
}

const QPixmap &App::tavrin()
{
    return AppIdentity::picture();
}

// The Documents folder, or the home folder where there is none. A relative path would follow
// the working directory and pick up whatever "tavrin.sqlite" lies there: with neither folder
// known as an absolute path the result is empty and the store stays closed.
QString App::documentsFolder() const
{
    if (!m_documentsFolder.isEmpty())
        return m_documentsFolder;
    for (const auto location : {QStandardPaths::DocumentsLocation, QStandardPaths::HomeLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty() && QDir::isAbsolutePath(folder))
            return folder;
    }
    return QString();
}

// A folder given on the command line is taken relative to the directory the client started in.
void App::setDocumentsFolder(const QString &folder)
{
    m_documentsFolder = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

QString App::settingsFilePath() const
{
    const QString folder = documentsFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(kSettingsFileName);
}

// Opens the settings database, creating it on first start (SettingsStore::open). A file that
// cannot be used costs one message, naming it and why, and the stored session: the run goes on
// signed out with a store in memory, so that signing in still works until the client quits,
// and the file is left as it was.
void App::Event_Open()
{
    // Never a path relative to the working folder: without a folder no file is used.
    const QString path = settingsFilePath();
    QString reason = QStringLiteral("找不到文稿文件夹，也找不到主文件夹");
    if (!path.isEmpty() && SettingsStore::instance().open(path, &reason))
        return;
    SettingsStore::instance().openForThisRunOnly();
    // The box runs an event loop before start-up has made the main window; an activation in it
    // is left to the window's own opening.
    const QScopedValueRollback opening(m_activating, true);
    Extensions::MsgBox(
        QStringLiteral("数据库错误"),
        QStringLiteral(
            "无法使用设置文件“%1”：%2。\n\n程序以未登录状态继续运行。这次登录后，登录信息"
            "只保留到程序退出，不会写入这个文件。")
            .arg(path.isEmpty() ? kSettingsFileName : QDir::toNativeSeparators(path), reason),
        QStringLiteral("OK"));
}

void App::onApplicationStateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive)
        Event_Activate();
}

// --- settings store -------------------------------------------------------------------------

sqlExecResult App::sqlExec(const QString &statement, const QStringList &values)
{
    return SettingsStore::instance().sqlExec(statement, values);
}

void App::setSetting(const QString &key, const QString &value)
{
    SettingsStore::instance().setSetting(key, value);
}

QString App::getSetting(const QString &key)
{
    return SettingsStore::instance().getSetting(key);
}

void App::clearSettings()
{
    SettingsStore::instance().clearSettings();
}

QString App::getUID()
{
    return SettingsStore::instance().getUID();
}

QString App::getToken()
{
    return SettingsStore::instance().getToken();
}

// --- service requests -----------------------------------------------------------------------

void App::httpPost(const QString &url, const QString &actionName, QObject *view,
                   const QByteArray &body, const QString &callback)
{
    HttpClient::post(url, actionName, view, body, callback);
}

void App::httpGet(const QString &url, const QString &actionName, QObject *view,
                  const QString &callback)
{
    HttpClient::get(url, actionName, view, callback);
}

// --- session --------------------------------------------------------------------------------

bool App::forceLogin(const QString &callback, QObject *view)
{
    return Session::forceLogin(callback, view);
}

void App::forceLoginCallback(const QByteArray &reply, QObject *view, const QString &callback)
{
    Session::forceLoginCallback(reply, view, callback);
}

QString App::randStr(qint64 length, bool digits, bool lowercase, bool uppercase, bool symbols)
{
    return Captcha::randStr(length, digits, lowercase, uppercase, symbols);
}

// Each activation revalidates a signed-in session and brings the menus and the focus back.
// A message box shown from here (the settings file unusable, say) gives the activation back to
// the application when it closes, on some platforms before the box has returned: that is still
// the activation being handled, not a new one, or each box would open the next inside itself.
void App::Event_Activate()
{
    if (m_activating)
        return;
    const QScopedValueRollback activating(m_activating, true);
    MainMenuBar::instance();
    if (Session::signedIn())
        forceLogin(ActionNames::NoContinuation, this);
    loginStatusInterfaceChange();
    MainWindow::instance()->SearchRouteInput()->setFocus(Qt::ActiveWindowFocusReason);
}

// The main window's menus for the current session state: copies of the template's menus,
// without the "用户" menu of the other state. A bar that already shows the state is kept, so a
// menu the user has open stays open through activations and revalidation replies.
void App::loginStatusInterfaceChange()
{
    // Read once: with the settings file unusable, each read would show its own message.
    const bool loggedIn = Session::signedIn();
    const QString userMenu
        = loggedIn ? QStringLiteral("AfterLoginMenu") : QStringLiteral("BeforeLoginMenu");
    if (MainWindow::instance()->menuBar()->findChild<QMenu *>(userMenu, Qt::FindDirectChildrenOnly))
        return;
    auto *bar = new QMenuBar;
    const QList<QMenu *> menus = MainMenuBar::instance()->menusByPosition();
    for (qsizetype position = 0; position < menus.size(); ++position) {
        if ((loggedIn && position == 0) || (!loggedIn && position == 1))
            continue;
        bar->addMenu(MainMenuBar::copyMenu(menus.at(position), bar));
    }
    MainWindow::instance()->setMenuBar(bar);
    bar->show(); // at once, so the new menus' shortcuts work before the next layout pass
}

// --- station detail -------------------------------------------------------------------------

void App::alertStationLimitation(const QString &limitation)
{
    StationLimitation::alertStationLimitation(limitation);
}
