#pragma once

#include "service/searchroutedetailview.h"

#include <functional>

// What a station strip's line link opens: the line in the main window, measured from the
// station shown. The main window installs the handler at start-up, so this folder includes
// nothing of it; tests install a recorder.
namespace RouteActions {

using OpenRouteHandler = std::function<void(const SearchRouteDetailView &route)>;

void setHandler(OpenRouteHandler openRoute);
void openRoute(const SearchRouteDetailView &route);

} // namespace RouteActions
