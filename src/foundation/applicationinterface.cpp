#include "applicationinterface.h"

// One pointer serves both: the application is the service layer's host.
ApplicationInterface *ApplicationInterface::current()
{
    return dynamic_cast<ApplicationInterface *>(ServiceHost::current());
}

void ApplicationInterface::setCurrent(ApplicationInterface *application)
{
    ServiceHost::setCurrent(application);
}
