#include "loginwindow.h"

#include "captcha.h"
#include "session.h"

#include "controls/accessibility.h"
#include "controls/tavrinimage.h"
#include "foundation/appidentity.h"
#include "foundation/applicationinterface.h"
#include "foundation/extensions.h"
#include "foundation/osversioninfo.h"
#include "foundation/replyhandler.h"
#include "foundation/settingsstore.h"
#include "service/actionnames.h"
#include "service/formbody.h"
#include "service/httpclient.h"
#include "service/loginreply.h"
#include "service/myhttpsocket.h"
#include "service/replydispatch.h"
#include "service/serviceconfig.h"

#include <QBuffer>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QString kCaptchaHint = u"验证码"_s;
const QString kCaptchaLoadingHint = u"验证码加载中……"_s;

// A captcha is a small picture; anything far larger is not one and is not decoded.
constexpr int kMaxCaptchaSide = 1024;

// The picture in a captcha reply, or a null image when the bytes are no (small) picture. Only
// formats whose header gives the picture's size are read, and only once that size is known to
// be small: nothing is decoded before.
QImage decodePicture(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    static const QList<QByteArray> kFormats{"png", "jpeg", "gif"};
    if (!kFormats.contains(reader.format()))
        return {};
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxCaptchaSide || size.height() > kMaxCaptchaSide)
        return {};
    return reader.read();
}

// The open login window when it is the one that sent the request, else null.
LoginWindow *asker(const MyHTTPSocket &socket)
{
    LoginWindow *open = LoginWindow::existing();
    return open && socket.currentView.data() == open ? open : nullptr;
}

} // namespace

LoginWindow::LoginWindow(ApplicationInterface &app, QWidget *parent)
    : SingleDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                               | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
    , m_app(app)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(u"LoginWindow"_s);
    setWindowTitle(u"登录"_s);
    setFixedSize(300, 200);

    // The window cannot be resized, so every control keeps the place it is given here.
    // Creation order is the tab order; the picture is made before the wheel that lies on it.
    // Each field is read by its prompt.
    QLabel *prompt = addPrompt(u"LoginUsernamePrompt"_s, u"用户名："_s, {20, 27, 100, 20});
    m_username = addField(u"LoginUsername"_s, u"用户名"_s, {132, 26, 148, 22});
    Accessibility::setPrompt(prompt, m_username);
    prompt = addPrompt(u"LoginPasswordPrompt"_s, u"密码："_s, {20, 60, 100, 20});
    m_password = addField(u"LoginPassword"_s, u"密码"_s, {132, 59, 148, 22});
    m_password->setEchoMode(QLineEdit::Password);
    Accessibility::setPrompt(prompt, m_password);
    prompt = addPrompt(u"LoginCaptchaPrompt"_s, u"验证码："_s, {20, 92, 100, 20});
    m_captcha = addField(u"LoginCaptcha"_s, kCaptchaHint, {132, 91, 148, 22});
    Accessibility::setPrompt(prompt, m_captcha);

    m_captchaImage = new TavrinImage(this);
    m_captchaImage->setObjectName(u"LoginCaptchaImg"_s);
    m_captchaImage->setGeometry(120, 124, 60, 30);
    Accessibility::setPressablePicture(m_captchaImage, u"验证码"_s, u"点击换一张"_s);
    connect(m_captchaImage, &TavrinImage::mouseDown, this, &LoginWindow::LoginCaptchaImg_MouseDown);

    m_captchaWheel = new QProgressBar(this);
    m_captchaWheel->setObjectName(u"LoginCaptchaProgressWheel"_s);
    m_captchaWheel->setGeometry(140, 131, 20, 16);
    m_captchaWheel->setRange(0, 0); // busy: no known progress
    m_captchaWheel->setTextVisible(false);
    m_captchaWheel->setFocusPolicy(Qt::NoFocus);

    m_loginButton = addButton(u"LoginButton"_s, u"登录"_s, {200, 166, 80, 20});
    m_loginButton->setDefault(true);
    connect(m_loginButton, &QPushButton::clicked, this, &LoginWindow::LoginButton_Action);
    m_closeButton = addButton(u"LoginCloseButton"_s, u"取消"_s, {28, 166, 80, 20});
    connect(m_closeButton, &QPushButton::clicked, this, &LoginWindow::LoginCloseButton_Action);

    setTabOrder(m_username, m_password);
    setTabOrder(m_password, m_captcha);
    setTabOrder(m_captcha, m_loginButton);
    setTabOrder(m_loginButton, m_closeButton);
}

QLabel *LoginWindow::addPrompt(const QString &name, const QString &text, const QRect &geometry)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(geometry);
    return label;
}

QLineEdit *LoginWindow::addField(const QString &name, const QString &hint, const QRect &geometry)
{
    auto *field = new QLineEdit(this);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    field->setMaxLength(std::numeric_limits<int>::max()); // no length limit
    field->setGeometry(geometry);
    return field;
}

QPushButton *LoginWindow::addButton(const QString &name, const QString &text, const QRect &geometry)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

// --- shared instance ------------------------------------------------------------------------

