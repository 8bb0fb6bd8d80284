#pragma once

#include "controls/singledialog.h"

#include <QString>

class QLabel;
class QPainter;
class TavrinImage;

// The about box: the application's picture, name and version, the service's host and the
// years the service has run, ending in the current year.
//
// A single shared instance. Its global accessor
// is WebsiteCreditWindow::instance(); the about command uses showModalWithin(), which shows
// the shared window modally over the main window without blocking.
class WebsiteCreditWindow : public SingleDialog<WebsiteCreditWindow>
{
    Q_OBJECT

public:
    // The open about window, or a new one that is not shown yet.
    static WebsiteCreditWindow *instance();
    // Shows the shared window modally within parent's window and returns at once; an about
    // window already on screen is brought to the front instead.
    static WebsiteCreditWindow *showModalWithin(QWidget *parent);

    // The service's address as the window shows it: without its scheme and trailing "/"
    // (a port or path stays), and without any user name or password it may carry.
    static QString hostText(const QString &baseUrl);

    void Event_Open();
    bool Event_KeyDown(int key);
    void WebsiteCreditIcon_Paint(QPainter *painter, const QRect &area);

private:
    explicit WebsiteCreditWindow(QWidget *parent = nullptr);

    QLabel *m_version = nullptr;
    QLabel *m_year = nullptr;
};
