/*
 * Keeps one process-wide host pointer, null until set; the host is not owned here.
 */
#include "servicehost.h"

namespace {

ServiceHost *&theHost()
{
    static ServiceHost *host = nullptr;
    return host;
}

} // namespace

ServiceHost *ServiceHost::current()
{
    return theHost();
}

void ServiceHost::setCurrent(ServiceHost *host)
{
    theHost() = host;
}
