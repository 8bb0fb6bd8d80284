#include "osversion_query.h"

#include <sys/utsname.h>

#include <charconv>

namespace {

// Reads one decimal number at the front of text and steps past it and one following '.'.
// A number that is absent or does not fit in 32 bits reads as 0.
std::uint32_t takeNumber(std::string_view &text)
{
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{})
        value = 0;
    // Skip every digit even when the number was out of range, so the next field starts cleanly.
    auto rest = static_cast<std::size_t>(end - text.data());
    while (rest < text.size() && text[rest] >= '0' && text[rest] <= '9')
        ++rest;
    text.remove_prefix(rest);
    if (!text.empty() && text.front() == '.')
        text.remove_prefix(1);
    else
        text = {}; // the version part ends here ("-18-amd64" and the like)
    return value;
}

} // namespace

RawOsVersion parseReleaseText(std::string_view release)
{
    RawOsVersion version;
    version.major = takeNumber(release);
    version.minor = takeNumber(release);
    version.build = takeNumber(release);
    return version;
}

bool queryOsVersion(RawOsVersion *version, std::string *)
{
    utsname names{};
    *version = uname(&names) == 0 ? parseReleaseText(names.release) : RawOsVersion{};
    return true;
}
