// Windows version query. Plain Win32 and standard C++ only, no Qt, so that this file can be
// checked with a cross compiler on machines without a Windows build of Qt.

#include "osversion_query.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace {

// The record handed to GetVersionExA: the extended form, whose size field tells the function so.
static_assert(sizeof(OSVERSIONINFOEXA) == 156, "OSVERSIONINFOEXA must be the 156-byte record");

using GetVersionExAFunction = BOOL(WINAPI *)(OSVERSIONINFOA *);

HMODULE moduleNamed(const char *module)
{
    // Kernel32 is mapped into every process; loading is only a fallback and is never undone.
    if (HMODULE handle = GetModuleHandleA(module))
        return handle;
    return LoadLibraryA(module);
}

// Looked up by name at run time rather than linked: the version query must not depend on what the
// import library of the build machine declares. Null when the module or the function is missing.
GetVersionExAFunction findGetVersionExA(const char *module, const char *function)
{
    HMODULE handle = moduleNamed(module);
    FARPROC address = handle ? GetProcAddress(handle, function) : nullptr;
    if (!address)
        return nullptr;
    // FARPROC is a generic function pointer; going through void (*)() keeps the cast well defined
    // in the compiler's eyes.
    return reinterpret_cast<GetVersionExAFunction>(reinterpret_cast<void (*)()>(address));
}

} // namespace

bool queryOsVersionFrom(const char *module, const char *function, RawOsVersion *version,
                        std::string *error)
{
    const GetVersionExAFunction getVersionExA = findGetVersionExA(module, function);
    if (!getVersionExA) {
        if (error)
            *error = std::string("Function not found: ") + function + " in " + module;
        return false;
    }
    OSVERSIONINFOEXA info{};
    info.dwOSVersionInfoSize = sizeof(info);

    // The result is deliberately not examined: on failure the zero-filled record gives 0.0 (0).
    getVersionExA(reinterpret_cast<OSVERSIONINFOA *>(&info));

    version->major = info.dwMajorVersion;
    version->minor = info.dwMinorVersion;
    version->build = info.dwBuildNumber;
    return true;
}

bool queryOsVersion(RawOsVersion *version, std::string *error)
{
    return queryOsVersionFrom("Kernel32", "GetVersionExA", version, error);
}
