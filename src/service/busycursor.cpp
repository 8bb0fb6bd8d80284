#include "busycursor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace {

// A request's view is a window, one of its panes or a tag one of them owns.
bool belongsToWindow(const QObject *view)
{
    for (const QObject *o = view; o; o = o->parent()) {
        if (o->isWidgetType())
            return true;
    }
    return false;
}

} // namespace

BusyCursor::BusyCursor(const QObject *view)
{
    // Without a GUI (the service's own tools) there is no cursor to change.
    if (!belongsToWindow(view) || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    m_shown = true;
}

BusyCursor::~BusyCursor()
{
    if (m_shown && QCoreApplication::instance())
        QGuiApplication::restoreOverrideCursor();
}
