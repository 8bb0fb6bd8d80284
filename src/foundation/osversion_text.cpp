// Plain standard C++, shared by the client and the Windows test program that runs under Wine.

#include "osversion_query.h"

std::string osVersionText(const RawOsVersion &version)
{
    return "Windows " + std::to_string(version.major) + '.' + std::to_string(version.minor) + " ("
           + std::to_string(version.build) + ')';
}
