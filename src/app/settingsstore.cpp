// The settings store of App: text values under text keys in the table "settings".
#include "app.h"
#include "extensions.h"

namespace {

const QString kNotConnected = QStringLiteral("数据库失败");

} // namespace

sqlExecResult App::sqlExec(const QString &statement, const QStringList &values)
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

// The old row is replaced inside one savepoint, so a failed insert never loses the old value.
void App::setSetting(const QString &key, const QString &value)
{
    if (!sqlExec(QStringLiteral("SAVEPOINT set_setting")).status)
        return;
    const bool ok = sqlExec(QStringLiteral("DELETE FROM settings WHERE key = ?"), {key}).status
                    && sqlExec(QStringLiteral("INSERT INTO settings (key, value) VALUES (?, ?)"),
                               {key, value})
                           .status;
    if (!ok)
        sqlExec(QStringLiteral("ROLLBACK TO set_setting"));
    // The outermost RELEASE commits, and fails while another connection reads the file past
    // the busy timeout. The transaction would then stay open, and every later write would only
    // look stored: this value is given up instead, and the connection is back in autocommit.
    if (!sqlExec(QStringLiteral("RELEASE set_setting")).status && DB.inTransaction())
        sqlExec(QStringLiteral("ROLLBACK"));
}

QString App::getSetting(const QString &key)
{
    const sqlExecResult r = sqlExec(QStringLiteral("SELECT * FROM settings WHERE key = ?"), {key});
    if (!r.result || r.result->isEmpty())
        return QString();
    return r.result->last().value(QStringLiteral("value"));
}

void App::clearSettings()
{
    sqlExec(QStringLiteral("DELETE FROM settings WHERE key != 'guid'"));
    addDefaultSettings();
}

void App::addDefaultSettings()
{
    setSetting(QStringLiteral("uid"), QStringLiteral("0"));
    setSetting(QStringLiteral("token"), QString());
}

QString App::getUID()
{
    const QString uid = getSetting(QStringLiteral("uid"));
    return uid.isEmpty() ? QStringLiteral("0") : uid;
}

QString App::getToken()
{
    return getSetting(QStringLiteral("token"));
}
