#include "sqlitedatabase.h"

#include <sqlite3.h>

#include <memory>

namespace {

struct StatementDeleter
{
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

SqliteDatabase::~SqliteDatabase()
{
    close();
}

bool SqliteDatabase::open(const QString &path, QString *error, int *code)
{
    return connect(path.toUtf8(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, error, code);
}

bool SqliteDatabase::openInMemory()
{
    return connect(QByteArrayLiteral(":memory:"),
                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY, nullptr,
                   nullptr);
}

bool SqliteDatabase::connect(const QByteArray &file, int flags, QString *error, int *code)
{
    close();
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(file.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        setError(error, db ? QString::fromUtf8(sqlite3_errmsg(db))
                           : QString::fromUtf8(sqlite3_errstr(rc)));
        if (code)
            *code = rc;
        sqlite3_close(db);
        return false;
    }
    m_db = db;
    sqlite3_extended_result_codes(m_db, 1);
    // A file someone else put at the path may carry triggers and views: they run plain SQL
    // only, never a function or virtual table that reaches beyond it, and nothing can switch
    // this connection into writing the file's structure directly. Deleted values are
    // overwritten on disk rather than left readable in free pages (some builds of SQLite do
    // that by default, others not). Unknown pragmas are ignored by an older SQLite.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_exec(m_db, "PRAGMA trusted_schema = OFF; PRAGMA secure_delete = ON;", nullptr, nullptr,
                 nullptr);
    // A file held by another process is reported, not waited on for long.
    sqlite3_busy_timeout(m_db, 500);

    // SQLite falls back to read-only silently; a store that cannot keep what it is given is
    // not usable.
    if (sqlite3_db_readonly(m_db, "main") == 1) {
        setError(error, QStringLiteral("the database file is read-only"));
        if (code)
            *code = SQLITE_READONLY;
        close();
        return false;
    }
    // Reading the schema proves the file is a database and not locked; it writes nothing.
    if (!exec(QStringLiteral("SELECT count(*) FROM sqlite_master"), {}, nullptr, nullptr)) {
        setError(error, lastError());
        if (code)
            *code = errorCode();
        close();
        return false;
    }
    return true;
}

void SqliteDatabase::close()
{
    sqlite3_finalize(m_dataVersion);
    m_dataVersion = nullptr;
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

bool SqliteDatabase::exec(const QString &statement, const QStringList &values, QList<Row> *rows,
                          QString *error)
{
    if (!m_db) {
        setError(error, QStringLiteral("database is not open"));
        return false;
    }
    const QByteArray sql = statement.toUtf8();
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK) {
        setError(error, lastError());
        return false;
    }
    Statement stmt(raw);
    if (!stmt) // only blanks or a comment: nothing to run
        return true;

    if (values.size() > sqlite3_bind_parameter_count(stmt.get())) {
        setError(error, QStringLiteral("more values than parameters"));
        return false;
    }
    for (int i = 0; i < values.size(); ++i) {
        const QByteArray v = values.at(i).toUtf8();
        if (sqlite3_bind_text(stmt.get(), i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT)
            != SQLITE_OK) {
            setError(error, lastError());
            return false;
        }
    }

    for (;;) {
        const int rc = sqlite3_step(stmt.get());
        if (rc == SQLITE_DONE)
            return true;
        if (rc != SQLITE_ROW) {
            setError(error, lastError());
            return false;
        }
        if (!rows)
            continue;
        Row row;
        const int columns = sqlite3_column_count(stmt.get());
        for (int c = 0; c < columns; ++c) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), c));
            const int bytes = sqlite3_column_bytes(stmt.get(), c);
            row.insert(QString::fromUtf8(sqlite3_column_name(stmt.get(), c)),
                       text ? QString::fromUtf8(text, bytes) : QString());
        }
        rows->append(row);
    }
}

bool SqliteDatabase::hasTable(const QString &name, bool *ok)
{
    QList<Row> rows;
    const bool ran
        = exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"),
               {name}, &rows, nullptr);
    if (ok)
        *ok = ran;
    return ran && !rows.isEmpty();
}

std::optional<qint64> SqliteDatabase::dataVersion()
{
    if (!m_db)
        return std::nullopt;
    if (!m_dataVersion
        && sqlite3_prepare_v3(m_db, "PRAGMA data_version", -1, SQLITE_PREPARE_PERSISTENT,
                              &m_dataVersion, nullptr)
               != SQLITE_OK) {
        sqlite3_finalize(m_dataVersion);
        m_dataVersion = nullptr;
        return std::nullopt;
    }
    std::optional<qint64> version;
    if (sqlite3_step(m_dataVersion) == SQLITE_ROW)
        version = sqlite3_column_int64(m_dataVersion, 0);
    sqlite3_reset(m_dataVersion);
    return version;
}

bool SqliteDatabase::inTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

int SqliteDatabase::errorCode() const
{
    return m_db ? sqlite3_extended_errcode(m_db) : SQLITE_OK;
}

QString SqliteDatabase::lastError() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
}
