#pragma once

#include "sqlitedatabase.h"

#include <QApplication>
#include <QPixmap>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <optional>

class QObject;

// One row of a query, column name -> text (a NULL column reads as empty text).
using SqlRow = QHash<QString, QString>;
using SqlRowSet = QList<SqlRow>;

// Result of one statement run by App::sqlExec.
struct sqlExecResult
{
    bool status = false;
    QString msg;
    std::optional<SqlRowSet> result; // rows of a query; empty for other statements and failures
};

// The application object: one per process, created before any window.
//
// It is a thin facade: the operations the rest of the program calls on it live here by name,
// but their bodies live with the subsystem that owns the concern (settings store in
// app/settingsstore.cpp, requests in service/, the session in account/, menu commands in
// app/menucommands.cpp).
//
// The global accessor of the written design, App(), is App::instance() in C++.
class App : public QApplication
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
    // Folder holding "tavrin.sqlite": the user's Documents folder (the home folder where there is
    // none; empty when neither is known) unless set before Event_Open.
    QString documentsFolder() const;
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
    void addDefaultSettings();
    QString getUID();
    QString getToken();

    // --- service requests (service/) ------------------------------------------------------
    void httpPost(const QString &url, const QString &actionName, QObject *view,
                  const QByteArray &body, const QString &callback);
    void httpGet(const QString &url, const QString &actionName, QObject *view,
                 const QString &callback);

    // --- session (account/) ---------------------------------------------------------------
    void loginByToken(QObject *view, const QString &callback);
    bool forceLogin(const QString &callback, QObject *view);
    void forceLoginCallback(const QByteArray &reply, QObject *view, const QString &callback);
    QString randStr(qint64 length, bool digits, bool lowercase, bool uppercase, bool symbols);
    QString requestCaptcha(const QString &actionName, QObject *view);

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

    // The database connection, its open state and the application lock.
    SqliteDatabase DB;
    bool IsConnected = false;
    QRecursiveMutex cs;

private:
    void onApplicationStateChanged(Qt::ApplicationState state);
    bool createSettingsFile();

    QString m_documentsFolder;
};
