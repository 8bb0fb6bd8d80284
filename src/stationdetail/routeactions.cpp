#include "routeactions.h"

#include "service/actionnames.h"

namespace RouteActions {

namespace {

OpenRouteHandler &handler()
{
    static OpenRouteHandler h;
    return h;
}

} // namespace

void setHandler(OpenRouteHandler openRoute)
{
    handler() = std::move(openRoute);
}

void openRoute(const SearchRouteDetailView &route)
{
    // A copy: the handler may install another while it runs.
    const OpenRouteHandler open = handler();
    if (open)
        open(route);
    else
        reportUnsetHook("RouteActions::openRoute");
}

} // namespace RouteActions
