// The login window, its captcha and the random tokens, against the stand-in service.
#include "account/loginwindow.h"
#include "app/app.h"
#include "controls/tavrinimage.h"
#include "foundation/osversioninfo.h"
#include "messagerecorder.h"
#include "service/myhttpsocket.h"
#include "service/serviceconfig.h"
#include "standinfixture.h"
#include "testmain.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The answer typed by tests that need a captcha the service accepts. init sets it on the service
// before each test, so no test has to read the picture.
const QString kFixedCaptcha = u"K7MQ"_s;
// The box expected whenever a login reply cannot be used. It is shared by the tests that hand a
// reply straight to loginCallback and the one that gets it through the service, so both ways must
// end in the same message.
const Box kMalformed{u"错误"_s, u"服务返回的数据无法识别。"_s};

// findChild searches the whole tree below w and gives null when the name or the type does not
// match. Callers use the result directly, so the object names are a contract between the window
// and these tests.
QLineEdit *field(QWidget *w, const QString &name)
{
    return w->findChild<QLineEdit *>(name);
}

QPushButton *button(QWidget *w, const QString &name)
{
    return w->findChild<QPushButton *>(name);
}

TavrinImage *captchaImage(QWidget *w)
{
    return w->findChild<TavrinImage *>(u"LoginCaptchaImg"_s);
}

QWidget *captchaWheel(QWidget *w)
{
    return w->findChild<QWidget *>(u"LoginCaptchaProgressWheel"_s);
}

// The names of the top-level menus the main window shows now.
QStringList mainWindowMenus()
{
    QStringList names;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // The cast leaves out the login window and the plain widgets that some tests show, since
        // topLevelWidgets lists windows of every type, hidden ones included.
        if (auto *main = qobject_cast<QMainWindow *>(top)) {
            // menuBar() creates an empty bar when the main window has none, so such a window adds
            // no names. Actions without a submenu are skipped, because the tests look for menus by
            // object name.
            for (const QAction *a : main->menuBar()->actions())
                if (a->menu())
                    names << a->menu()->objectName();
        }
    }
    return names;
}

// Encodes a picture of one flat colour in memory. The flat fill compresses well, which is how
// pictureBombsAreNotDecoded gets a 4000 by 3000 PNG of less than a megabyte. The pixel format can
// be chosen because some callers need another layout than RGB32, such as ARGB32 for the ICO row.
QByteArray pictureBytes(const QSize &size, const char *format,
                        QImage::Format pixels = QImage::Format_RGB32)
{
    QImage image(size, pixels);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    // The buffer writes straight into bytes through the pointer, so bytes holds the whole encoded
    // file once save returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray pngBytes(const QSize &size)
{
    return pictureBytes(size, "PNG");
}

} // namespace

// Qt Test runs the private slots as tests, with init before and cleanup after each one, and again
// for each row that a matching _data slot supplies. The tests share one service, one App object
// and one message recorder, so whatever a test changes there has to be undone in cleanup or set
// anew in init.
class TestLoginWindow : public QObject
{
    Q_OBJECT

private:
    StandinFixture m_standin;
    // A shorthand that refers into m_standin, so m_standin has to be declared above it to be
    // constructed first.
    StandinService &m_service = m_standin.service;
    // Collects the message boxes raised during a test. take() hands over what was collected and
    // leaves the list empty, so a later comparison with Boxes() means that nothing has been shown
    // since the last take().
    MessageRecorder m_boxes;

    QString setting(const QString &key) { return App::instance()->getSetting(key); }

    // Every value in the settings file, keys included.
    QString allSettings()
    {
        QString text;
        const sqlExecResult r = App::instance()->sqlExec(u"SELECT key, value FROM settings"_s);
        // A query that failed has no result and is read as no rows, giving an empty text. Each row
        // becomes a line such as uid=0, which lets one text serve both for comparing the settings
        // before and after and for searching them for a password.
        for (const SqlRow &row : r.result.value_or(SqlRowSet()))
            text += row.value(u"key"_s) + u'=' + row.value(u"value"_s) + u'\n';
        return text;
    }

    // Opens the shared window and waits for its first captcha.
    LoginWindow *openWithCaptcha()
    {
        // instance() creates the window if there is none and starts its first captcha request. The
        // wait runs the event loop until the picture is there, for five seconds at most. A timeout
        // is reported as null and checked by the caller, because QVERIFY can only leave a function
        // that returns nothing.
        LoginWindow *w = LoginWindow::instance();
        if (!QTest::qWaitFor([&] { return !captchaImage(w)->image().isNull(); }))
            return nullptr;
        return w;
    }

    // setText replaces the whole content without key events, so spaces and unusual characters
    // arrive in the field as given.
    void fill(LoginWindow *w, const QString &user, const QString &password, const QString &captcha)
    {
        field(w, u"LoginUsername"_s)->setText(user);
        field(w, u"LoginPassword"_s)->setText(password);
        field(w, u"LoginCaptcha"_s)->setText(captcha);
    }

    // A request counts as running for as long as its socket is a child of the App object. Waiting
    // for this to become false therefore means that replies have been handled, not just that the
    // service has sent them.
    static bool requestsInFlight()
    {
        return !App::instance()->findChildren<MyHTTPSocket *>().isEmpty();
    }

private slots:
    void initTestCase()
    {
        // The service has to be listening before any window opens, since opening one requests a
        // captcha at once. The reply handlers are registered once for the whole run; through them
        // a finished socket finds its way to the login window by the name of its action.
        QVERIFY(m_standin.start());
        LoginWindow::registerReplyHandlers();
    }

    void init()
    {
        // Each test and each data row starts from fresh settings, so a session stored by one row
        // cannot be seen by the next. The recorder is emptied last, which also drops a box raised
        // while the settings were being set up.
        m_standin.newSettings();
        QVERIFY(App::instance()->IsConnected);
        m_service.setFixedCaptcha(kFixedCaptcha);
        m_boxes.onShow = nullptr;
        m_boxes.take();
    }

