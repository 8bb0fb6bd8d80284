#include "app.h"

#include "appidentity.h"
#include "extensions.h"
#include "service/myhttpsocket.h"
#include "service/networkaccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kSettingsFileName = QStringLiteral("tavrin.sqlite");
const QString kCreateTable = QStringLiteral("CREATE TABLE IF NOT EXISTS settings (ID INTEGER, key "
                                            "TEXT UNIQUE, value TEXT, PRIMARY KEY(ID));");

} // namespace

App::App(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // The resources live in a static library: register them explicitly.
    Q_INIT_RESOURCE(resources);
    setApplicationName(QStringLiteral("Tavrin"));
    // No display name: the platform would append it to every window title, and the titles are
    // meant to read exactly as each window sets them.
    setApplicationVersion(getAppVersion());
    setOrganizationName(QStringLiteral("Quorvel"));
    connect(this, &QGuiApplication::applicationStateChanged, this, &App::onApplicationStateChanged);
}

App::~App()
{
    // Requests still in flight end here, while the application object is whole.
    qDeleteAll(findChildren<MyHTTPSocket *>(Qt::FindDirectChildrenOnly));
    NetworkAccess::release();
    AppIdentity::release();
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

// Opens the settings database, creating it on first start. A healthy existing file is only
// read here; a file that cannot be used leaves the store closed (IsConnected false), and every
// later settings operation then reports it.
void App::Event_Open()
{
    DB.close();
    IsConnected = false;
    const QString path = settingsFilePath();
    if (path.isEmpty())
        return;

    if (!QFileInfo::exists(path)) {
        if (!createSettingsFile())
            return;
        if (!DB.open(path))
            return;
        IsConnected = true;
    } else {
        if (!DB.open(path))
            return;
        IsConnected = true;
        // A start that died between creating the file and its table leaves a database without
        // the table; it gets the table and an identifier now. A healthy file is not written.
        bool ok = false;
        if (DB.hasTable(QStringLiteral("settings"), &ok) || !ok)
            return;
    }

    if (!sqlExec(kCreateTable).status) {
        IsConnected = false;
        DB.close();
        return;
    }
    addDefaultSettings();
    setSetting(QStringLiteral("guid"), Extensions::getGUID());
}

bool App::createSettingsFile()
{
    const QString folder = documentsFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    // Created owner-only before SQLite touches it; SQLite's journal files follow its mode.
    QFile file(settingsFilePath());
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void App::onApplicationStateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive)
        Event_Activate();
}
