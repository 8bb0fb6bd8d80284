#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// A small owner of one SQLite connection. Statements take their values as bound parameters
// only; nothing is ever spliced into SQL text.
class SqliteDatabase
{
public:
    using Row = QHash<QString, QString>;

    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    // Opens an existing database file for reading and writing; never creates one, and never
    // follows a symbolic link at the path. Fails for a file that is read-only, locked by
    // another process or not a database; code is then SQLite's result code.
    bool open(const QString &path, QString *error = nullptr, int *code = nullptr);
    // Opens a new database that lives in memory until it is closed.
    bool openInMemory();
    void close();
    bool isOpen() const { return m_db != nullptr; }

    // Runs one statement with values bound in order. When rows is given, the statement's rows
    // are collected into it (a NULL column reads as empty text).
    bool exec(const QString &statement, const QStringList &values, QList<Row> *rows,
              QString *error);

    bool hasTable(const QString &name, bool *ok = nullptr);
    // A number that changes whenever another connection, in this process or another, commits
    // to the file (this connection's own commits leave it alone); nothing when it cannot be
    // read. Its statement is prepared once per connection.
    std::optional<qint64> dataVersion();
    // True while a transaction is open on the connection (it is not in autocommit).
    bool inTransaction() const;
    // SQLite's result code of the last statement that failed.
    int errorCode() const;

private:
    bool connect(const QByteArray &file, int flags, QString *error, int *code);
    QString lastError() const;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_dataVersion = nullptr; // "PRAGMA data_version", finalized on close
};
