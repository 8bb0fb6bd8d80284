#pragma once

#include "clicklabel.h"

#include <QString>

// A station link: names a station and carries its identifier and the data date to query it
// for. It takes the link colour when it is created; the owner acts on its mouseDown signal.
class SearchStationButton : public ClickLabel
{
    Q_OBJECT

public:
    explicit SearchStationButton(QWidget *parent = nullptr);

    QString dataType;
    qint64 stationID = 0;
};
