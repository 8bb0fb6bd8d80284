#pragma once

#include "clicklabel.h"

#include <QString>

// A line link: names a line and carries what opening it in the main window needs. It takes the
// link colour when it is created; the owner acts on its mouseDown signal.
class SearchRouteButton : public ClickLabel
{
    Q_OBJECT

public:
    explicit SearchRouteButton(QWidget *parent = nullptr);

    qint64 appearanceID = 1;
    qint64 branchID = 1;
    QString dataType;     // data date in SQL date form
    QString rawRouteName; // the line's name without the decoration of the shown text
    qint64 routeVersionID = 0;
    QString stationName; // the station the link is shown for
};
