#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The answer to a route search, decoded without touching any widget.
struct RouteSearchReply
{
    bool accepted = false;
    QString confirmString;   // the service's message when refused
    QList<QJsonObject> rows; // the lines found, in reply order, when accepted
};

// Nothing when the reply is malformed: not an envelope, or accepted with a "data" that is not
// an array of objects.
std::optional<RouteSearchReply> decodeRouteSearchReply(const QByteArray &reply);
