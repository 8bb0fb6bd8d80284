#pragma once

#include "foundation/applicationinterface.h"
#include "foundation/settingsstore.h"

#include <QApplication>
#include <QPixmap>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

class QObject;

// The application object: one per process, created before any window.
//
// It is a thin facade: the operations the program's vocabulary names on it live here, and each
// is a short call into the class that owns the concern (SettingsStore, HttpClient in service/,
// Session and Captcha in account/, the windows). Windows never include this header; they call
// those classes directly. Everything App defines lives in app/. What the windows, the session and
// the service layer ask of it is ApplicationInterface, answered in appinterface.cpp.
//
// The application object is reached through App::instance().
class App : public QApplication, public ApplicationInterface
{
    Q_OBJECT

public:
    App(int &argc, char **argv);
    ~App() override;

    static App *instance();

    // --- identity -------------------------------------------------------------------------
    static QString getAppVersion();
    // The application picture, loaded from its resource file on first use and kept.
    static const QPixmap &tavrin();

    // --- configuration seams --------------------------------------------------------------
    // The folder holding "tavrin.sqlite" is the user's Documents folder (the home folder where
    // there is none; none when neither is known) unless set before Event_Open.
    void setDocumentsFolder(const QString &folder);
    QString settingsFilePath() const;

    // --- lifecycle ------------------------------------------------------------------------
    void Event_Open();
    void Event_Activate();

    // --- settings store -------------------------------------------------------------------
    sqlExecResult sqlExec(const QString &statement, const QStringList &values = {});
    void setSetting(const QString &key, const QString &value);
    QString getSetting(const QString &key);
    void clearSettings();
    QString getUID();
    QString getToken();

    // --- service requests (service/) ------------------------------------------------------
    void httpPost(const QString &url, const QString &actionName, QObject *view,
                  const QByteArray &body, const QString &callback);
    void httpGet(const QString &url, const QString &actionName, QObject *view,
                 const QString &callback);

    // --- session (account/) ---------------------------------------------------------------
    bool forceLogin(const QString &callback, QObject *view);
    void forceLoginCallback(const QByteArray &reply, QObject *view, const QString &callback);
    QString randStr(qint64 length, bool digits, bool lowercase, bool uppercase, bool symbols);

    // --- station detail (stationdetail/) --------------------------------------------------
    void alertStationLimitation(const QString &limitation);

    // --- menus (app/ and account/) --------------------------------------------------------
    void loginStatusInterfaceChange();
    bool _UserRegister_Action(int index);
    bool _UserQuit_Action(int index);
    bool _UserLogout_Action(int index);
    bool _UserLogin_Action(int index);
    bool _UserInformation_Action(int index);
    bool _ShortcutsInputFocus_Action();
    bool _ShortcutsSearchByRoute_Action();
    bool _ShortcutsSearchByStation_Action();
    bool _HelpAbout_Action();
    bool _HelpContactAdmin_Action();
    bool _HelpOpenWebsite_Action();
    bool _EditExport_Action();

    // --- ApplicationInterface --------------------------------------------------------------
    void refreshMenus() override;
    void showStationLimitation(const QString &codes) override;
    void openStation(qint64 stationID, const QString &dataType) override;
    void openRoute(const SearchRouteDetailView &route) override;
    QWidget *mainWindow() override;
    bool runMenuCommand(const QString &itemName) override;
    bool menuCommandEnabled(const QString &itemName) override;
    QRecursiveMutex &cookieLock() override;
    QString cookies() override;
    bool updateCookies(const CookieUpdate &update) override;
    QString session() override;
    void reportTransportFailure() override;
    void reportMalformedReply() override;
    QObject *requestOwner() override;

    // The settings store's database connection, its open state and the application lock.
    SqliteDatabase &DB;
    bool &IsConnected;
    QRecursiveMutex &cs;

private:
    QString documentsFolder() const;
    void onApplicationStateChanged(Qt::ApplicationState state);

    QString m_documentsFolder;
    // An activation is being handled, or start-up's message about the settings file is up:
    // another activation does nothing meanwhile.
    bool m_activating = false;
};
