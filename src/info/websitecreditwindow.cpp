#include "websitecreditwindow.h"

#include "controls/accessibility.h"
#include "controls/tavrinimage.h"
#include "foundation/appidentity.h"
#include "foundation/clock.h"
#include "infolabel.h"
#include "service/serviceconfig.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// The year the service began; the window shows the years from it to today.
constexpr int kFirstYear = 2016;

// The shared window; cleared as soon as it closes, so the next use makes a new one.
QPointer<WebsiteCreditWindow> s_window;

} // namespace

WebsiteCreditWindow::WebsiteCreditWindow(QWidget *parent)
    : QDialog(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(u"WebsiteCreditWindow"_s);
    setWindowTitle(u"关于"_s);
    setFixedSize(320, 285);

    // The window cannot be resized, so every control is placed once, here.
    InfoLabel::add(this, u"WebsiteCreditTitle"_s, u"Quorvel Tavrin"_s, {71, 132, 178, 37}, 20);
    m_version = InfoLabel::add(this, u"WebsiteCreditVersion"_s, QString(), {110, 181, 100, 20});
    InfoLabel::add(this, u"WebsiteCreditLink"_s, hostText(ServiceConfig::baseUrl()),
                   {110, 213, 100, 20});
    m_year = InfoLabel::add(this, u"WebsiteCreditYear"_s, QString(), {110, 245, 100, 20});

    auto *icon = new TavrinImage(this);
    icon->setObjectName(u"WebsiteCreditIcon"_s);
    Accessibility::setPicture(icon, u"软件图标"_s);
    icon->setGeometry(110, 20, 100, 100);
    connect(icon, &TavrinImage::paint, this, &WebsiteCreditWindow::WebsiteCreditIcon_Paint);
}

// --- shared instance ------------------------------------------------------------------------

WebsiteCreditWindow *WebsiteCreditWindow::instance()
{
    if (!s_window)
        s_window = new WebsiteCreditWindow;
    return s_window;
}

WebsiteCreditWindow *WebsiteCreditWindow::existing()
{
    return s_window;
}

WebsiteCreditWindow *WebsiteCreditWindow::showModalWithin(QWidget *parent)
{
    WebsiteCreditWindow *window = instance();
    if (window->isVisible()) {
        window->raise();
        window->activateWindow();
        return window;
    }
    // A window made earlier without a parent is moved under the one it is modal to.
    if (parent && window->parentWidget() != parent->window())
        window->setParent(parent->window(), window->windowFlags());
    window->open(); // window-modal; returns at once
    return window;
}

void WebsiteCreditWindow::done(int result)
{
    if (s_window == this)
        s_window = nullptr;
    QDialog::done(result);
}

QString WebsiteCreditWindow::hostText(const QString &baseUrl)
{
    const QUrl url(baseUrl);
    if (!url.isValid() || url.host().isEmpty())
        return baseUrl;
    QString text = url.toString(QUrl::RemoveScheme | QUrl::RemoveUserInfo);
    if (text.startsWith(u"//"))
        text.remove(0, 2);
    if (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

// --- window and control events --------------------------------------------------------------

void WebsiteCreditWindow::Event_Open()
{
    const int year = Clock::today().year();
    InfoLabel::setText(m_year, year > kFirstYear ? u"%1 - %2"_s.arg(kFirstYear).arg(year)
                                                 : QString::number(kFirstYear));
    InfoLabel::setText(m_version, u"版本号："_s + AppIdentity::version());
}

bool WebsiteCreditWindow::Event_KeyDown(int key)
{
    if (key == Qt::Key_Escape)
        close();
    return false;
}

void WebsiteCreditWindow::WebsiteCreditIcon_Paint(QPainter *painter, const QRect &area)
{
    // The whole picture into the whole canvas, whatever the picture's own size.
    const QPixmap &picture = AppIdentity::picture();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(QRect(QPoint(0, 0), area.size()), picture, picture.rect());
}

void WebsiteCreditWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_opened && !event->spontaneous()) {
        m_opened = true;
        Event_Open();
    }
}

void WebsiteCreditWindow::keyPressEvent(QKeyEvent *event)
{
    if (Event_KeyDown(event->key()))
        return;
    // Escape has closed the window already; the dialog's own Escape would close it twice.
    if (event->key() != Qt::Key_Escape)
        QDialog::keyPressEvent(event);
}
