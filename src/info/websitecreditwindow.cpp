#include "websitecreditwindow.h"

#include "controls/accessibility.h"
#include "controls/tavrinimage.h"
#include "foundation/appidentity.h"
#include "foundation/clock.h"
#include "infolabel.h"
#include "service/serviceconfig.h"

#include <QLabel>
#include <QPainter>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// The year the service began; the window shows the years from it to today.
constexpr int kFirstYear = 2016;

} // namespace

WebsiteCreditWindow::WebsiteCreditWindow(QWidget *parent)
    : SingleDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                               | Qt::WindowCloseButtonHint)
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
    if (WebsiteCreditWindow *window = existing())
        return window;
    return remember(new WebsiteCreditWindow);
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
