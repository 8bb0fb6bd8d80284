#include "settingsstore.h"

#include "extensions.h"
#include "settingsfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>

#include <sqlite3.h>

namespace {

const QString kNotConnected = QStringLiteral("数据库失败");
const QString kCreateTable = QStringLiteral("CREATE TABLE IF NOT EXISTS settings (ID INTEGER, key "
                                            "TEXT UNIQUE, value TEXT, PRIMARY KEY(ID));");

// Folders made for the file are the owner's only (on Windows the user's profile already keeps
// them to the user); folders already there are left as they are.
bool makeFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).path();
    return parent != folder && makeFolder(parent)
           && QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                       | QFileDevice::ExeOwner);
#else
    return QDir().mkpath(folder);
#endif
}

// SQLite's reason for not opening a file, in words for the user.
QString reasonOf(int code, const QString &error)
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("另一个程序正在使用它");
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return QStringLiteral("它已损坏，或者不是数据库");
    case SQLITE_READONLY:
        return QStringLiteral("这个文件不可写");
    default:
        return QStringLiteral("无法打开它（%1）").arg(error);
    }
}

// Created owner-only before SQLite touches it; SQLite's journal files follow its mode.
bool createSettingsFile(const QString &path)
{
    const QString folder = QFileInfo(path).path();
    if (folder.isEmpty() || !makeFolder(folder))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

SettingsStore &SettingsStore::instance()
{
    static SettingsStore store;
    return store;
}

// A healthy existing file is only read here; a file that cannot be used is left as it was and
// the store stays closed.
bool SettingsStore::open(const QString &path, QString *reason)
{
    close();
    QString why;
    if (openFile(path, &why))
        return true;
    close();
    if (reason)
        *reason = why;
    return false;
}

bool SettingsStore::openFile(const QString &path, QString *why)
{
    const bool created = !SettingsFile::isThere(path);
    if (created && !createSettingsFile(path)) {
        *why = QStringLiteral("无法在这个位置创建它");
        return false;
    }
    // Checked before SQLite opens it, and held open meanwhile, so that what SQLite opens is the
    // file that was checked.
    const SettingsFile file(path);
    if (!file.usable(why))
        return false;
    QString error;
    int code = 0;
    if (!DB.open(path, &error, &code)) {
        *why = reasonOf(code, error);
        return false;
    }
    if (!file.isStillAt(path)) {
        *why = QStringLiteral("它在打开时被换掉了");
        return false;
    }
    bool hasTable = false;
    if (!created && !isSettingsDatabase(&hasTable, why))
        return false;
    file.keepToOwner();
    IsConnected = true;
    // A start that died between creating the file and its table left an empty database; it
    // gets the table and an identifier now. A healthy file is not written.
    return hasTable || addTable();
}

bool SettingsStore::openForThisRunOnly()
{
    close();
    if (!DB.openInMemory())
        return false;
    IsConnected = true;
    return addTable();
}

bool SettingsStore::addTable()
{
    if (!sqlExec(kCreateTable).status) {
        close();
        return false;
    }
    addDefaultSettings();
    setSetting(QStringLiteral("guid"), Extensions::getGUID());
    return true;
}

// What this program makes is the table "settings" with its key and value, and nothing else;
// SQLite's own objects (the table's index) aside. Any other table, view, index or trigger was
// put there by someone else: a trigger would see every value written, and a database of
// another program must not get our table and rows written into it.
bool SettingsStore::isSettingsDatabase(bool *hasTable, QString *why)
{
    const QString corrupt = QStringLiteral("它已损坏，或者不是数据库");
    const QString foreign = QStringLiteral("它不是本程序的设置文件");
    QList<SqlRow> rows;
    QString error;
    if (!DB.exec(QStringLiteral("PRAGMA quick_check"), {}, &rows, &error)) {
        *why = reasonOf(DB.errorCode(), error);
        return false;
    }
    if (rows.size() != 1 || rows.first().value(QStringLiteral("quick_check")) != u"ok") {
        *why = corrupt;
        return false;
    }
    rows.clear();
    if (!DB.exec(QStringLiteral("SELECT type, name FROM sqlite_master"), {}, &rows, &error)) {
        *why = reasonOf(DB.errorCode(), error);
        return false;
    }
    for (const SqlRow &row : std::as_const(rows)) {
        const QString name = row.value(QStringLiteral("name"));
        if (name.startsWith(QLatin1String("sqlite_")))
            continue;
        if (row.value(QStringLiteral("type")) != u"table" || name != u"settings") {
            *why = foreign;
            return false;
        }
        *hasTable = true;
    }
    if (!*hasTable)
        return true;
    rows.clear();
    DB.exec(QStringLiteral("SELECT name FROM pragma_table_info('settings')"), {}, &rows, nullptr);
    QStringList columns;
    for (const SqlRow &row : std::as_const(rows))
        columns << row.value(QStringLiteral("name"));
    if (!columns.contains(QStringLiteral("key")) || !columns.contains(QStringLiteral("value"))) {
        *why = foreign;
        return false;
    }
    return true;
}

void SettingsStore::close()
{
    forgetReads();
    DB.close();
    IsConnected = false;
}

sqlExecResult SettingsStore::sqlExec(const QString &statement, const QStringList &values)
{
    sqlExecResult r;
    if (!IsConnected) {
        // One box at a time: a box runs an event loop, in which an activation or a reply would
        // otherwise open the next one inside it, without end.
        static bool showing = false;
        if (!showing) {
            const QScopedValueRollback guard(showing, true);
            Extensions::MsgBox(QStringLiteral("数据库错误"), QStringLiteral("连接本地数据库失败。"),
                               QStringLiteral("OK"));
        }
        r.status = false;
        r.msg = kNotConnected;
        return r;
    }
    // Queries are told by their first word, without skipping leading blanks.
    const bool query = statement.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
    if (!query)
        forgetReads(); // whatever the statement changes, also when it fails half-way
    SqlRowSet rows;
    QString error;
    if (!DB.exec(statement, values, query ? &rows : nullptr, &error)) {
        r.status = false;
        r.msg = error;
        return r;
    }
    r.status = true;
    if (query)
        r.result = std::move(rows);
    return r;
}

// The old row is replaced inside one transaction, so a failed insert never loses the old value.
void SettingsStore::setSetting(const QString &key, const QString &value)
{
    transaction([&](QString *error) { return replaceSetting(key, value, error); });
}

bool SettingsStore::setSettings(const QList<QPair<QString, QString>> &values, QString *error)
{
    return transaction(
        [&](QString *reason) {
            for (const auto &[key, value] : values) {
                if (!replaceSetting(key, value, reason))
                    return false;
            }
            return true;
        },
        error);
}

bool SettingsStore::replaceSetting(const QString &key, const QString &value, QString *error)
{
    sqlExecResult r = sqlExec(QStringLiteral("DELETE FROM settings WHERE key = ?"), {key});
    if (r.status)
        r = sqlExec(QStringLiteral("INSERT INTO settings (key, value) VALUES (?, ?)"),
                    {key, value});
    if (!r.status)
        *error = r.msg;
    return r.status;
}

bool SettingsStore::transaction(const std::function<bool(QString *)> &work, QString *error)
{
    const bool outermost = !DB.inTransaction();
    const sqlExecResult begin = sqlExec(outermost ? QStringLiteral("BEGIN IMMEDIATE")
                                                  : QStringLiteral("SAVEPOINT store_work"));
    if (!begin.status) {
        if (error)
            *error = begin.msg;
        return false;
    }
    QString reason;
    bool ok = work(&reason);
    if (ok) {
        // The commit fails while another connection reads the file past the busy timeout. The
        // transaction would then stay open, and every later write would only look stored.
        const sqlExecResult end
            = sqlExec(outermost ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE store_work"));
        ok = end.status;
        if (!ok)
            reason = end.msg;
    }
    if (ok && outermost)
        compactWhenMostlyFree();
    if (!ok) {
        if (!outermost) {
            sqlExec(QStringLiteral("ROLLBACK TO store_work"));
            sqlExec(QStringLiteral("RELEASE store_work"));
        } else if (DB.inTransaction()) {
            sqlExec(QStringLiteral("ROLLBACK"));
        }
        if (error)
            *error = reason;
    }
    return ok;
}

void SettingsStore::compactWhenMostlyFree()
{
    const auto pragma = [this](const char *name) -> qint64 {
        QList<SqliteDatabase::Row> rows;
        QString error;
        if (!DB.exec(QString::fromLatin1(name), {}, &rows, &error) || rows.isEmpty())
            return 0;
        return rows.constFirst().begin()->toLongLong();
    };
    const qint64 freeBytes = pragma("PRAGMA freelist_count") * pragma("PRAGMA page_size");
    if (freeBytes < kMostFreeBytes)
        return;
    forgetReads();
    QString error;
    DB.exec(QStringLiteral("VACUUM"), {}, nullptr, &error);
}

bool SettingsStore::updateSetting(
    const QString &key, const std::function<std::optional<QString>(const QString &)> &update,
    QString *error)
{
    return transaction(
        [&](QString *reason) {
            const sqlExecResult r
                = sqlExec(QStringLiteral("SELECT value FROM settings WHERE key = ?"), {key});
            if (!r.result) {
                *reason = r.msg;
                return false;
            }
            const std::optional<QString> next = update(
                r.result->isEmpty() ? QString() : r.result->last().value(QStringLiteral("value")));
            return !next || replaceSetting(key, *next, reason);
        },
        error);
}

QString SettingsStore::getSetting(const QString &key)
{
    if (IsConnected) {
        const std::optional<qint64> version = DB.dataVersion();
        if (!version || version != m_readsVersion)
            forgetReads();
        m_readsVersion = version;
        if (const auto found = m_reads.constFind(key); found != m_reads.constEnd())
            return *found;
    }
    const sqlExecResult r = sqlExec(QStringLiteral("SELECT * FROM settings WHERE key = ?"), {key});
    if (!r.result)
        return QString();
    const QString value
        = r.result->isEmpty() ? QString() : r.result->last().value(QStringLiteral("value"));
    if (m_readsVersion)
        m_reads.insert(key, value);
    return value;
}

void SettingsStore::forgetReads()
{
    m_reads.clear();
    m_readsVersion.reset();
}

bool SettingsStore::clearSettings(QString *error)
{
    return transaction(
        [this](QString *reason) {
            const sqlExecResult r
                = sqlExec(QStringLiteral("DELETE FROM settings WHERE key != 'guid'"));
            if (!r.status)
                *reason = r.msg;
            return r.status && replaceSetting(QStringLiteral("uid"), QStringLiteral("0"), reason)
                   && replaceSetting(QStringLiteral("token"), QString(), reason);
        },
        error);
}

void SettingsStore::addDefaultSettings()
{
    setSetting(QStringLiteral("uid"), QStringLiteral("0"));
    setSetting(QStringLiteral("token"), QString());
}

QString SettingsStore::getUID()
{
    const QString uid = getSetting(QStringLiteral("uid"));
    return uid.isEmpty() ? QStringLiteral("0") : uid;
}

QString SettingsStore::getToken()
{
    return getSetting(QStringLiteral("token"));
}

bool SettingsStore::signedIn()
{
    return getUID() != u"0";
}
