/*
 * Builds a fixed-size window of contact text and keeps one shared copy of it. showShared gets the
 * window from instance, which reuses an existing one before it makes another, and then brings it
 * to the front. The constructor places the labels through InfoLabel::add, filling in values
 * compiled in as macros.
 */
#include "contactadminwindow.h"

#include "infolabel.h"

using namespace Qt::StringLiterals;

ContactAdminWindow::ContactAdminWindow(QWidget *parent)
    : SingleDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                               | Qt::WindowCloseButtonHint)
{
    // Closing destroys the window, so a pointer from instance() or showShared() must not be kept
    // past that.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(u"ContactAdminWindow"_s);
    setWindowTitle(u"联系我们"_s);
    setFixedSize(360, 320);

    // The window cannot be resized, so every label is placed once, here.
    const auto label
        = [this](const char *name, const QString &text, const QRect &geometry, int fontSize = 0) {
              InfoLabel::add(this, QString::fromLatin1(name), text, geometry, fontSize);
          };
    // Each rectangle is centred on x = 180, half the window's width: 130 + 100 / 2 here, 104 + 152
    // / 2 for the group title.
    label("ContactAdminTitle", u"联系站长"_s, {130, 20, 100, 50}, 20);
    label("ContactAdminQQ", u"QQ/微信："_s + AdminContactQQ(), {0, 82, 360, 20});
    label("ContactAdminEmail", u"邮箱："_s + AdminContactEmail(), {0, 114, 360, 20});
    label("ContactAdminGroupTitle", u"QQ交流群"_s, {104, 146, 152, 44}, 20);
    label("ContactAdminQQGroup", u"反馈群："_s + FeedbackGroupNumber(), {0, 202, 360, 20});
    label("ContactAdminPaidUserGroup", u"付费用户群："_s + PaidUserGroupNumber(),
          {0, 234, 360, 20});
    label("ContactAdminTitleWelcomePrompt", u"欢迎多多交流！"_s, {0, 266, 360, 20});
}

// --- contact values -------------------------------------------------------------------------

QString ContactAdminWindow::AdminContactQQ()
{
    return QString::fromUtf8(TAVRIN_ADMIN_CONTACT_QQ);
}

QString ContactAdminWindow::AdminContactEmail()
{
    return QString::fromUtf8(TAVRIN_ADMIN_CONTACT_EMAIL);
}

QString ContactAdminWindow::FeedbackGroupNumber()
{
    return QString::fromUtf8(TAVRIN_FEEDBACK_GROUP_NUMBER);
}

QString ContactAdminWindow::PaidUserGroupNumber()
{
    return QString::fromUtf8(TAVRIN_PAID_USER_GROUP_NUMBER);
}

// --- shared instance ------------------------------------------------------------------------

ContactAdminWindow *ContactAdminWindow::instance(QWidget *owner)
{
    if (ContactAdminWindow *window = existing())
        return window;
    // owner counts only at creation: its top-level window becomes the parent, which deletes this
    // one along with itself.
    return remember(new ContactAdminWindow(owner ? owner->window() : nullptr));
}

ContactAdminWindow *ContactAdminWindow::showShared(QWidget *owner)
{
    ContactAdminWindow *window = instance(owner);
    // show() changes nothing on a window already visible; raise() and activateWindow() bring an
    // open one forward.
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// --- window events --------------------------------------------------------------------------

bool ContactAdminWindow::Event_KeyDown(int key)
{
    if (key == Qt::Key_Escape)
        close();
    // False for Escape too; close() only schedules the deletion, so the object still exists here.
    return false;
}
