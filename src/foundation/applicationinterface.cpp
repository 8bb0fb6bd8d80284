#include "applicationinterface.h"

namespace {

ApplicationInterface *&theApplication()
{
    static ApplicationInterface *application = nullptr;
    return application;
}

} // namespace

ApplicationInterface *ApplicationInterface::current()
{
    return theApplication();
}

void ApplicationInterface::setCurrent(ApplicationInterface *application)
{
    theApplication() = application;
    ServiceHost::setCurrent(application);
}
