// A Windows console program around the client's own version query, with no Qt in it, so that
// the MinGW-w64 cross compiler can build it here and Wine can run it (osversion_wine.cmake).
//
//   osversion_probe [MODULE FUNCTION]...
//
// The first line is the text the client sends as "system". Each MODULE FUNCTION pair then adds a
// line with the same query through that module and function name, so that the lookup can fail:
// a failed lookup prints "error: " and the query's reason. Several queries share one process
// because starting a Windows program under Wine costs far more than the queries.

#include "foundation/osversion_query.h"

#include <cstdio>
#include <string>

namespace {

template <typename Query>
void printQuery(Query query)
{
    RawOsVersion version;
    std::string error;
    if (query(&version, &error))
        std::printf("%s\n", osVersionText(version).c_str());
    else
        std::printf("error: %s\n", error.c_str());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc % 2 == 0) {
        std::fputs("usage: osversion_probe [MODULE FUNCTION]...\n", stderr);
        return 64;
    }
    printQuery(queryOsVersion);
    for (int i = 1; i + 1 < argc; i += 2)
        printQuery([&](RawOsVersion *version, std::string *error) {
            return queryOsVersionFrom(argv[i], argv[i + 1], version, error);
        });
    return 0;
}
