/*
 * Keeps one environment for the whole process, built empty on first use and replaced whole by
 * set().
 */
#include "serviceenvironment.h"

namespace {

ServiceEnvironment &theEnvironment()
{
    static ServiceEnvironment environment;
    return environment;
}

} // namespace

void ServiceEnvironment::set(ServiceEnvironment environment)
{
    theEnvironment() = std::move(environment);
}

const ServiceEnvironment &ServiceEnvironment::current()
{
    return theEnvironment();
}
