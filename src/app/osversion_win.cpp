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

#include <stdexcept>

namespace {

// The record handed to GetVersionExA: the extended form, whose size field tells the function so.
static_assert(sizeof(OSVERSIONINFOEXA) == 156, "OSVERSIONINFOEXA must be the 156-byte record");

using GetVersionExAFunction = BOOL(WINAPI *)(OSVERSIONINFOA *);

HMODULE kernel32()
{
    // Kernel32 is mapped into every process; loading it is only a fallback and is never undone.
    if (HMODULE module = GetModuleHandleW(L"kernel32.dll"))
        return module;
    return LoadLibraryW(L"kernel32.dll");
}

// Looked up by name at run time rather than linked: the version query must not depend on what the
// import library of the build machine declares.
GetVersionExAFunction findGetVersionExA()
{
    HMODULE module = kernel32();
    FARPROC address = module ? GetProcAddress(module, "GetVersionExA") : nullptr;
    if (!address)
        throw std::runtime_error("Function not found: GetVersionExA in Kernel32");
    // FARPROC is a generic function pointer; going through void (*)() keeps the cast well defined
    // in the compiler's eyes.
    return reinterpret_cast<GetVersionExAFunction>(reinterpret_cast<void (*)()>(address));
}

} // namespace

RawOsVersion queryOsVersion()
{
    OSVERSIONINFOEXA info{};
    info.dwOSVersionInfoSize = sizeof(info);

    // The result is deliberately not examined: on failure the zero-filled record gives 0.0 (0).
    findGetVersionExA()(reinterpret_cast<OSVERSIONINFOA *>(&info));

    RawOsVersion version;
    version.major = info.dwMajorVersion;
    version.minor = info.dwMinorVersion;
    version.build = info.dwBuildNumber;
    return version;
}
