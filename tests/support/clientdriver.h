#pragma once

#include "app/app.h"
#include "controls/segmentedbutton.h"
#include "controls/tavrinlist.h"
#include "mainwindow/mainwindow.h"
#include "service/myhttpsocket.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Drives the client as a user does, and waits for it as a user would: until every request it
// sent has been answered.

// No request of the client's is still in flight: each has been answered or has failed.
inline bool settled(int timeoutMs = 10000)
{
    return QTest::qWaitFor([] { return App::instance()->findChildren<MyHTTPSocket *>().isEmpty(); },
                           timeoutMs);
}

// Types text into a widget one character at a time, as a keyboard or an input method delivers
// it; unlike QTest::keyClicks it takes any characters, Chinese ones included.
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}

// Clicks (or, twice, double-clicks) the middle of a cell, scrolled into view first.
inline void clickCell(TavrinList *list, int row, int column, bool twice = false)
{
    const QModelIndex index = list->indexOfRow(row, column);
    list->scrollTo(index);
    const QPoint at = list->visualRect(index).center();
    if (twice)
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    else
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Types text for a search kind (segment 0 by station, 1 by line) in the main window, presses
// Return in the search field and waits for the reply.
inline bool search(MainWindow *w, const QString &text, int segment = 0)
{
    w->SearchRouteByCriteria()->setSelectedSegment(segment);
    w->SearchRouteInput()->setText(text);
    QTest::keyClick(w->SearchRouteInput(), Qt::Key_Return);
    return QTest::qWaitFor([w] { return w->SearchRouteSearchButton()->isEnabled(); }, 10000)
           && settled();
}

// Searches a line by name and opens the one line found in the route detail pane.
inline bool openLine(MainWindow *w, const QString &name)
{
    if (!search(w, name, 1) || w->SearchRouteRouteList()->rowCount() != 1)
        return false;
    clickCell(w->SearchRouteRouteList(), 0, 0);
    return settled() && w->RouteDetailRouteName()->text() == name;
}