    void cleanup()
    {
        // Let every reply reach the window that asked for it before that window goes.
        m_service.resetSwitches();
        QTRY_VERIFY(!requestsInFlight());
        // existing() returns the open window without making one, whereas instance() would open a
        // new window here and send another captcha request. Tests that ended with the window
        // closed skip this step.
        if (LoginWindow *w = LoginWindow::existing())
            w->close();
        QVERIFY(!LoginWindow::existing());
        QTRY_VERIFY(!requestsInFlight());
        // The database is closed only after the last request is gone, because a reply handler may
        // still store settings. Resetting IsConnected makes the check in init meaningful: it can
        // then be true only if newSettings connected again.
        App::instance()->DB.close();
        App::instance()->IsConnected = false;
        // A hook set by a test may hold references to that test's local variables, so it must not
        // stay in the recorder after the test has returned.
        m_boxes.onShow = nullptr;
    }

    // --- random tokens ------------------------------------------------------------------

    void randStrDrawsFromThePoolsAsked_data()
    {
        QTest::addColumn<qint64>("length");
        QTest::addColumn<bool>("digits");
        QTest::addColumn<bool>("lower");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<bool>("symbols");
        QTest::addColumn<QString>("pool");

        const QString digits = u"0123456789"_s;
        const QString lower = u"abcdefghijklmnopqrstuvwxyz"_s;
        const QString upper = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s;
        const QString symbols = u"|@#~$%()=^*+[]{}-_"_s;
        // Long enough that every character of the pool shows up (a missing one is a fault).
        const qint64 n = 6000;
        QTest::newRow("digits") << n << true << false << false << false << digits;
        QTest::newRow("lowercase") << n << false << true << false << false << lower;
        QTest::newRow("uppercase") << n << false << false << true << false << upper;
        QTest::newRow("symbols") << n << false << false << false << true << symbols;
        QTest::newRow("captcha set")
            << n << true << true << true << false << digits + lower + upper;
        // The largest pool has 10 + 26 + 26 + 18 = 80 characters. If the draws are even, the
        // chance that a given one is missing from 6000 of them is (79/80)^6000, around 10 to the
        // power -33, so the check for complete coverage does not fail by bad luck.
        QTest::newRow("all four") << n << true << true << true << true
                                  << digits + lower + upper + symbols;
        QTest::newRow("one character") << qint64(1) << true << false << false << false << digits;
        // Length 0, a negative length and an empty pool all have to give an empty string. Their
        // expected pool is empty too, so a single stray character would also fail the subset
        // check.
        QTest::newRow("length 0") << qint64(0) << true << true << true << true << QString();
        QTest::newRow("negative length") << qint64(-5) << true << true << true << true << QString();
        QTest::newRow("empty pool") << qint64(10) << false << false << false << false << QString();
    }
    void randStrDrawsFromThePoolsAsked()
    {
        QFETCH(qint64, length);
        QFETCH(bool, digits);
        QFETCH(bool, lower);
        QFETCH(bool, upper);
        QFETCH(bool, symbols);
        QFETCH(QString, pool);

        const QString s = App::instance()->randStr(length, digits, lower, upper, symbols);
        // Without a pool there is nothing to draw from, so the expected size is 0 whatever the
        // length: 10 with no pool gives 0. Otherwise a negative length counts as 0, so -5 gives 0
        // and 6000 gives 6000. The cast is there because QCOMPARE wants the same type on both
        // sides.
        QCOMPARE(qint64(s.size()), pool.isEmpty() ? 0 : qMax<qint64>(length, 0));
        const QSet<QChar> drawn(s.begin(), s.end());
        const QSet<QChar> allowed(pool.begin(), pool.end());
        // contains() with a set asks whether drawn is a subset of allowed, which an empty string
        // passes. On failure the first 80 characters are printed instead of all 6000.
        QVERIFY2(allowed.contains(drawn), qPrintable(s.left(80)));
        // Only the long rows can be expected to use the whole pool; a string of one character
        // cannot contain all ten digits.
        if (length >= 1000)
            QCOMPARE(drawn, allowed);
    }

    // --- layout -------------------------------------------------------------------------

    void controlsSitWhereDesigned_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");

