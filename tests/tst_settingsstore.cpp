// Start-up of the settings database and the key/value store on it.
#include "app/app.h"
#include "messagerecorder.h"
#include "service/myhttpsocket.h"
#include "testmain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <chrono>
#include <future>
#include <thread>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// Heading that the recorded message boxes must carry; the text means "database error".
const QString kHeading = QStringLiteral("数据库错误");

// A file that cannot be opened gives an empty array instead of a digest. Two such results compare
// equal, so a comparison proves something only when the first hash is known to be non-empty.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Reads the file with SQLite directly, not through the code under test.
QMap<QString, QString> rowsOf(const QString &path, QString *schema = nullptr)
{
    QMap<QString, QString> rows;
    sqlite3 *db = nullptr;
    // Opened read-only, so looking at a path never creates a database there. If the open fails,
    // the result is an empty map and *schema keeps its value.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt *s = nullptr;
        // A failed prepare, for example when there is no settings table, sets s to null. The loop
        // is then skipped and sqlite3_finalize(nullptr) does nothing, so the caller gets an empty
        // map.
        sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &s, nullptr);
        while (s && sqlite3_step(s) == SQLITE_ROW) {
            rows.insert(
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0))),
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 1))));
        }
        sqlite3_finalize(s);
        if (schema) {
            sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE name = 'settings'", -1, &s,
                               nullptr);
            if (s && sqlite3_step(s) == SQLITE_ROW)
                *schema
                    = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
            sqlite3_finalize(s);
        }
    }
    // SQLite can hand out a handle even when opening failed, so the close stands outside the
    // success branch. Closing a null handle does nothing.
    sqlite3_close(db);
    return rows;
}

