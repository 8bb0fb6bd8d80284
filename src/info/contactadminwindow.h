#pragma once

#include "controls/singledialog.h"

#include <QString>

// Lists the ways to reach the administrator of the service. The four contact values are fixed
// when the application is built (CMake cache strings TAVRIN_ADMIN_CONTACT_QQ,
// TAVRIN_ADMIN_CONTACT_EMAIL, TAVRIN_FEEDBACK_GROUP_NUMBER, TAVRIN_PAID_USER_GROUP_NUMBER)
// and shown as they are, as text only.
//
// A single shared instance. Its global accessor
// is ContactAdminWindow::instance(); the contact command uses showShared().
class ContactAdminWindow : public SingleDialog<ContactAdminWindow>
{
    Q_OBJECT

public:
    // The open contact window, or a new one that is not shown yet, owned by owner's window.
    static ContactAdminWindow *instance(QWidget *owner = nullptr);
    // Shows the shared window without blocking any other, or brings the open one forward. A new
    // one is a tool window of owner's window: it floats above it.
    static ContactAdminWindow *showShared(QWidget *owner);

    // The contact values of this build.
    static QString AdminContactQQ();
    static QString AdminContactEmail();
    static QString FeedbackGroupNumber();
    static QString PaidUserGroupNumber();

    bool Event_KeyDown(int key);

private:
    explicit ContactAdminWindow(QWidget *parent = nullptr);
};