        QTest::newRow("user prompt")
            << u"LoginUsernamePrompt"_s << QRect(20, 27, 100, 20) << u"用户名："_s << QString();
        QTest::newRow("user") << u"LoginUsername"_s << QRect(132, 26, 148, 22) << QString()
                              << u"用户名"_s;
        QTest::newRow("password prompt")
            << u"LoginPasswordPrompt"_s << QRect(20, 60, 100, 20) << u"密码："_s << QString();
        QTest::newRow("password") << u"LoginPassword"_s << QRect(132, 59, 148, 22) << QString()
                                  << u"密码"_s;
        QTest::newRow("captcha prompt")
            << u"LoginCaptchaPrompt"_s << QRect(20, 92, 100, 20) << u"验证码："_s << QString();
        QTest::newRow("captcha") << u"LoginCaptcha"_s << QRect(132, 91, 148, 22) << QString()
                                 << u"验证码"_s;
        QTest::newRow("picture") << u"LoginCaptchaImg"_s << QRect(120, 124, 60, 30) << QString()
                                 << QString();
        // The wheel is centred on the picture of 60 by 30 at (120, 124): 120 + (60 - 20) / 2 = 140
        // and 124 + (30 - 16) / 2 = 131. If either rectangle moves, the other has to follow.
        QTest::newRow("wheel") << u"LoginCaptchaProgressWheel"_s << QRect(140, 131, 20, 16)
                               << QString() << QString();
        QTest::newRow("login") << u"LoginButton"_s << QRect(200, 166, 80, 20) << u"登录"_s
                               << QString();
        QTest::newRow("cancel") << u"LoginCloseButton"_s << QRect(28, 166, 80, 20) << u"取消"_s
                                << QString();
    }
    void controlsSitWhereDesigned()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(QString, hint);

        // Waiting for the picture matters for the captcha field, whose hint is a different text
        // while a captcha loads.
        LoginWindow *w = openWithCaptcha();
        QVERIFY(w);
        auto *control = w->findChild<QWidget *>(name);
        QVERIFY2(control, qPrintable(name));
        QCOMPARE(control->geometry(), geometry);
        // The checks follow the real type of the control. The hint is compared for line edits
        // only, and a control that is none of the three types has only its geometry compared.
        if (auto *label = qobject_cast<QLabel *>(control)) {
            QCOMPARE(label->text(), text);
            QCOMPARE(label->alignment(), Qt::AlignCenter);
        } else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
            QCOMPARE(edit->text(), text);
            QCOMPARE(edit->placeholderText(), hint);
        } else if (auto *push = qobject_cast<QPushButton *>(control)) {
            QCOMPARE(push->text(), text);
        }
    }

    void windowFrameAndKeyboardOrder()
    {
        // Opened without waiting for the captcha, because the wheel has to be still visible
        // further down. No event loop runs in this test, so the reply cannot be handled before
        // those checks.
        LoginWindow *w = LoginWindow::instance();
        QCOMPARE(w->windowTitle(), u"登录"_s);
        // Equal minimum and maximum sizes fix the window at 300 by 200, even though the minimise
        // and maximise buttons are asked for below.
        QCOMPARE(w->minimumSize(), QSize(300, 200));
        QCOMPARE(w->maximumSize(), QSize(300, 200));
        QCOMPARE(w->size(), QSize(300, 200));
        const Qt::WindowFlags boxes = Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint;
        // Masking with boxes and comparing with boxes requires every one of these bits while
        // allowing other flags beside them.
        QCOMPARE(w->windowFlags() & boxes, boxes);
        QCOMPARE(field(w, u"LoginPassword"_s)->echoMode(), QLineEdit::Password);
        // A QLineEdit stops at 32767 characters unless told otherwise and cuts longer text
        // silently. Raising the limit to the largest int keeps what the user pastes whole.
        for (const QString &name : {u"LoginUsername"_s, u"LoginPassword"_s, u"LoginCaptcha"_s})
            QCOMPARE(field(w, name)->maxLength(), std::numeric_limits<int>::max());
        QVERIFY(button(w, u"LoginButton"_s)->isDefault());

        // The wheel lies on the picture, in front of it, while a captcha loads.
        QVERIFY(captchaWheel(w)->isVisible());
        const QRect wheel = captchaWheel(w)->geometry();
        QVERIFY(captchaImage(w)->geometry().contains(wheel));
        // childAt returns the topmost visible child at a point, so this proves that the wheel is
        // stacked above the picture and not hidden behind it.
        QCOMPARE(w->childAt(wheel.center()), captchaWheel(w));
        QCOMPARE(captchaImage(w)->focusPolicy(), Qt::NoFocus);

        QStringList order;
        QWidget *start = field(w, u"LoginUsername"_s);
        QWidget *next = start;
        // The focus chain is a ring that also holds widgets Tab does not stop at, so the walk goes
        // once round from the user field and keeps only those that take Tab focus and would be
        // visible with the window. The limit of 20 names ends the walk if the ring holds far more
        // stops than the five expected.
        do {
            if ((next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(w))
                order << next->objectName();
            next = next->nextInFocusChain();
        } while (next != start && order.size() < 20);
        QCOMPARE(order, (QStringList{u"LoginUsername"_s, u"LoginPassword"_s, u"LoginCaptcha"_s,
                                     u"LoginButton"_s, u"LoginCloseButton"_s}));
    }

    // --- showing ------------------------------------------------------------------------

    void loginCommandShowsOneModalWindowWithoutBlocking()
    {
        QWidget mainWindow;
        mainWindow.show();
        // The call returns with the window open, unlike QDialog::exec, which would hold the test
        // here until the window closed. Asking again while it is open has to give the same window.
        LoginWindow *w = LoginWindow::showModalWithin(&mainWindow);
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowModality(), Qt::WindowModal);
        QCOMPARE(w->parentWidget(), &mainWindow);
        QCOMPARE(LoginWindow::showModalWithin(&mainWindow), w);
        QCOMPARE(LoginWindow::instance(), w);
        QTRY_VERIFY(!captchaImage(w)->image().isNull());

        QSignalSpy finished(w, &QDialog::finished);
        // Closing clears existing() at once, but the object is deleted later, from the event loop.
        // That is why w can still be asked for its visibility right after the click.
        button(w, u"LoginCloseButton"_s)->click();
        QVERIFY(!w->isVisible());
        QVERIFY(!LoginWindow::existing());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(m_service.requests(u"loginto.php"_s).size(), 0);
    }

    // --- captcha ------------------------------------------------------------------------

    void captchaLoadsOnOpenAndOnEveryClick()
    {
        // Opened without waiting, so the state during loading can be checked before the event loop
        // handles the reply.
        LoginWindow *w = LoginWindow::instance();
        // Loading: wheel up, hint changed, a 20-character token of digits and letters.
        QVERIFY(captchaWheel(w)->isVisible());
        QCOMPARE(field(w, u"LoginCaptcha"_s)->placeholderText(), u"验证码加载中……"_s);
        static const QRegularExpression token(u"^[0-9a-zA-Z]{20}$"_s);
        // Copied because each new captcha request replaces the token. The copy is compared with
        // the query the service saw, which ties the picture on show to the token that a login will
        // send as randt.
        const QString first = w->randt();
        QVERIFY2(token.match(first).hasMatch(), qPrintable(first));

        QTRY_VERIFY(!captchaImage(w)->image().isNull());
        QVERIFY(!captchaWheel(w)->isVisible());
        QCOMPARE(field(w, u"LoginCaptcha"_s)->placeholderText(), u"验证码"_s);
        const QList<StandinRequest> asked = m_service.requests(u"captcha.php"_s);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().method, QByteArray("GET"));
        QCOMPARE(asked.first().query, "t=" + first.toLatin1());

        // A click asks again; the old picture stays under the wheel until the new one comes.
        const qint64 shown = captchaImage(w)->image().cacheKey();
        QTest::mouseClick(captchaImage(w), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(captchaWheel(w)->isVisible());
        // cacheKey identifies the image data, so an unchanged key means that the very same picture
        // is still shown. A comparison of pixels could not tell it from a new captcha that happens
        // to look alike.
        QCOMPARE(captchaImage(w)->image().cacheKey(), shown);
        QVERIFY(w->randt() != first);
        QVERIFY(token.match(w->randt()).hasMatch());
        QTRY_VERIFY(!captchaWheel(w)->isVisible());
        QVERIFY(captchaImage(w)->image().cacheKey() != shown);
        QCOMPARE(m_service.requests(u"captcha.php"_s).last().query, "t=" + w->randt().toLatin1());
    }

    void captchaThatIsNoPictureKeepsThePreviousOne()
    {
        LoginWindow *w = openWithCaptcha();
        QVERIFY(w);
        const qint64 shown = captchaImage(w)->image().cacheKey();

        // The fault applies to the captcha path only, so the rest of the service answers as usual.
        m_service.setFault(StandinService::Fault::MalformedJson, u"captcha.php"_s);
        QTest::mouseClick(captchaImage(w), Qt::LeftButton);
        // Seeing the wheel up first gives the next wait its meaning: the wheel went away because
        // the reply was handled, not because it never appeared.
        QVERIFY(captchaWheel(w)->isVisible());
        QTRY_VERIFY(!captchaWheel(w)->isVisible());
        QCOMPARE(field(w, u"LoginCaptcha"_s)->placeholderText(), u"验证码"_s);
        QCOMPARE(captchaImage(w)->image().cacheKey(), shown);
        // A captcha that cannot be read is dropped without a message; the user just clicks the
        // picture again.
        QCOMPARE(m_boxes.take(), Boxes());

        // Still usable: the next click brings a picture again.
        m_service.resetSwitches();
        m_service.setFixedCaptcha(kFixedCaptcha);
        QTest::mouseClick(captchaImage(w), Qt::LeftButton);
        QTRY_VERIFY(captchaImage(w)->image().cacheKey() != shown);
    }

    void oversizedCaptchaIsNotShown()
    {
        LoginWindow *w = openWithCaptcha();
        QVERIFY(w);
        const qint64 shown = captchaImage(w)->image().cacheKey();
        // Delivered as the service would: through the reply routing of the captcha action.
        MyHTTPSocket socket(u"loginCaptcha"_s, w, QString());
        // The call handles the reply before it returns, so the picture can be compared on the next
        // line without waiting.
        socket.Event_ContentReceived(QString(), 200, pngBytes(QSize(4000, 30)), {});
        QCOMPARE(captchaImage(w)->image().cacheKey(), shown);
        // The same route with a picture of ordinary size does replace the one shown. This proves
        // that the wide picture was refused for its size and not because the reply never reached
        // the window.
        socket.Event_ContentReceived(QString(), 200, pngBytes(QSize(60, 30)), {});
        QCOMPARE(captchaImage(w)->image().size(), QSize(60, 30));
    }

    // Only PNG, JPEG and GIF are read as a captcha, formats whose header gives the picture's
    // size before anything is decoded; any other picture is refused and the one shown stays.
    void captchaFormats_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("shown");
        const QSize size(60, 30);
        QTest::newRow("PNG") << pictureBytes(size, "PNG") << true;
        QTest::newRow("JPEG") << pictureBytes(size, "JPEG") << true;
        // The smallest picture of all, one pixel, as pages have long used it.
        QTest::newRow("GIF") << QByteArray::fromHex("47494638396101000100800000000000ffffff21f904"
                                                    "01000000002c00000000010001000002024401003b")
                             << true;
        QTest::newRow("BMP") << pictureBytes(size, "BMP") << false;
        QTest::newRow("ICO") << pictureBytes(size, "ICO", QImage::Format_ARGB32) << false;
        QTest::newRow("PPM") << pictureBytes(size, "PPM") << false;
    }
    void captchaFormats()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, shown);
        LoginWindow *w = openWithCaptcha();
        QVERIFY(w);
        const qint64 before = captchaImage(w)->image().cacheKey();
        MyHTTPSocket socket(u"loginCaptcha"_s, w, QString());
        socket.Event_ContentReceived(QString(), 200, bytes, {});
        if (shown) {
            // A null image has a cache key of its own, so a changed key alone would also be
            // satisfied by a picture that had been wiped. The next check rules that out.
            QVERIFY(captchaImage(w)->image().cacheKey() != before);
            QVERIFY(!captchaImage(w)->image().isNull());
        } else {
            QCOMPARE(captchaImage(w)->image().cacheKey(), before);
        }
    }

    // A small file can claim a picture of many megabytes; no picture anywhere in the client is
    // decoded to more memory than an ordinary screen's worth.
    void pictureBombsAreNotDecoded()
    {
        QBuffer buffer;
        // Decoded at four bytes a pixel, 4000 x 3000 pixels take 48,000,000 bytes, while the file
        // itself stays below 1,048,576. The buffer is filled while still closed, as setData
        // requires, and the reader opens it.
        buffer.setData(pictureBytes(QSize(4000, 3000), "PNG", QImage::Format_RGB888));
        QVERIFY(buffer.size() < 1024 * 1024);
        QImageReader reader(&buffer);
        QCOMPARE(reader.size(), QSize(4000, 3000));
        // The size above came from the header, so the file is a valid PNG and only the decoding is
        // refused. No limit is set on this reader, so the refusal has to come from a setting that
        // holds for the whole process.
        QVERIFY(reader.read().isNull());
    }

    // --- login --------------------------------------------------------------------------

    void acceptedLoginStoresTheSession_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<qint64>("uid");
        // The stand-in sends the first account's id as a JSON number, the second's as text.
        QTest::newRow("uid as number")
            << StandinService::demoUserName() << StandinService::demoPassword()
            << StandinService::demoUid();
        QTest::newRow("uid as text")
            << StandinService::secondUserName() << StandinService::secondPassword()
            << StandinService::secondUid();
    }
    void acceptedLoginStoresTheSession()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(qint64, uid);

        LoginWindow *w = openWithCaptcha();
        QVERIFY(w);
        QSignalSpy accepted(w, &QDialog::accepted);
        fill(w, user, password, kFixedCaptcha);
        QTest::mouseClick(button(w, u"LoginButton"_s), Qt::LeftButton);
        // The button is disabled within the click itself, before any reply can come, so a second
        // click cannot send a second login while the first is under way.
        QVERIFY(!button(w, u"LoginButton"_s)->isEnabled());

        // The wait runs the event loop, in which the accepted window may already be deleted, so w
        // is not used from here on.
        QTRY_COMPARE(accepted.size(), 1);
        QVERIFY(!LoginWindow::existing());
        QCOMPARE(m_boxes.take(), Boxes());
        QCOMPARE(setting(u"uid"_s), QString::number(uid));
        const QString token = setting(u"token"_s);
        // Asking the service whether it knows the token proves that the stored one was really
        // issued in this login, not merely that something was stored.
        QVERIFY(m_service.liveTokens().contains(token));
        const QJsonObject stored
            = QJsonDocument::fromJson(setting(u"currentUserData"_s).toUtf8()).object();
        QCOMPARE(stored.value(u"data"_s).toObject().value(u"token"_s).toString(), token);
        QCOMPARE(stored.value(u"data"_s).toObject().value(u"username"_s).toString(), user);
        QVERIFY(mainWindowMenus().contains(u"AfterLoginMenu"_s));
        // The search covers the keys and values of the whole table, so the password may not turn
        // up inside the stored reply either.
        QVERIFY(!allSettings().contains(password));
    }

    void refusedLoginKeepsTheWindowForAnotherTry_data()
    {
        QTest::addColumn<QString>("captcha");
        QTest::addColumn<bool>("status500");
        QTest::addColumn<QString>("message");
        // The test types a wrong password in each row, so here both the captcha and the password
        // are wrong. The expected message shows that the captcha is judged first.
        QTest::newRow("wrong captcha") << u"XXXX"_s << false << u"验证码错误，请重新输入。"_s;
        QTest::newRow("wrong password") << kFixedCaptcha << false << u"用户名或密码错误。"_s;
        // A failing status whose body still carries a proper envelope has to show the service's
        // own message, not the general one for network trouble.
        QTest::newRow("status 500 with an envelope")
            << kFixedCaptcha << true << u"服务器内部错误，请稍后重试。"_s;
    }
    void refusedLoginKeepsTheWindowForAnotherTry()
    {
        QFETCH(QString, captcha);
        QFETCH(bool, status500);
        QFETCH(QString, message);

        LoginWindow *w = openWithCaptcha();
        QVERIFY(w);
        if (status500)
            m_service.setFault(StandinService::Fault::Status500, u"loginto.php"_s);
        const QString password = u"not the password"_s;
        fill(w, StandinService::demoUserName(), password, captcha);
        const QString firstToken = w->randt();

        // By the time the message shows, a new captcha is on its way and the answer is gone.
        bool readyForAnotherTry = false;
        m_boxes.onShow = [&](const MessageBoxContent &) {
            // The state is sampled while the box is being shown. Checked after the wait below, it
            // could already have changed: once the new picture arrives, the wheel goes and the
            // hint returns to its normal text.
            readyForAnotherTry
                = w->randt() != firstToken && captchaWheel(w)->isVisible()
                  && field(w, u"LoginCaptcha"_s)->text().isEmpty()
                  && field(w, u"LoginCaptcha"_s)->placeholderText() == u"验证码加载中……"_s;
        };
        button(w, u"LoginButton"_s)->click();
        QTRY_COMPARE(m_boxes.boxes.size(), 1);
        QCOMPARE(m_boxes.take(), (Boxes{{u"错误"_s, message}}));
        QVERIFY(readyForAnotherTry);
        QCOMPARE(LoginWindow::existing(), w);
        QVERIFY(w->isVisible());
        QVERIFY(button(w, u"LoginButton"_s)->isEnabled());
        QCOMPARE(field(w, u"LoginUsername"_s)->text(), StandinService::demoUserName());
        QCOMPARE(field(w, u"LoginPassword"_s)->text(), password);
        QCOMPARE(setting(u"uid"_s), u"0"_s);
        QVERIFY(mainWindowMenus().contains(u"BeforeLoginMenu"_s));
        // The token changes as soon as the new captcha is asked for, but the request may still be
        // on its way to the service, hence the repeated comparison.
        QTRY_COMPARE(m_service.requests(u"captcha.php"_s).last().query,
                     "t=" + w->randt().toLatin1());
    }

    void formReachesTheServiceUnchanged()
    {
        LoginWindow *w = openWithCaptcha();
        QVERIFY(w);
        // The values hold characters that have a meaning in a form body. An & sent as it is would
        // end the field, a + would be read as a space, and the typed %20 has to arrive as those
        // three characters. The outer spaces of the password show that nothing is trimmed.
        const QString user = u"a&b=c+d e 张三%20"_s;
        const QString password = u" p+w&d= 密码 "_s;
        const QString captcha = u"k7 mq+"_s;
        fill(w, user, password, captcha);
        // Read before the click, because the refusal that follows brings a new captcha and with it
        // a new token.
        const QString randt = w->randt();
        button(w, u"LoginButton"_s)->click();
        QTRY_COMPARE(m_service.requests(u"loginto.php"_s).size(), 1);
        const StandinRequest sent = m_service.requests(u"loginto.php"_s).first();

        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QVERIFY(sent.formValid);
        // A list of pairs rather than a map, so the comparison also fixes the order of the fields
        // and would notice a missing, extra or repeated one.
        const QList<QPair<QString, QString>> expected{
            {u"username"_s, user},
            {u"password"_s, password},
            {u"captcha"_s, captcha},
            {u"logintype"_s, u"Desktop"_s},
            {u"system"_s, OSVersionInfo::VersionString()},
            {u"version"_s, u"1.1.0.6"_s},
            {u"guid"_s, setting(u"guid"_s)},
            {u"randt"_s, randt},
        };
        QCOMPARE(sent.form, expected);
        // Without this check an empty guid would pass unnoticed, since the expected value is read
        // from the same setting.
        QVERIFY(!setting(u"guid"_s).isEmpty());
        QTRY_COMPARE(m_boxes.boxes.size(), 1); // the stand-in refuses the unknown user
    }

    void enterLogsInAndEscapeClosesFromEveryField_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("user") << u"LoginUsername"_s;
        QTest::newRow("password") << u"LoginPassword"_s;
        QTest::newRow("captcha") << u"LoginCaptcha"_s;
    }
    void enterLogsInAndEscapeClosesFromEveryField()
    {
        QFETCH(QString, name);
        LoginWindow *w = openWithCaptcha();
        QVERIFY(w);
        QTest::keyClick(field(w, name), Qt::Key_Return);
        QVERIFY(!button(w, u"LoginButton"_s)->isEnabled());
        QTRY_COMPARE(m_service.requests(u"loginto.php"_s).size(), 1);
        QTRY_COMPARE(m_boxes.boxes.size(), 1); // empty fields are refused
        m_boxes.take();
        // The refused login starts a new captcha. Waiting for it here keeps its reply from
        // arriving in the middle of the Escape checks.
        QTRY_VERIFY(!requestsInFlight());

        QSignalSpy finished(w, &QDialog::finished);
        // Escape closes the window within the key press, and no event loop runs before the checks
        // that follow, so w is still there to be read. The number of login requests has to stay at
        // one: closing sends nothing.
        QTest::keyClick(field(w, name), Qt::Key_Escape);
        QVERIFY(!LoginWindow::existing());
        QVERIFY(!w->isVisible());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(m_service.requests(u"loginto.php"_s).size(), 1);
    }

    void malformedReplyIsRefusedWithoutStoringAnything_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("not JSON") << QByteArray("<html>502 Bad Gateway</html>");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("JSON array") << QByteArray(R"([{"confirmed":true}])");
        // uid and token are both present here, but outside data, so they must not be picked up.
        QTest::newRow("no envelope") << QByteArray(R"({"uid":1,"token":"t"})");
        QTest::newRow("data missing") << QByteArray(R"({"confirmed":true,"success":true})");
        QTest::newRow("data not an object")
            << QByteArray(R"({"confirmed":true,"success":true,"data":"uid=1"})");
        QTest::newRow("uid missing")
            << QByteArray(R"({"confirmed":true,"success":true,"data":{"token":"t"}})");
        QTest::newRow("token missing")
            << QByteArray(R"({"confirmed":true,"success":true,"data":{"uid":7}})");
        QTest::newRow("uid not numeric text") << QByteArray(
            R"({"confirmed":true,"success":true,"data":{"uid":"seven","token":"t"}})");
        // A fraction is refused because an id has to be a whole number. The spelling does not
        // decide this: uidIsStoredAsDecimalText expects 1.5e3 to be taken as 1500.
        QTest::newRow("uid a fraction")
            << QByteArray(R"({"confirmed":true,"success":true,"data":{"uid":7.5,"token":"t"}})");
        QTest::newRow("uid a boolean")
            << QByteArray(R"({"confirmed":true,"success":true,"data":{"uid":true,"token":"t"}})");
        QTest::newRow("uid null") << QByteArray(
            R"({"confirmed":true,"success":true,"data":{"uid":null,"token":"t"}})");
        QTest::newRow("token an object")
            << QByteArray(R"({"confirmed":true,"success":true,"data":{"uid":7,"token":{}}})");
        // A whole number is accepted as a token, as tokenIsStoredAsText shows, but a fraction is
        // not.
        QTest::newRow("token a fraction")
            << QByteArray(R"({"confirmed":true,"success":true,"data":{"uid":7,"token":7.5}})");
        QTest::newRow("token a boolean")
            << QByteArray(R"({"confirmed":true,"success":true,"data":{"uid":7,"token":true}})");
        QTest::newRow("token null")
            << QByteArray(R"({"confirmed":true,"success":true,"data":{"uid":7,"token":null}})");
    }
    void malformedReplyIsRefusedWithoutStoringAnything()
    {
        QFETCH(QByteArray, reply);
        LoginWindow *w = openWithCaptcha();
        QVERIFY(w);
        const QString before = allSettings();
        fill(w, u"someone"_s, u"secret"_s, u"K7MQ"_s);
        button(w, u"LoginButton"_s)->setEnabled(false); // as while a login is in flight
        const QString firstToken = w->randt();

        // Called directly, so the reply is handled by the time it returns and the service is not
        // involved.
        w->loginCallback(reply);
        QCOMPARE(m_boxes.take(), Boxes{kMalformed});
        QCOMPARE(LoginWindow::existing(), w);
        QVERIFY(button(w, u"LoginButton"_s)->isEnabled());
        QVERIFY(field(w, u"LoginCaptcha"_s)->text().isEmpty());
        QCOMPARE(field(w, u"LoginPassword"_s)->text(), u"secret"_s);
        QVERIFY(w->randt() != firstToken);
        // The reply has to be checked in full before anything is written. With uid 7 and no token,
        // for example, storing the uid first would leave half a session behind.
        QCOMPARE(allSettings(), before);
    }

    // A sign-in request that fails on the way leaves 登录 (and Return) working for another try.
    void networkFailureLeavesTheWindowReadyForAnotherTry()
    {
        LoginWindow *w = openWithCaptcha();
        QVERIFY(w);
        m_service.setFault(StandinService::Fault::NoAnswer, u"loginto.php"_s);
        // The service will not answer, so the request ends only by its timeout. 300 ms is well
        // within the five seconds that QTRY_COMPARE waits, while the usual 60 seconds are not. The
        // guard puts the usual value back even when a check leaves the test early.
        ServiceConfig::setTransferTimeoutMs(300);
        const auto restore = qScopeGuard([] { ServiceConfig::setTransferTimeoutMs(60 * 1000); });
        fill(w, StandinService::demoUserName(), StandinService::demoPassword(), kFixedCaptcha);
        QTest::keyClick(field(w, u"LoginCaptcha"_s), Qt::Key_Return);
        QVERIFY(!button(w, u"LoginButton"_s)->isEnabled());
        QTRY_COMPARE(m_boxes.boxes.size(), 1);
        QCOMPARE(m_boxes.take(), (Boxes{{QString(), u"网络出了些问题，请您重试~"_s}}));
        QVERIFY(button(w, u"LoginButton"_s)->isEnabled());

        m_service.setFault(StandinService::Fault::None, u"loginto.php"_s);
        QSignalSpy accepted(w, &QDialog::accepted);
        // Nothing is typed again before this second try, so it can succeed only if the failed
        // request left all three fields as they were, the captcha answer included. A refusal by
        // the service, in contrast, empties the captcha field.
        QTest::keyClick(field(w, u"LoginCaptcha"_s), Qt::Key_Return);
        QTRY_COMPARE(accepted.size(), 1);
        QCOMPARE(setting(u"uid"_s), QString::number(StandinService::demoUid()));
    }

    // Another program holds the settings file's write lock while the user signs in, so the
    // session cannot be stored. That is said, nothing of it is stored, and the window stays
    // with what was typed and a new captcha.
    void signInThatCannotBeStoredKeepsTheWindow()
    {
        // A QPointer turns null when the window is deleted, so the later check can tell whether
        // the window survived the failed save without touching a dead object.
        const QPointer<LoginWindow> w = openWithCaptcha();
        QVERIFY(w);
        fill(w, StandinService::demoUserName(), StandinService::demoPassword(), kFixedCaptcha);
        const QString firstToken = w->randt();
        const QString before = allSettings();
        sqlite3 *holder = nullptr;
        QCOMPARE(sqlite3_open(App::instance()->settingsFilePath().toUtf8().constData(), &holder),
                 SQLITE_OK);
        // This runs twice when the test goes to its end, once by hand and once from the guard.
        // Clearing the handle keeps the second run from closing the same connection again, and
        // closing a null handle does nothing.
        const auto unlock = [&holder] {
            sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(holder);
            holder = nullptr;
        };
        const auto release = qScopeGuard(unlock);
        // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait until the
        // first write. The second connection needs no change of its own to keep the client from
        // writing.
        QCOMPARE(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

        button(w, u"LoginButton"_s)->click();
        QTRY_VERIFY(!m_boxes.boxes.isEmpty());
        // The lock is held until the last reply has been handled, so no part of the session can
        // slip into the file after the message has been shown.
        QTRY_VERIFY(!requestsInFlight());
        unlock();
        // The text ends with SQLite's own words for a busy database, put behind the client's
        // explanation.
        QCOMPARE(m_boxes.take(),
                 (Boxes{{u"数据库错误"_s, u"保存登录信息失败：database is locked"_s}}));
        QVERIFY(w); // not accepted, so not closed and gone
        QCOMPARE(LoginWindow::existing(), w.data());
        QVERIFY(w->isVisible());
        QVERIFY(button(w, u"LoginButton"_s)->isEnabled());
        QCOMPARE(field(w, u"LoginUsername"_s)->text(), StandinService::demoUserName());
        QCOMPARE(field(w, u"LoginPassword"_s)->text(), StandinService::demoPassword());
        QVERIFY(field(w, u"LoginCaptcha"_s)->text().isEmpty());
        QVERIFY(w->randt() != firstToken);
        QCOMPARE(allSettings(), before);
        QCOMPARE(setting(u"uid"_s), u"0"_s);
    }

    // With no settings file it can use, the client still signs in: the session is kept for the
    // run only, and what is at the file's place is left as it was.
    void signInWithoutAUsableSettingsFile()
    {
        QTemporaryDir folder;
        const QString place = folder.filePath(u"tavrin.sqlite"_s);
        // A folder with the name of the settings file makes the file impossible to open or create,
        // without depending on the permissions of the user who runs the tests.
        QVERIFY(QDir().mkdir(place));
        App::instance()->setDocumentsFolder(folder.path());
        // Runs the opening step again with the new folder. Exactly one message is expected, and
        // taking it here lets the later comparison show that signing in adds no other.
        App::instance()->Event_Open();
        QCOMPARE(m_boxes.take().size(), 1);

        LoginWindow *w = openWithCaptcha();
        QVERIFY(w);
        QSignalSpy accepted(w, &QDialog::accepted);
        fill(w, StandinService::demoUserName(), StandinService::demoPassword(), kFixedCaptcha);
        button(w, u"LoginButton"_s)->click();
        QTRY_COMPARE(accepted.size(), 1);
        QCOMPARE(m_boxes.take(), Boxes());
        QCOMPARE(setting(u"uid"_s), QString::number(StandinService::demoUid()));
        QVERIFY(m_service.liveTokens().contains(setting(u"token"_s)));
        // The folder is still a folder and still empty, so the client neither replaced it nor put
        // a file inside it.
        QVERIFY(QFileInfo(place).isDir());
        QVERIFY(QDir(place).isEmpty());
    }

    void malformedReplyFromTheService()
    {
        LoginWindow *w = openWithCaptcha();
        QVERIFY(w);
        // The same refusal as with loginCallback called directly, this time with the reply
        // travelling through the socket and the registered handler.
        m_service.setFault(StandinService::Fault::MalformedJson, u"loginto.php"_s);
        fill(w, StandinService::demoUserName(), StandinService::demoPassword(), kFixedCaptcha);
        button(w, u"LoginButton"_s)->click();
        QTRY_COMPARE(m_boxes.boxes.size(), 1);
        QCOMPARE(m_boxes.take(), Boxes{kMalformed});
        QVERIFY(button(w, u"LoginButton"_s)->isEnabled());
        QCOMPARE(setting(u"uid"_s), u"0"_s);
        QVERIFY(setting(u"token"_s).isEmpty());
        QVERIFY(setting(u"currentUserData"_s).isEmpty());
    }

    void uidIsStoredAsDecimalText_data()
    {
        QTest::addColumn<QByteArray>("uid");
        QTest::addColumn<QString>("stored");
        // Above 2^53 a detour through double would change the last digits.
        QTest::newRow("large number") << QByteArray("9007199254740993") << u"9007199254740993"_s;
        // 2^53 is 9007199254740992. The next whole number, 9007199254740993, has no exact double
        // and would be rounded to the one before it, so the last digit shows whether the value
        // went through a double, also when it came as text.
        QTest::newRow("large text") << QByteArray("\"9007199254740993\"") << u"9007199254740993"_s;
        QTest::newRow("number written with exponent") << QByteArray("1.5e3") << u"1500"_s;
        // The uid is read as a number and written out again, so leading zeros go and the same
        // account has only one spelling in the settings.
        QTest::newRow("text with leading zeros") << QByteArray("\"00042\"") << u"42"_s;
    }
    void uidIsStoredAsDecimalText()
    {
        QFETCH(QByteArray, uid);
        QFETCH(QString, stored);
        LoginWindow *w = openWithCaptcha();
        QVERIFY(w);
        // The reply is put together as text so that the number reaches the parser in exactly the
        // spelling of the row. Building it with QJsonObject would write the number in Qt's own
        // form, and 1.5e3 could not be tested.
        const QByteArray reply
            = R"({"confirmed":true,"success":true,"confirmString":"","data":{"uid":)" + uid
              + R"(,"token":"tok-1"}})";
        w->loginCallback(reply);
        QCOMPARE(m_boxes.take(), Boxes());
        QCOMPARE(setting(u"uid"_s), stored);
        QCOMPARE(setting(u"token"_s), u"tok-1"_s);
        // The whole reply is kept byte for byte, so the number inside currentUserData still has
        // its original spelling even where the uid setting was rewritten.
        QCOMPARE(setting(u"currentUserData"_s).toUtf8(), reply);
        QVERIFY(!LoginWindow::existing());
    }

    // The token is kept as text; a service that sends it as a JSON number means its digits.
    void tokenIsStoredAsText_data()
    {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<QString>("stored");
        // Unlike a uid, a token in text form is kept as it is, leading zero included.
        QTest::newRow("text") << QByteArray("\"0123abc\"") << u"0123abc"_s;
        QTest::newRow("number") << QByteArray("123456") << u"123456"_s;
        QTest::newRow("number beyond double precision")
            << QByteArray("9007199254740993") << u"9007199254740993"_s;
        QTest::newRow("negative number") << QByteArray("-42") << u"-42"_s;
    }
    void tokenIsStoredAsText()
    {
        QFETCH(QByteArray, token);
        QFETCH(QString, stored);
        LoginWindow *w = openWithCaptcha();
        QVERIFY(w);
        w->loginCallback(R"({"confirmed":true,"success":true,"data":{"uid":7,"token":)" + token
                         + "}}");
        QCOMPARE(m_boxes.take(), Boxes());
        QCOMPARE(setting(u"uid"_s), u"7"_s);
        QCOMPARE(setting(u"token"_s), stored);
        QVERIFY(!LoginWindow::existing());
    }

    // A reply whose window has gone finds nobody to answer: a login after 取消 signs nobody in,
    // and a captcha that comes after the login was accepted opens no new window.
    void repliesAfterTheWindowClosedOpenNothing_data()
    {
        QTest::addColumn<QString>("late"); // the path whose reply comes after the window closed
        QTest::newRow("login after cancel") << u"loginto.php"_s;
        QTest::newRow("captcha after an accepted login") << u"captcha.php"_s;
    }
    void repliesAfterTheWindowClosedOpenNothing()
    {
        QFETCH(QString, late);
        const bool lateLogin = late == u"loginto.php";
        LoginWindow *w = openWithCaptcha();
        QVERIFY(w);
        QPointer<LoginWindow> closed = w;
        // Only the chosen path is slowed down by 500 ms. In the captcha row the login therefore
        // overtakes the captcha that was asked for before it.
        m_service.setDelay(500, late);
        fill(w, StandinService::demoUserName(), StandinService::demoPassword(), kFixedCaptcha);
        if (lateLogin) {
            button(w, u"LoginButton"_s)->click();
            // Waiting until the service holds the request makes sure that it was really sent
            // before the window closes. Otherwise the row could pass without any late reply.
            QTRY_COMPARE(m_service.pendingReplies(), 1);
            button(w, u"LoginCloseButton"_s)->click();
        } else {
            QTest::mouseClick(captchaImage(w), Qt::LeftButton);
            QTRY_COMPARE(m_service.pendingReplies(), 1);
            button(w, u"LoginButton"_s)->click(); // accepted: the window closes
        }
        // The pointer turns null only when the window object itself is gone, which is more than
        // being closed and hidden.
        QTRY_VERIFY(!closed);
        QTRY_VERIFY(!requestsInFlight());
        // The sockets are gone by now. The short extra wait lets events that are still queued run,
        // so a window or box opened by a late reply would be noticed.
        QTest::qWait(50);
        QVERIFY(!LoginWindow::existing());
        QCOMPARE(m_boxes.take(), Boxes());
        // After a cancelled login the uid stays 0 even though the correct name, password and
        // captcha were sent. In the other row the login was accepted first, and the late captcha
        // must not disturb the stored session.
        QCOMPARE(setting(u"uid"_s),
                 lateLogin ? u"0"_s : QString::number(StandinService::demoUid()));
    }
};

// The moc file is included after this because the class with Q_OBJECT is declared in a .cpp file,
// so its generated code has to be compiled where the class is visible.
TAVRIN_TEST_MAIN(TestLoginWindow)
#include "tst_loginwindow.moc"
