#include "settingsstore.h"

#include "extensions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

// A file made readable by others (copied in, restored from a backup) is its owner's again.
void keepToOwner(const QString &path)
{
#ifdef Q_OS_UNIX
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                            | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                            | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions now = QFile::permissions(path);
    if (now & others)
        QFile::setPermissions(path, now & ~others);
#else
    Q_UNUSED(path);
#endif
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

// A healthy existing file is only read here; a file that cannot be used leaves the store
// closed (IsConnected false), and every later settings operation then reports it.
void SettingsStore::open(const QString &path)
{
    close();
    if (!QFileInfo::exists(path)) {
        if (!createSettingsFile(path) || !DB.open(path))
            return;
        IsConnected = true;
    } else {
        keepToOwner(path);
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
        close();
        return;
    }
    addDefaultSettings();
    setSetting(QStringLiteral("guid"), Extensions::getGUID());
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
        Extensions::MsgBox(QStringLiteral("数据库错误"), QStringLiteral("连接本地数据库失败。"),
                           QStringLiteral("OK"));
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
