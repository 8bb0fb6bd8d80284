#pragma once

// The operating system's own version query, kept free of Qt so that the Windows
// implementation (osversion_win.cpp) can be compiled and checked on its own.
// Exactly one implementation is built: osversion_win.cpp on Windows, osversion_posix.cpp elsewhere.

#include <cstdint>
#include <string>
#include <string_view>

struct RawOsVersion
{
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t build = 0;
};

// Asks the operating system for its version. Runs the query every time it is called;
// OSVersionInfo calls it once per process.
//
// Windows: fills a zeroed OSVERSIONINFOEXA through GetVersionExA, looked up in Kernel32 at run
// time. When the call fails the record stays zero-filled and all three numbers are 0. When the
// function cannot be found the result is false and error names "GetVersionExA" and "Kernel32".
//
// Elsewhere: the kernel release of uname(), read by parseReleaseText. Always true.
bool queryOsVersion(RawOsVersion *version, std::string *error);

// The text the service receives as "system": "Windows <major>.<minor> (<build>)", the numbers in
// plain decimal without digit grouping.
std::string osVersionText(const RawOsVersion &version);

#ifdef _WIN32
// queryOsVersion() is queryOsVersionFrom("Kernel32", "GetVersionExA"). Naming the module and the
// function lets a test program take the path where the lookup fails; `function` must have the
// signature of GetVersionExA. `module` is a name LoadLibrary accepts ("Kernel32" means
// kernel32.dll); a module that is not yet loaded is loaded and kept.
// False with error "Function not found: <function> in <module>" when either is missing.
bool queryOsVersionFrom(const char *module, const char *function, RawOsVersion *version,
                        std::string *error);
#endif

#ifndef _WIN32
// Reads the leading "major.minor.patch" numbers of a kernel release such as "6.1.0-18-amd64";
// the patch level stands in for the build number. Whatever is missing or unreadable is 0.
RawOsVersion parseReleaseText(std::string_view release);
#endif