// Runs statements on the file through a connection of its own, as another program would.
bool execOn(const QString &path, const char *sql)
{
    // sqlite3_open creates the file if there is none, which is how the tests build new databases
    // with this helper. The result is false if either the open or a statement fails.
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK
              && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

#ifdef Q_OS_UNIX
mode_t modeOf(const QString &path)
{
    // The keyword struct is needed because the function stat hides the type of the same name. The
    // braces zero the structure.
    struct stat st
    {
    };
    // The mask drops the file type and keeps the permission bits, so a regular file of mode
    // 0100600 gives 0600. stat follows links, so for a link this is the mode of its target. A
    // failed call gives 0.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}
#endif

// Stores a cookie the way a reply that sets it does.
void replySetsCookie(const QByteArray &setCookie)
{
    // The handler is called directly with status 200, an empty body and a single header, so the
    // cookie takes the path of a reply without a server having to send one. Storing it has been
    // tried by the time this function returns.
    MyHTTPSocket socket(QStringLiteral("logout"), nullptr, QString());
    socket.Event_ContentReceived(QString(), 200, QByteArray(), {{"Set-Cookie", setCookie}});
}

// Accepts a version 4 GUID without braces: the third group starts with 4 and the fourth with 8, 9,
// a or b. That is 32 hex digits and 4 hyphens, the 36 characters valuesRoundTripUnchanged checks
// for.
bool isGuid(const QString &s)
{
    static const QRegularExpression re(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(s).hasMatch();
}

} // namespace

// Qt Test runs each private slot as a test, with init before and cleanup after it, once for every
// row its _data function supplies. The App object outlives the single test, so whatever a test
// changes in it must be undone in cleanup or replaced by the next init.
class TestSettingsStore : public QObject
{
    Q_OBJECT

private:
    App *app = App::instance();
    // Owned by the fixture: init creates it and cleanup deletes it, which also removes the folder
    // from disk.
    QTemporaryDir *dir = nullptr;

    // The folder has to be set before Event_Open, which opens the store there. Tests call this
    // again to imitate another start of the client; an empty folder leaves the choice of place to
    // the application.
    void openIn(const QString &folder)
    {
        app->setDocumentsFolder(folder);
        app->Event_Open();
    }

private slots:
    void init()
    {
        // A new empty folder each time means a test starts from a first start: a fresh file that
        // holds only guid, token and uid.
        dir = new QTemporaryDir;
        openIn(dir->path());
        QVERIFY(app->IsConnected);
    }
    void cleanup()
    {
        // The database is closed before its folder is removed, because Windows refuses to delete a
        // file that is still open.
        app->DB.close();
        // Reset by hand so that the check in the next init sees the outcome of its own opening and
        // not a value left over from this one.
        app->IsConnected = false;
        delete dir;
    }

    void firstStartCreatesTheFileOwnerOnly()
    {
        const QString path = dir->filePath(QStringLiteral("tavrin.sqlite"));
#ifdef Q_OS_UNIX
        struct stat st
        {
        };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // 0600 is read and write for the owner and nothing for anyone else.
        QCOMPARE(st.st_mode & 07777, mode_t(0600));
#endif
        QString schema;
        const auto rows = rowsOf(path, &schema);
        // SQLite keeps the text of the CREATE statement in sqlite_master, so this compares the
        // wording and not only the columns. Changing even a space in the statement the store runs
        // fails here.
        QCOMPARE(schema, QStringLiteral("CREATE TABLE settings (ID INTEGER, key TEXT UNIQUE, value "
                                        "TEXT, PRIMARY KEY(ID))"));
        // QMap sorts its keys, so the order here is alphabetical and says nothing about the order
        // of insertion.
        QCOMPARE(rows.keys(), (QStringList{QStringLiteral("guid"), QStringLiteral("token"),
                                           QStringLiteral("uid")}));
        QCOMPARE(rows.value(QStringLiteral("uid")), QStringLiteral("0"));
        // An absent key would read as an empty string too; the comparison of the keys above is
        // what proves the row is there.
        QCOMPARE(rows.value(QStringLiteral("token")), QString());
        QVERIFY2(isGuid(rows.value(QStringLiteral("guid"))),
                 qPrintable(rows.value(QStringLiteral("guid"))));
    }

    void secondStartLeavesTheFileUntouched()
    {
        const QString path = dir->filePath(QStringLiteral("tavrin.sqlite"));
        const QString guid = app->getSetting(QStringLiteral("guid"));
        // The store is closed before the hash is taken and again before it is compared, so that
        // both look at a file no connection is working on.
        app->DB.close();
        const QByteArray before = fileHash(path);
        // The hash finds changed content; the time also finds a write that put the same bytes
        // back.
        const QDateTime modified = QFileInfo(path).lastModified();
        openIn(dir->path());
        QVERIFY(app->IsConnected);
        app->DB.close();
        QCOMPARE(fileHash(path), before);
        QCOMPARE(QFileInfo(path).lastModified(), modified);
        // Opened once more because the guid can only be read through an open store. An unchanged
        // value shows that a later start does not make a new one.
        openIn(dir->path());
        QCOMPARE(app->getSetting(QStringLiteral("guid")), guid);
    }

    // A start that died between creating the file and its table left a database without it.
    void fileWithoutTableGetsTableAndGuid_data()
    {
        QTest::addColumn<QByteArray>("setup");
        QTest::newRow("empty file") << QByteArray();
        // Creating and dropping a table leaves a valid database header with no settings table,
        // unlike the first row, whose file has zero bytes.
        QTest::newRow("database without a table")
            << QByteArray("CREATE TABLE t (x); DROP TABLE t;");
    }
    void fileWithoutTableGetsTableAndGuid()
    {
        QFETCH(QByteArray, setup);
        QTemporaryDir other;
        const QString path = other.filePath(QStringLiteral("tavrin.sqlite"));
        QFile f(path);
        // Opening for writing is enough to create the file with no content.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        if (!setup.isEmpty()) {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, setup.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        // From here the application works on the file in the second folder instead of the one init
        // opened.
        openIn(other.path());
        QVERIFY(app->IsConnected);
        const auto rows = rowsOf(path);
        QVERIFY(isGuid(rows.value(QStringLiteral("guid"))));
        QCOMPARE(rows.value(QStringLiteral("uid")), QStringLiteral("0"));
    }

    // A file the store cannot use costs the user one message, naming it and the reason, and
    // the stored session: the run goes on signed out, with a store that keeps what it is given
    // until the client quits. Whatever is at the path (and behind a link there) is left as it
    // was, its mode included.
    void unusableFilesCostOneMessage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("random bytes") << QStringLiteral("random");
        QTest::newRow("truncated settings file") << QStringLiteral("truncated");
        QTest::newRow("locked by another process") << QStringLiteral("locked");
        QTest::newRow("folder cannot be created") << QStringLiteral("nofolder");
        QTest::newRow("a folder at the path") << QStringLiteral("folder");
        QTest::newRow("another program's database") << QStringLiteral("foreign");
        QTest::newRow("file cannot be written") << QStringLiteral("readonly");
#ifdef Q_OS_UNIX
        // These rows depend on folder permission bits, FIFOs and symbolic links, which the
        // matching branches below set up the Unix way.
        QTest::newRow("its folder cannot be written") << QStringLiteral("readonlyfolder");
        QTest::newRow("a FIFO at the path") << QStringLiteral("fifo");
        QTest::newRow("link to a text file") << QStringLiteral("linktext");
        QTest::newRow("link to a settings file") << QStringLiteral("linksettings");
        QTest::newRow("link to another database") << QStringLiteral("linkforeign");
#endif
    }
    void unusableFilesCostOneMessage()
    {
        QFETCH(QString, kind);
        QTemporaryDir other;
        QString folder = other.path();
        const QString path = other.filePath(QStringLiteral("tavrin.sqlite"));
        const QString elsewhere = other.filePath(QStringLiteral("notes.txt"));
        QString watched = path; // what must stay as it was
        sqlite3 *locker = nullptr;
        // The session in this file belongs to uid 42 with a token. When the run later reports uid
        // 0 and an empty token, that shows the stored session was not taken over from a file that
        // could not be used.
        const auto makeSettingsFile = [](const QString &file) {
            return execOn(file, "CREATE TABLE settings (ID INTEGER, key TEXT UNIQUE, value TEXT, "
                                "PRIMARY KEY(ID)); INSERT INTO settings (key, value) VALUES "
                                "('uid', '42'), ('token', 'secret');");
        };
        const auto writeFile = [](const QString &file, const QByteArray &bytes) {
            QFile f(file);
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        };
        if (kind == u"random") {
            QByteArray bytes(8192, Qt::Uninitialized);
            // The fixed seed gives the same bytes in every run, so a failure can be repeated.
            QRandomGenerator random(28);
            for (char &c : bytes)
                c = char(random.bounded(256));
            QVERIFY(writeFile(path, bytes));
        } else if (kind == u"truncated") {
            QVERIFY(makeSettingsFile(elsewhere));
            QFile full(elsewhere);
            QVERIFY(full.open(QIODevice::ReadOnly));
            // With SQLite's default pages of 4096 bytes, the cut at 6000 falls 1904 bytes into the
            // second page. The header and the schema on page one survive, while the content they
            // point to is incomplete.
            QVERIFY(writeFile(path, full.readAll().left(6000)));
        } else if (kind == u"locked") {
            QVERIFY(makeSettingsFile(path));
            // The exclusive transaction stays open on this connection until the store has been
            // opened and used, so the store meets the lock during all of that.
            QCOMPARE(sqlite3_open(path.toUtf8().constData(), &locker), SQLITE_OK);
            QCOMPARE(sqlite3_exec(locker, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
                     SQLITE_OK);
        } else if (kind == u"nofolder") {
            QVERIFY(writeFile(path, QByteArray())); // a file where the folder should be
            // No folder can be created below a regular file. The check of the message looks for
            // path as a substring, so a message that names something beneath it passes as well.
            folder = path + QStringLiteral("/Documents");
        } else if (kind == u"folder") {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == u"foreign") {
            // A valid database, but with a table of someone else's and no settings table. It must
            // be refused, whereas fileWithoutTableGetsTableAndGuid expects a database with no
            // tables at all to be taken over.
            QVERIFY(
                execOn(path, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('x');"));
        } else if (kind == u"readonly") {
            QVERIFY(makeSettingsFile(path));
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
        }
#ifdef Q_OS_UNIX
        else if (kind == u"readonlyfolder") {
            QVERIFY(makeSettingsFile(path));
            // The file itself stays writable, but SQLite cannot create its rollback journal next
            // to it in a folder without write permission.
            QVERIFY(QFile::setPermissions(other.path(), QFile::ReadOwner | QFile::ExeOwner));
            // Watching the folder makes state() compare the list of entries, so a file left behind
            // beside the database is noticed.
            watched = other.path();
        } else if (kind == u"fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        } else if (kind.startsWith(u"link")) {
            if (kind == u"linktext")
                QVERIFY(writeFile(elsewhere, "my notes\n"));
            else if (kind == u"linksettings")
                QVERIFY(makeSettingsFile(elsewhere));
            else
                QVERIFY(execOn(elsewhere, "CREATE TABLE notes (text TEXT);"));
            // Mode 0644 on the target makes a tightening of permissions through the link visible:
            // it would turn 644 into 600 in the state string.
            QVERIFY(QFile::setPermissions(elsewhere, QFile::ReadOwner | QFile::WriteOwner
                                                         | QFile::ReadGroup | QFile::ReadOther));
            QVERIFY(QFile::link(elsewhere, path));
            watched = elsewhere;
        }
#endif
        // Describes what is at the path as one string: content, then the raw mode of the path
        // itself, then the mode of the watched file or folder. A regular file of mode 0600 gives
        // its hash followed by "100600 600". lstat does not follow links, so replacing a link with
        // a file changes the string even if the content is the same.
        const auto state = [&] {
            const QFileInfo info(watched);
            QString s = info.isDir()    ? QDir(watched).entryList(QDir::AllEntries).join(u',')
                        : info.isFile() ? QString::fromLatin1(fileHash(watched).toHex())
                                        : QStringLiteral("not a file"); // a FIFO is not read
#ifdef Q_OS_UNIX
            struct stat st
            {
            };
            ::lstat(QFile::encodeName(path).constData(), &st);
            s += u' ' + QString::number(st.st_mode, 8) + u' ' + QString::number(modeOf(watched), 8);
#endif
            return s;
        };
        // Taken after the setup and before the store touches anything, so any difference later
        // comes from the store.
        const QString before = state();

        // The recorder has to exist before the opening whose message it is to catch. Each take()
        // is compared with only what was shown since the one before.
        MessageRecorder boxes;
        openIn(folder);
        const Boxes shown = boxes.take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().first, kHeading);
        // The message shows the path with the separators of the platform, so the expected text is
        // converted the same way.
        QVERIFY2(shown.first().second.contains(QDir::toNativeSeparators(path)),
                 qPrintable(shown.first().second));

        // Signed out, and nothing more is said however often the store is used.
        QCOMPARE(app->getUID(), QStringLiteral("0"));
        QCOMPARE(app->getToken(), QString());
        // The file is unusable, so this value can only be held for the run. Reading it back shows
        // that the store still accepts writes, and the comparison of the state below shows that
        // none of them reached the path.
        app->setSetting(QStringLiteral("token"), QStringLiteral("kept for this run"));
        QCOMPARE(app->getToken(), QStringLiteral("kept for this run"));
        QCOMPARE(boxes.take(), Boxes());
        app->DB.close();

        // The lock is given up before the file is read for the comparison. Its transaction wrote
        // nothing, so the rollback leaves the bytes as they were.
        if (locker) {
            sqlite3_exec(locker, "ROLLBACK;", nullptr, nullptr, nullptr);
            sqlite3_close(locker);
        }
        QCOMPARE(state(), before);
#ifdef Q_OS_UNIX
        // Without write permission on the folder, QTemporaryDir could not remove the files in it.
        // This comes after the comparison because the mode of the folder is part of the state.
        QFile::setPermissions(other.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#endif
    }

    void valuesRoundTripUnchanged_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << QStringLiteral("k") << QStringLiteral("v");
        QTest::newRow("quotes") << QStringLiteral("it's") << QStringLiteral("a 'quoted' \"value\"");
        QTest::newRow("semicolons") << QStringLiteral("k;DROP TABLE settings;--")
                                    << QStringLiteral("v'; DELETE FROM settings; --");
        QTest::newRow("chinese") << QStringLiteral("车站") << QStringLiteral("鞍山 · 沈大线");
        QTest::newRow("empty value") << QStringLiteral("empty") << QString();
    }
    void valuesRoundTripUnchanged()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        // The key is written twice so that the second value has to replace the first. The single
        // row found below shows that no second one was added.
        app->setSetting(key, QStringLiteral("first"));
        app->setSetting(key, value);
        QCOMPARE(app->getSetting(key), value);
        const sqlExecResult r
            = app->sqlExec(QStringLiteral("SELECT * FROM settings WHERE key = ?"), {key});
        QVERIFY(r.result);
        QCOMPARE(r.result->size(), 1);
        // The guid row would be gone if the text of the "semicolons" row had been run as SQL
        // instead of being bound as a value.
        QVERIFY(app->getSetting(QStringLiteral("guid")).size() == 36); // table intact
    }

    void missingKeyReadsEmpty()
    {
        MessageRecorder boxes;
        QCOMPARE(app->getSetting(QStringLiteral("never written")), QString());
        QCOMPARE(boxes.take(), Boxes());
    }

    void queriesAreToldByTheirFirstWord_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("rowSet");
        QTest::newRow("upper case") << QStringLiteral("SELECT * FROM settings") << true;
        QTest::newRow("lower case") << QStringLiteral("select * from settings") << true;
        // With the blank in front, the statement still runs without an error but is not recognised
        // as a query, so it brings back no rows.
        QTest::newRow("leading blank") << QStringLiteral(" SELECT * FROM settings") << false;
        QTest::newRow("not a query")
            << QStringLiteral("DELETE FROM settings WHERE key = 'x'") << false;
    }
    void queriesAreToldByTheirFirstWord()
    {
        QFETCH(QString, statement);
        QFETCH(bool, rowSet);
        // All four statements succeed, the DELETE too, although it matches no row. What differs is
        // whether result is set, so a caller has to test it before using it. The 3 rows are the
        // guid, token and uid of a fresh store.
        const sqlExecResult r = app->sqlExec(statement);
        QVERIFY(r.status);
        QCOMPARE(r.msg, QString());
        QCOMPARE(bool(r.result), rowSet);
        if (rowSet)
            QCOMPARE(r.result->size(), 3);
    }

    void statementErrorsAreReportedInTheResult()
    {
        MessageRecorder boxes;
        // The failure comes back as status false, with SQLite's message in msg and no result. No
        // box is shown, so telling the user is left to the caller.
        const sqlExecResult r = app->sqlExec(QStringLiteral("SELECT * FROM nowhere"));
        QVERIFY(!r.status);
        QVERIFY(r.msg.contains(QStringLiteral("nowhere")));
        QVERIFY(!r.result);
        QCOMPARE(boxes.take(), Boxes());
    }

    void clearSettingsKeepsOnlyGuidAndDefaults()
    {
        const QString guid = app->getSetting(QStringLiteral("guid"));
        app->setSetting(QStringLiteral("uid"), QStringLiteral("42"));
        app->setSetting(QStringLiteral("token"), QStringLiteral("secret"));
        app->setSetting(QStringLiteral("Cookie"), QStringLiteral("{\"a\":\"b\"}"));
        app->setSetting(QStringLiteral("currentUserData"), QStringLiteral("{}"));
        QCOMPARE(app->getUID(), QStringLiteral("42"));
        app->clearSettings();
        // Read through a second connection while the store is still open, so the rows seen here
        // have been committed.
        const auto rows = rowsOf(app->settingsFilePath());
        QCOMPARE(rows, (QMap<QString, QString>{{QStringLiteral("guid"), guid},
                                               {QStringLiteral("uid"), QStringLiteral("0")},
                                               {QStringLiteral("token"), QString()}}));
    }

    void emptyUidCountsAsSignedOut()
    {
        app->setSetting(QStringLiteral("uid"), QString());
        // getUID answers "0" for an empty stored value, as it does for a fresh store, so callers
        // have one value to compare for being signed out.
        QCOMPARE(app->getUID(), QStringLiteral("0"));
    }

    void failedInsertKeepsTheOldValue()
    {
        app->setSetting(QStringLiteral("token"), QStringLiteral("old"));
        // The trigger refuses inserts for the token key only, so other keys can still be written.
        // RAISE(ABORT) undoes the failed statement but leaves an open transaction open, so the
        // store itself has to end it and bring the old row back.
        QVERIFY(app->sqlExec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON settings "
                                            "WHEN NEW.key = 'token' BEGIN SELECT RAISE(ABORT, "
                                            "'refused'); END"))
                    .status);
        app->setSetting(QStringLiteral("token"), QStringLiteral("new"));
        QCOMPARE(app->getSetting(QStringLiteral("token")), QStringLiteral("old"));
        // The store is usable afterwards: no transaction is left open.
        app->setSetting(QStringLiteral("other"), QStringLiteral("x"));
        // Closing a connection discards what it has not committed. Finding the value in the file
        // afterwards proves that its write was really stored.
        app->DB.close();
        QCOMPARE(
            rowsOf(dir->filePath(QStringLiteral("tavrin.sqlite"))).value(QStringLiteral("other")),
            QStringLiteral("x"));
    }

    // Reads are kept between requests, but never past a change: neither one made through the
    // store's own statements nor one another connection (a second instance) commits.
    void readsFollowEveryChange()
    {
        const QString key = QStringLiteral("Cookie");
        app->setSetting(key, QStringLiteral("{\"a\":\"1\"}"));
        // Reading once before the foreign change gives the store a value it could wrongly go on
        // using.
        QCOMPARE(app->getSetting(key), QStringLiteral("{\"a\":\"1\"}"));

        sqlite3 *other = nullptr;
        QCOMPARE(sqlite3_open(app->settingsFilePath().toUtf8().constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other,
                              "UPDATE settings SET value = '{\"a\":\"2\"}' WHERE key = 'Cookie'",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(other);
        QCOMPARE(app->getSetting(key), QStringLiteral("{\"a\":\"2\"}"));

        QVERIFY(app->sqlExec(QStringLiteral("DELETE FROM settings WHERE key = ?"), {key}).status);
        QCOMPARE(app->getSetting(key), QString());
        // Written again so that clearSettings has a row to remove. After the foreign UPDATE and
        // the DELETE, it is the third way in which a remembered value can go out of date.
        app->setSetting(key, QStringLiteral("{}"));
        app->clearSettings();
        QCOMPARE(app->getSetting(key), QString());
    }

    // Another process reading the file (a second instance, a database browser, a backup) can
    // hold it past the busy timeout; the commit of a write then fails. That write is lost, but
    // nothing else may be: the store must not stay inside the failed transaction, where every
    // later write would look stored and vanish at exit.
    void failedCommitLeavesNoTransactionOpen()
    {
        const QString path = app->settingsFilePath();
        app->setSetting(QStringLiteral("token"), QStringLiteral("committed"));
        sqlite3 *reader = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &reader), SQLITE_OK);
        // BEGIN takes no lock by itself; the SELECT takes a shared one, and the open transaction
        // keeps it. A writer can still prepare its changes, but its commit needs the file to
        // itself and fails as busy.
        QCOMPARE(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM settings;", nullptr, nullptr,
                              nullptr),
                 SQLITE_OK);

        MessageRecorder boxes;
        // This call waits until the busy timeout runs out and then gives up. The reader may let go
        // only after it has returned.
        app->setSetting(QStringLiteral("token"), QStringLiteral("blocked"));
        QCOMPARE(sqlite3_exec(reader, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(reader);
        // Not half-applied: the store reads what the file holds.
        QCOMPARE(app->getSetting(QStringLiteral("token")), QStringLiteral("committed"));

        app->setSetting(QStringLiteral("uid"), QStringLiteral("42"));
        app->setSetting(QStringLiteral("Cookie"), QStringLiteral("{\"a\":\"b\"}"));
        // The recorder was there for the blocked write too, so setSetting loses a value without a
        // message. A cookie from a reply is treated differently, see
        // cookieThatCannotBeStoredIsReported.
        QCOMPARE(boxes.take(), Boxes());
        // Another connection sees them at once, and they survive the connection's end.
        const auto expected = [] {
            return QMap<QString, QString>{
                {QStringLiteral("uid"), QStringLiteral("42")},
                {QStringLiteral("token"), QStringLiteral("committed")},
                {QStringLiteral("Cookie"), QStringLiteral("{\"a\":\"b\"}")}};
        };
        auto rows = rowsOf(path);
        // The guid is random for each file and cannot be part of a fixed expectation.
        rows.remove(QStringLiteral("guid"));
        QCOMPARE(rows, expected());
        app->DB.close();
        rows = rowsOf(path);
        rows.remove(QStringLiteral("guid"));
        QCOMPARE(rows, expected());
    }

    // Without a usable Documents folder the file goes to the home folder, or the store stays
    // closed; it never follows the working directory, where a stray "tavrin.sqlite" of someone
    // else must be neither used nor created.
    void settingsFileNeverFollowsTheWorkingDirectory_data()
    {
        QTest::addColumn<QByteArray>("documents"); // XDG_DOCUMENTS_DIR; empty: none configured
        QTest::addColumn<QByteArray>("home");      // HOME; empty: a temporary folder
        QTest::newRow("Documents folder relative") << QByteArray("docs") << QByteArray();
        QTest::newRow("home folder relative too") << QByteArray() << QByteArray("home");
    }
    void settingsFileNeverFollowsTheWorkingDirectory()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows names the Documents and profile folders itself, always absolute; HOME and "
              "the XDG folder settings that could make them relative are not read there");
