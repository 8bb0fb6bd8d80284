#pragma once

#include "decodedreply.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

// The answer to a route search, decoded without touching any widget: when accepted, the lines
// found, in reply order.
using RouteSearchReply = DecodedReply<QList<QJsonObject>>;

// Malformed: not an envelope, or accepted with a "data" that is not an array of objects.
RouteSearchReply decodeRouteSearchReply(const QByteArray &reply);