LoginWindow *LoginWindow::instance()
{
    if (LoginWindow *window = existing())
        return window;
    LoginWindow *window = remember(new LoginWindow(*ApplicationInterface::current()));
    window->show();
    return window;
}

LoginWindow *LoginWindow::showModalWithin(QWidget *parent)
{
    if (LoginWindow *window = existing()) {
        window->raise();
        window->activateWindow();
        return window;
    }
    LoginWindow *window = remember(new LoginWindow(*ApplicationInterface::current(), parent));
    window->open(); // window-modal; returns at once
    return window;
}

void LoginWindow::registerReplyHandlers()
{
    // Replies go to the window that asked, while it is open. One that comes after the user
    // cancelled, or after the login was accepted, opens no window and signs nobody in. A login
    // also answers for the session stored when it was sent: a different one stored meanwhile
    // is not replaced by it.
    ReplyDispatch::registerHandler(ActionNames::Login,
                                   [](const QByteArray &body, const MyHTTPSocket &socket) {
                                       LoginWindow *window = asker(socket);
                                       if (!window)
                                           return;
                                       if (socket.session == Session::current())
                                           window->loginCallback(body, !socket.cookiesNotStored);
                                       else
                                           window->m_loginButton->setEnabled(true);
                                   });
    // The user has been told; another try is one click (or Return) away.
    ReplyDispatch::registerFailureHandler(ActionNames::Login, [](const MyHTTPSocket &socket) {
        if (LoginWindow *window = asker(socket))
            window->m_loginButton->setEnabled(true);
    });
    ReplyDispatch::registerHandler(ActionNames::LoginCaptcha,
                                   [](const QByteArray &body, const MyHTTPSocket &socket) {
                                       if (LoginWindow *window = asker(socket))
                                           window->initLoginCapt(decodePicture(body));
                                   });
}

// --- captcha --------------------------------------------------------------------------------

void LoginWindow::loginNewCaptcha()
{
    // The picture on screen, if any, stays visible under the wheel until the new one arrives.
    m_captchaWheel->show();
    m_captcha->setPlaceholderText(kCaptchaLoadingHint);
    m_randt = Captcha::request(ActionNames::LoginCaptcha, this);
}

void LoginWindow::initLoginCapt(const QImage &picture)
{
    // A reply that was no picture leaves the previous one; a click asks for another.
    m_captchaImage->setImage(QPixmap::fromImage(picture));
    m_captchaWheel->hide();
    m_captcha->setPlaceholderText(kCaptchaHint);
}

// --- login ----------------------------------------------------------------------------------

void LoginWindow::LoginButton_Action()
{
    QString system;
    QString error;
    if (!OSVersionInfo::readVersionString(&system, &error)) {
        Extensions::MsgBox(u"错误"_s, error, u"OK"_s);
        return;
    }
    m_loginButton->setEnabled(false);
    const QByteArray body = FormBody()
                                .add(u"username"_s, m_username->text())
                                .add(u"password"_s, m_password->text())
                                .add(u"captcha"_s, m_captcha->text())
                                .add(u"logintype"_s, u"Desktop"_s)
                                .add(u"system"_s, system)
                                .add(u"version"_s, AppIdentity::version())
                                .add(u"guid"_s, SettingsStore::instance().getSetting(u"guid"_s))
                                .add(u"randt"_s, m_randt)
                                .toByteArray();
    HttpClient::post(ServiceConfig::baseUrl() + u"loginto.php"_s, ActionNames::Login, this, body,
                     ActionNames::NoContinuation);
}

void LoginWindow::loginCallback(const QByteArray &reply)
{
    loginCallback(reply, true);
}

void LoginWindow::loginCallback(const QByteArray &reply, bool cookiesStored)
{
    const LoginReply decoded = decodeLoginReply(reply);
    m_loginButton->setEnabled(true);

    // User name and password stay in their fields for the next try.
    ReplyHandler::handle(
        decoded,
        [this, &reply, cookiesStored](const LoginSession &session) {
            QString error;
            if (!cookiesStored || !Session::start(session.uid, session.token, reply, &error)) {
                // Nothing of the session is kept: signing in again needs a new captcha.
                loginFailed();
                m_captcha->clear();
                if (cookiesStored)
                    Extensions::MsgBox(u"数据库错误"_s, u"保存登录信息失败："_s + error, u"OK"_s);
                return;
            }
            m_app.refreshMenus();
            accept();
        },
        [this](ReplyKind) {
            loginFailed();
            m_captcha->clear();
        });
}

void LoginWindow::loginFailed()
{
    m_app.refreshMenus();
    loginNewCaptcha();
}

// --- window and control events --------------------------------------------------------------

void LoginWindow::Event_Open()
{
    m_app.refreshMenus();
    loginNewCaptcha();
}

bool LoginWindow::Event_KeyDown(int key)
{
    if (key == Qt::Key_Escape)
        close();
    return false;
}

bool LoginWindow::LoginCaptchaImg_MouseDown(int, int)
{
    loginNewCaptcha();
    return false;
}

void LoginWindow::LoginCloseButton_Action()
{
    close();
}
