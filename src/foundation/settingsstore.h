#pragma once

#include "sqlitedatabase.h"

#include <QHash>
#include <QList>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One row of a query, column name -> text (a NULL column reads as empty text).
using SqlRow = QHash<QString, QString>;
using SqlRowSet = QList<SqlRow>;

// Result of one statement run by sqlExec.
struct sqlExecResult
{
    bool status = false;
    QString msg;
    std::optional<SqlRowSet> result; // rows of a query; empty for other statements and failures
};

// The local settings file "tavrin.sqlite": text values under text keys in the table
// "settings". One store per process; windows and the session read and write it here, and the
// application object names the same operations for the rest of the program.
class SettingsStore
{
public:
    static SettingsStore &instance();

    // Opens the file at path, creating it (owner-only) with its table and identifier on first
    // start. A file that cannot be used (not a regular file of the user's own that the user can
    // write, not a database, another program's database, locked) is left as it was: false,
    // with the reason in words for the user, and the store closed. Every operation of a closed
    // store reports it.
    bool open(const QString &path, QString *reason = nullptr);
    // Opens a store that lives in memory until the client quits, with its table, defaults and
    // a fresh identifier: what the run keeps when it has no settings file it can use.
    bool openForThisRunOnly();
    void close();

    sqlExecResult sqlExec(const QString &statement, const QStringList &values = {});
    void setSetting(const QString &key, const QString &value);
    // Replaces key's value with what update makes of the stored one (nothing: left as it is),
    // in one immediate transaction, so another instance cannot write the key in between.
    // False, with the database's reason, when it could not be done.
    bool updateSetting(const QString &key,
                       const std::function<std::optional<QString>(const QString &)> &update,
                       QString *error = nullptr);
    // Stores every pair in one transaction: all of them, or none.
    bool setSettings(const QList<QPair<QString, QString>> &values, QString *error = nullptr);
    QString getSetting(const QString &key);
    // Removes every setting except "guid" and writes the defaults, in one transaction: the
    // session is either forgotten whole or left as it was. False, with the database's reason,
    // when it could not be done.
    bool clearSettings(QString *error = nullptr);
    void addDefaultSettings();
    QString getUID();
    QString getToken();
    // A user is signed in when the stored uid is not "0".
    bool signedIn();

    SqliteDatabase DB;
    bool IsConnected = false;
    // The application's re-entrant lock: held while the stored cookies are read or rewritten.
    QRecursiveMutex cs;

private:
    SettingsStore() = default;
    bool openFile(const QString &path, QString *why);
    // Whether the open database is a settings file of this program (or an empty database, as
    // a start that died between making the file and its table leaves); hasTable tells which.
    bool isSettingsDatabase(bool *hasTable, QString *why);
    // Creates the table, the defaults and the identifier; closes the store when it cannot.
    bool addTable();
    // Runs work in one transaction, or in a savepoint inside a transaction already open. The
    // outermost one is immediate: it holds the file's write lock from its first statement, so
    // no other connection commits between its reads and its writes. Everything work did is
    // undone when it or the commit fails; the reason is then in error.
    bool transaction(const std::function<bool(QString *error)> &work, QString *error = nullptr);
    // The file is rewritten without its free pages once they take kMostFreeBytes: a value that
    // made it large (a long reply) leaves nothing behind when it is replaced. Small changes
    // free a page or two and leave the file as it is.
    void compactWhenMostlyFree();
    static constexpr qint64 kMostFreeBytes = 1024 * 1024;
    // Deletes key's row and inserts the new one; for use inside a transaction.
    bool replaceSetting(const QString &key, const QString &value, QString *error);
    // Forgets every value read so far.
    void forgetReads();

    // Values read by getSetting, kept until this process writes to the file or another
    // connection commits to it (seen by the file's data version): every request reads the
    // cookie jar, which would otherwise cost a query each time.
    QHash<QString, QString> m_reads;
    std::optional<qint64> m_readsVersion;
};
