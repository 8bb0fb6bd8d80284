// The cookie jar as stored in the settings, and Set-Cookie headers from the service. The
// first line of an input is the stored jar, the others are header values.
#include "service/cookiejar.h"

#include <algorithm>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype newline = input.indexOf('\n');
    const QByteArray stored = newline < 0 ? input : input.left(newline);
    const QByteArray headers = newline < 0 ? QByteArray() : input.mid(newline + 1);

    QJsonObject jar = CookieJar::parse(QString::fromUtf8(stored));
    CookieJar::headerValue(jar);
    const QList<QByteArray> values = CookieJar::setCookieValues({{"Set-Cookie", headers}});
    if (CookieJar::takeSetCookies(jar, values)) {
        // What is written back must read back as the same jar, names and values in the same
        // order, so that the requests after a restart carry the same Cookie header.
        const QJsonObject reread = CookieJar::parse(CookieJar::serialize(jar));
        if (reread != jar || CookieJar::headerValue(reread) != CookieJar::headerValue(jar))
            __builtin_trap();
    }
    // Whatever was stored or set, the header sent back stays one header within its bounds.
    const QByteArray header = CookieJar::headerValue(jar);
    if (jar.size() > CookieJar::kMaxCookies || header.size() > CookieJar::kMaxHeaderBytes
        || std::any_of(header.begin(), header.end(),
                       [](char c) { return (uchar(c) < 0x20 && c != '\t') || c == 0x7f; }))
        __builtin_trap();
    return 0;
}
