#pragma once

#include "controls/singledialog.h"

#include <QByteArray>
#include <QString>

class ApplicationInterface;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TavrinImage;

// The dialog in which a user signs in with user name, password and the answer to a picture
// captcha. On an accepted login it stores the new session in the settings and closes itself;
// on a refusal it shows the service's message and loads a new captcha.
//
// It is a single shared instance. Its global accessor
// is LoginWindow::instance(); the login command uses showModalWithin() instead, which shows
// the same shared window modally over the main window without blocking. The password lives
// only in its text field and in the request body built from it.
class LoginWindow : public SingleDialog<LoginWindow>
{
    Q_OBJECT
    Q_PROPERTY(QString randt READ randt)

public:
    // The open login window, or a new one that shows itself (non-modal).
    static LoginWindow *instance();
    // Shows the shared window modally within parent's window and returns at once; an open
    // login window is brought to the front instead.
    static LoginWindow *showModalWithin(QWidget *parent);
    // Routes the "login" and "loginCaptcha" replies to the window that asked, while it is
    // open. Called at start-up.
    static void registerReplyHandlers();

    // The token of the captcha most recently requested; empty before the first request.
    QString randt() const { return m_randt; }

    void loginNewCaptcha();
    void initLoginCapt(const QImage &picture);
    void loginCallback(const QByteArray &reply);
    // cookiesStored: the reply's cookies were kept (when not, the user has been told, and the
    // session is not stored either).
    void loginCallback(const QByteArray &reply, bool cookiesStored);
    void loginFailed();

    void Event_Open();
    bool Event_KeyDown(int key);
    bool LoginCaptchaImg_MouseDown(int x, int y);
    void LoginButton_Action();
    void LoginCloseButton_Action();

private:
    LoginWindow(ApplicationInterface &app, QWidget *parent = nullptr);

    QLabel *addPrompt(const QString &name, const QString &text, const QRect &geometry);
    QLineEdit *addField(const QString &name, const QString &hint, const QRect &geometry);
    QPushButton *addButton(const QString &name, const QString &text, const QRect &geometry);

    ApplicationInterface &m_app;
    QLineEdit *m_username = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_captcha = nullptr;
    TavrinImage *m_captchaImage = nullptr;
    QProgressBar *m_captchaWheel = nullptr;
    QPushButton *m_loginButton = nullptr;
    QPushButton *m_closeButton = nullptr;

    QString m_randt;
};