#endif
        QFETCH(QByteArray, documents);
        QFETCH(QByteArray, home);
        QTemporaryDir work, homeDir, config;
        // Settings files wherever a relative path would lead, each of a signed-in user.
        for (const QString &relative :
             {QStringLiteral("tavrin.sqlite"), QStringLiteral("docs/tavrin.sqlite"),
              QStringLiteral("home/tavrin.sqlite"),
              QStringLiteral("home/Documents/tavrin.sqlite")}) {
            const QString path = work.filePath(relative);
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
            // uid 99 marks these files: if the store opened any of them, getUID would answer 99
            // instead of 0.
            QCOMPARE(sqlite3_exec(db,
                                  "CREATE TABLE settings (ID INTEGER, key TEXT UNIQUE, value TEXT, "
                                  "PRIMARY KEY(ID)); INSERT INTO settings (key, value) VALUES "
                                  "('uid', '99');",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(db);
        }
        // Maps every file below the working folder, hidden ones included, to its hash. Comparing
        // two such maps finds files that were added, removed or changed.
        const auto snapshot = [&work] {
            QMap<QString, QByteArray> files;
            QDirIterator it(work.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                files.insert(path, fileHash(path));
            }
            return files;
        };
        const auto before = snapshot();
        if (!documents.isEmpty()) {
            QFile dirs(config.filePath(QStringLiteral("user-dirs.dirs")));
            QVERIFY(dirs.open(QIODevice::WriteOnly));
            // QStandardPaths reads this file from XDG_CONFIG_HOME. Without it, it falls back to
            // Documents below HOME, which is why a settings file also lies in home/Documents.
            dirs.write("XDG_DOCUMENTS_DIR=\"" + documents + "\"\n");
        }
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        const QString oldCwd = QDir::currentPath();
        qputenv("HOME", home.isEmpty() ? QFile::encodeName(homeDir.path()) : home);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        QDir::setCurrent(work.path());

        MessageRecorder boxes;
        // With no folder given, the application has to work out the place from the environment set
        // above.
        openIn(QString());
        const bool connected = app->IsConnected;
        const QString uid = app->getUID();
        app->setSetting(QStringLiteral("token"), QStringLiteral("t"));
        const QString file = app->settingsFilePath();
        app->DB.close();

        // The working directory and the environment belong to the whole process. They are put back
        // before the first check, because a failing QCOMPARE leaves the function at once and later
        // tests would run with the altered values. That is why the results are copied into locals
        // first.
        QDir::setCurrent(oldCwd);
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);

        QCOMPARE(snapshot(), before);
        if (home.isEmpty()) { // the home folder is there: the file is made in it
            QVERIFY(connected);
            QCOMPARE(file, homeDir.filePath(QStringLiteral("tavrin.sqlite")));
            QCOMPARE(uid, QStringLiteral("0"));
            QCOMPARE(rowsOf(file).value(QStringLiteral("token")), QStringLiteral("t"));
            QCOMPARE(boxes.take(), Boxes());
        } else { // nowhere to keep it: signed out, said once
            Q_UNUSED(connected);
            QCOMPARE(uid, QStringLiteral("0"));
            // The recorder is read only here, so the single message covers the opening, the read
            // of the uid and the write of the token together.
            QCOMPARE(boxes.take().size(), 1);
        }
    }

    // Deleted rows can stay readable in the file's free pages. After signing out, the bytes of
    // the file hold neither the old token nor a cookie, however the pages happened to fall.
    void signingOutLeavesNoSecretInTheFile()
    {
        const QString token = QStringLiteral("TOKEN-4f1c9e2a7b3d5e8f");
        const QString cookie = QStringLiteral("COOKIE-9a8b7c6d5e4f3a2b");
        app->setSetting(QStringLiteral("uid"), QStringLiteral("42"));
        app->setSetting(QStringLiteral("token"), token);
        // Values larger than a page, as a long reply or a big cookie makes, spill into pages
        // of their own, which a delete hands to the free list as they are.
        const QString padding(12000, u'x');
        app->setSetting(
            QStringLiteral("Cookie"),
            QStringLiteral(R"({"pad":"%1","tv_session":"%2","tv_uid":"42"})").arg(padding, cookie));
        app->setSetting(
            QStringLiteral("currentUserData"),
            QStringLiteral(R"({"data":{"remarks":"%1","token":"%2"}})").arg(padding, token));
        app->clearSettings();
        QCOMPARE(app->getToken(), QString());
        app->DB.close();

        // Looks at whatever is in the folder, not only the database, since a journal left behind
        // could hold earlier pages with the secrets in them.
        QDirIterator files(dir->path(), QDir::Files | QDir::Hidden);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            QVERIFY2(!bytes.contains(token.toUtf8()), qPrintable(file.fileName()));
            QVERIFY2(!bytes.contains(cookie.toUtf8()), qPrintable(file.fileName()));
        }
    }

    // A value that once made the file large leaves no free pages behind when it shrinks: the
    // file takes the room of what it holds.
    void fileShrinksWithItsValues()
    {
        const QString path = app->settingsFilePath();
        // Each x takes one byte in UTF-8, so the value alone needs 8388608 bytes and the file has
        // to be larger than that.
        app->setSetting(QStringLiteral("currentUserData"), QString(8 * 1024 * 1024, u'x'));
        QVERIFY(QFileInfo(path).size() > 8 * 1024 * 1024);
        app->setSetting(QStringLiteral("currentUserData"), QStringLiteral("{}"));
        QCOMPARE(app->getSetting(QStringLiteral("currentUserData")), QStringLiteral("{}"));
        // SQLite normally keeps freed pages in the file for later use. The store is not closed or
        // reopened in between, so the room has to be given back by the write itself. The limit of
        // 262144 bytes leaves space for the few pages the remaining rows need.
        QVERIFY2(QFileInfo(path).size() < 256 * 1024,
                 qPrintable(QString::number(QFileInfo(path).size())));
    }

    // Only its owner may read the file: one made readable by others is tightened when it is
    // opened, and folders the client creates for it are its owner's only.
    void settingsFileAndFoldersAreOwnerOnly()
    {
#ifdef Q_OS_UNIX
        const QString path = app->settingsFilePath();
        app->DB.close();
        // Sets mode 0644 while the store is closed, so only the next opening can bring it back to
        // 0600.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                | QFile::ReadOther));
        openIn(dir->path());
        QVERIFY(app->IsConnected);
        QCOMPARE(modeOf(path), mode_t(0600));

        // Neither made nor made/Documents exists yet, so both levels are created by the opening
        // and both are checked. Folders get 0700 and not 0600 because entering one needs the
        // execute bit.
        const QString folder = dir->filePath(QStringLiteral("made/Documents"));
        openIn(folder);
        QVERIFY(app->IsConnected);
        QCOMPARE(modeOf(dir->filePath(QStringLiteral("made"))), mode_t(0700));
        QCOMPARE(modeOf(folder), mode_t(0700));
        QCOMPARE(modeOf(app->settingsFilePath()), mode_t(0600));
#else
        QSKIP("On Windows the user's profile folder already keeps the file to its owner");
#endif
    }

    // A database someone else put at the path may carry triggers that would see every value
    // written (here: copying it to a table of the planter's choosing). Such a file is not
    // used, and it is left as it was.
    void triggersOfAPlantedFileDoNotRun()
    {
        const QString folder = dir->filePath(QStringLiteral("planted"));
        const QString path = QDir(folder).filePath(QStringLiteral("tavrin.sqlite"));
        QVERIFY(QDir().mkpath(folder));
        // The settings table has exactly the wording the store uses itself, so the table alone
        // does not give the file away; only the trigger and the extra table differ.
        QVERIFY(execOn(path, "CREATE TABLE stolen (value TEXT); "
                             "CREATE TABLE settings (ID INTEGER, key TEXT UNIQUE, value TEXT, "
                             "PRIMARY KEY(ID)); CREATE TRIGGER copy AFTER INSERT ON settings "
                             "BEGIN INSERT INTO stolen VALUES (NEW.value); END;"));
        const QByteArray before = fileHash(path);
        // An empty hash would mean the file could not be read, and the last comparison could then
        // hold without proving anything.
        QVERIFY(!before.isEmpty());
        MessageRecorder boxes;
        openIn(folder);
        QCOMPARE(boxes.take().size(), 1);
        app->setSetting(QStringLiteral("token"), QStringLiteral("secret"));
        QCOMPARE(boxes.take(), Boxes());
        app->DB.close();
        // Equal bytes show both that the token was not written to this file and that the trigger
        // copied nothing.
        QCOMPARE(fileHash(path), before);
    }

    // Two instances of the client take cookies into the one jar at the same time. The other
    // one is half-way through storing its cookie when a reply brings this one's: each cookie
    // goes into the jar as the other left it, and neither is lost.
    void twoInstancesTakingCookiesLoseNone()
    {
        const QString path = app->settingsFilePath();
        app->setSetting(QStringLiteral("Cookie"), QStringLiteral(R"({"old":"1"})"));
        // Lets the main thread wait until the other one has changed the jar but not yet committed
        // it. The thread uses the promise by reference, so it must be joined before this function
        // ends.
        std::promise<void> holding;
        std::thread other([path, &holding] {
            sqlite3 *db = nullptr;
            sqlite3_open(path.toUtf8().constData(), &db);
            sqlite3_busy_timeout(db, 10000);
            // IMMEDIATE takes the write lock before the jar is read, so nobody can change it
            // between this read and the UPDATE.
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            sqlite3_stmt *read = nullptr;
            sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = 'Cookie'", -1, &read,
                               nullptr);
            QJsonObject jar;
            if (sqlite3_step(read) == SQLITE_ROW)
                jar = QJsonDocument::fromJson(
                          reinterpret_cast<const char *>(sqlite3_column_text(read, 0)))
                          .object();
            sqlite3_finalize(read);
            jar.insert(QStringLiteral("theirs"), QStringLiteral("1"));
            const QByteArray text = QJsonDocument(jar).toJson(QJsonDocument::Compact);
            sqlite3_stmt *write = nullptr;
            sqlite3_prepare_v2(db, "UPDATE settings SET value = ? WHERE key = 'Cookie'", -1, &write,
                               nullptr);
            // SQLITE_TRANSIENT makes SQLite take its own copy of the text.
            sqlite3_bind_text(write, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            sqlite3_step(write);
            sqlite3_finalize(write);
            holding.set_value();
            // Keeps the transaction open long enough for the reply to run into the lock, yet
            // shorter than the store is expected to wait.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        });
        holding.get_future().wait();
        MessageRecorder boxes;
        // The store has to wait for the lock and only then read the jar. It goes from old to old
        // and theirs, then to mine, old and theirs; a read before the wait would write back a jar
        // without theirs. Path=/ is an attribute and must not appear as a cookie.
        replySetsCookie("mine=1; Path=/");
        other.join();

        const QJsonObject jar
            = QJsonDocument::fromJson(app->getSetting(QStringLiteral("Cookie")).toUtf8()).object();
        // QJsonObject returns its keys sorted, so their order does not depend on which instance
        // wrote last.
        QCOMPARE(jar.keys(), (QStringList{QStringLiteral("mine"), QStringLiteral("old"),
                                          QStringLiteral("theirs")}));
        QCOMPARE(boxes.take(), Boxes());
    }

    // A cookie that cannot be stored because another program holds the file past the wait is
    // reported, not dropped without a word.
    void cookieThatCannotBeStoredIsReported()
    {
        sqlite3 *holder = nullptr;
        QCOMPARE(sqlite3_open(app->settingsFilePath().toUtf8().constData(), &holder), SQLITE_OK);
        // Closes the connection even when a failing check leaves the function early; closing also
        // ends a transaction that is still open.
        const auto release = qScopeGuard([&] { sqlite3_close(holder); });
        QCOMPARE(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        MessageRecorder boxes;
        replySetsCookie("sid=1");
        // Released only after the reply has been handled, so the lock lasts through the whole
        // attempt. It also has to go before the checks and the cleanup that follow.
        QCOMPARE(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        // The text says that saving the login information failed, followed by SQLite's own wording
        // of the reason. Exactly one box is expected.
        QCOMPARE(boxes.take(),
                 (Boxes{{kHeading, QStringLiteral("保存登录信息失败：database is locked")}}));
    }

    void identity()
    {
        // The version is written out here, so raising it in the application means changing this
        // line too.
        QCOMPARE(App::getAppVersion(), QStringLiteral("1.1.0.6"));
        QVERIFY(!App::tavrin().isNull());
        // Equal addresses show that tavrin() returns a reference to one lasting object and not a
        // new one for each call.
        QCOMPARE(&App::tavrin(), &App::tavrin());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the code moc generates for it is included
// below, where the definition is visible.
TAVRIN_TEST_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
