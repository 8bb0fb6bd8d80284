// What the client reads from and writes to the wire: form bodies, the cookie jar, the envelope.
#include "service/cookiejar.h"
#include "service/formbody.h"
#include "service/loginreply.h"
#include "service/replyenvelope.h"
#include "service/serviceconfig.h"
#include "service/stationdetailreply.h"

#include <QFile>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

// Most slots are table-driven and keep their data in locals. The service address test is
// different: it changes settings held by ServiceConfig and has to put them back.
class TestReplyFormats : public QObject
{
    Q_OBJECT

private slots:
    void formValuesAreEscaped_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("encoded");
        // Letters, digits and the marks "-", "_", "." and "~" pass through unescaped.
        QTest::newRow("plain") << QStringLiteral("abc-_.~09") << QByteArray("abc-_.~09");
        QTest::newRow("separators") << QStringLiteral("a&b=c") << QByteArray("a%26b%3Dc");
        // A form decoder reads a bare "+" as a space and "%" as the start of an escape, so both
        // must be escaped to survive the trip.
        QTest::newRow("plus and percent") << QStringLiteral("1+1%") << QByteArray("1%2B1%25");
        QTest::newRow("space") << QStringLiteral("a b") << QByteArray("a%20b");
        // Text is encoded as UTF-8 before escaping: each of these characters takes three bytes, so
        // 鞍 becomes %E9%9E%8D.
        QTest::newRow("chinese") << QStringLiteral("鞍山") << QByteArray("%E9%9E%8D%E5%B1%B1");
        QTest::newRow("empty") << QString() << QByteArray();
    }
    void formValuesAreEscaped()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, encoded);
        // The key is fixed, so the rows differ only in the value. An empty value still gives "k=",
        // not an empty body.
        QCOMPARE(FormBody().add(QStringLiteral("k"), value).toByteArray(), "k=" + encoded);
    }

    void formFieldsKeepTheirOrder()
    {
        // The empty routename must still be sent as "routename=", and the fields must come out in
        // the order of the add calls, not sorted.
        const QByteArray body = FormBody()
                                    .add(QStringLiteral("routename"), QString())
                                    .add(QStringLiteral("stationname"), QStringLiteral("鞍山"))
                                    .add(QStringLiteral("datatype"), QStringLiteral("2021-02-07"))
                                    .toByteArray();
        QCOMPARE(body, QByteArray("routename=&stationname=%E9%9E%8D%E5%B1%B1&datatype=2021-02-07"));
    }

    void cookieHeaderFromJar_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("no setting") << QString() << QByteArray();
        QTest::newRow("empty object") << QStringLiteral("{}") << QByteArray();
        // QJsonObject keeps its keys sorted, so the header order follows the names and not the
        // order of arrival. Upper case sorts before lower case, which puts PHPSESSID ahead of
        // lang.
        QTest::newRow("two cookies") << QStringLiteral(R"({"PHPSESSID":"abc","lang":"zh"})")
                                     << QByteArray("PHPSESSID=abc; lang=zh");
        QTest::newRow("not an object") << QStringLiteral("[1,2]") << QByteArray();
        // Text that already looks like a cookie header is not salvaged; what cannot be parsed as a
        // JSON object counts as an empty jar.
        QTest::newRow("not JSON") << QStringLiteral("PHPSESSID=abc") << QByteArray();
        // Written by something else: a name that no Set-Cookie could have put there.
        QTest::newRow("names that are not tokens")
            << QStringLiteral(R"({"a b":"1","lang":"zh","x\u0000":"2","名":"3","sid":"s"})")
            << QByteArray("lang=zh; sid=s");
        // Stored by an earlier version: a value with a line break or a NUL would go out raw.
        QTest::newRow("values with control characters")
            << QStringLiteral(R"({"a":"x\ry","b":"1","c":"\u0000","d":"\u007f"})")
            << QByteArray("b=1");
    }
    void cookieHeaderFromJar()
    {
        QFETCH(QString, stored);
        QFETCH(QByteArray, header);
        QCOMPARE(CookieJar::headerValue(CookieJar::parse(stored)), header);
    }

    void setCookieHeadersUpdateTheJar_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QByteArrayList>("setCookies");
        // Tells whether the jar changed, not whether headers were present.
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("after");
        QTest::newRow("none") << QStringLiteral(R"({"a":"1"})") << QByteArrayList{} << false
                              << QStringLiteral(R"({"a":"1"})");
        // Everything after the first ";" is dropped and blanks around name and value are trimmed,
        // so " lang = zh ; Expires=..." is stored as lang with the value zh.
        QTest::newRow("two, attributes ignored")
            << QString()
            << QByteArrayList{"sid=s1; path=/; HttpOnly",
                              " lang = zh ; Expires=Wed, 21 Oct 2026 07:28:00 GMT"}
            << true << QStringLiteral(R"({"lang":"zh","sid":"s1"})");
        QTest::newRow("replaces one value")
            << QStringLiteral(R"({"lang":"zh","sid":"old"})") << QByteArrayList{"sid=new"} << true
            << QStringLiteral(R"({"lang":"zh","sid":"new"})");
        // The split is at the first "=", so "t=a=b=c" gives the name t and the value "a=b=c".
        QTest::newRow("value containing =")
            << QString() << QByteArrayList{"sig=YWJj==; path=/", "t=a=b=c"} << true
            << QStringLiteral(R"({"sig":"YWJj==","t":"a=b=c"})");
        // Both values equal the stored ones, so the result is false although two valid cookies
        // arrived.
        QTest::newRow("values it already holds")
            << QStringLiteral(R"({"lang":"zh","sid":"s1"})")
            << QByteArrayList{"sid=s1; path=/", "lang=zh"} << false
            << QStringLiteral(R"({"lang":"zh","sid":"s1"})");
        // Only the piece before the first ";" can be the cookie. When it has no "=", the later
        // "path=/" must not be taken in its place.
        QTest::newRow("piece without =")
            << QStringLiteral(R"({"a":"1"})") << QByteArrayList{"garbage; path=/"} << false
            << QStringLiteral(R"({"a":"1"})");
        // A name must be printable ASCII without separators; a browser ignores the others too.
        QTest::newRow("names that are not tokens are ignored")
            << QStringLiteral(R"({"a":"1"})")
            << QByteArrayList{"a b=1",          QByteArray("x\0y=2", 5),
                              "\xff\xfe=3",     "x(y)=4",
                              "\xe5\x90\x8d=5", "a\x7f=6",
                              "\"q\"=7",        "ok=8"}
            << true << QStringLiteral(R"({"a":"1","ok":"8"})");
        // A tab or "@" in the name is enough to drop the cookie. With nothing left to store, the
        // jar is unchanged and the result is false.
        QTest::newRow("only names that are not tokens")
            << QStringLiteral(R"({"a":"1"})") << QByteArrayList{"a\tb=1", "x@y=2"} << false
            << QStringLiteral(R"({"a":"1"})");
        // A browser ignores a cookie whose name or value holds a control character other
        // than a tab; stored, it would split or end the Cookie header of every later request.
        QTest::newRow("values with control characters are ignored")
            << QStringLiteral(R"({"a":"1"})") << QByteArrayList{"crtest=abc\rX-Injected-CR: yes",
                                                                QByteArray("n=a\0b", 5),
                                                                "c=a\x01z",
                                                                "d=a\x7f",
                                                                "t=a\tb",
                                                                "ok=1"}
            << true << QStringLiteral(R"({"a":"1","ok":"1","t":"a\tb"})");
        // Unreadable stored text becomes an empty jar, so the next cookie starts a fresh one
        // instead of failing for good.
        QTest::newRow("jar that is not an object is replaced")
            << QStringLiteral("not json") << QByteArrayList{"sid=s"} << true
            << QStringLiteral(R"({"sid":"s"})");
    }
    void setCookieHeadersUpdateTheJar()
    {
        QFETCH(QString, before);
        QFETCH(QByteArrayList, setCookies);
        QFETCH(bool, taken);
        QFETCH(QString, after);
        QJsonObject jar = CookieJar::parse(before);
        // The jar is updated in place, so the return value and the serialized jar are checked
        // separately.
        QCOMPARE(CookieJar::takeSetCookies(jar, setCookies), taken);
        QCOMPARE(CookieJar::serialize(jar), after);
    }

    // However many and however large the cookies a service sets, the jar stays within what a
    // browser keeps and the Cookie header within what a server reads.
    void jarIsBounded()
    {
        // Builds a cookie whose name and value together take the given number of bytes, the "="
        // not counted. For example, cookie(1, 10) is "c1=" followed by eight "v".
        const auto cookie = [](int i, qsizetype bytes) -> QByteArray {
            const QByteArray name = "c" + QByteArray::number(i);
            return name + '=' + QByteArray(bytes - name.size(), 'v');
        };
        const auto withinBounds = [](const QJsonObject &jar) {
            return jar.size() <= CookieJar::kMaxCookies
                   && CookieJar::headerValue(jar).size() <= CookieJar::kMaxHeaderBytes;
        };

        QJsonObject jar;
        // The size limit is inclusive: one byte more is refused, and exactly the limit is stored.
        // The count of 1 afterwards shows that the refused cookie left nothing behind.
        QVERIFY(!CookieJar::takeSetCookies(jar, {cookie(1, CookieJar::kMaxCookieBytes + 1)}));
        QVERIFY(CookieJar::takeSetCookies(jar, {cookie(1, CookieJar::kMaxCookieBytes)}));
        QCOMPARE(jar.size(), 1);

        // Sixty cookies of 4000 bytes come to 240000 bytes and press on the header bound, while
        // sixty of 10 bytes press on the count. Starting at 100 and 200 gives all the names four
        // characters.
        QByteArrayList large, small;
        for (int i = 0; i < 60; ++i) {
            large << cookie(100 + i, 4000);
            small << cookie(200 + i, 10);
        }
        jar = {};
        CookieJar::takeSetCookies(jar, large);
        QVERIFY(withinBounds(jar));
        // A jar filled exactly to its header bound still takes a new value of the same size.
        const qsizetype half = (CookieJar::kMaxHeaderBytes - 2) / 2 - 1; // "; " and "=" apart
        // The header is two pairs of half + 1 bytes joined by two bytes. With a bound of 100, half
        // would be 48 and the header 49 + 2 + 49 = 100. This needs an even kMaxHeaderBytes and a
        // half no larger than kMaxCookieBytes.
        jar = {};
        QVERIFY(CookieJar::takeSetCookies(jar, {cookie(1, half), cookie(2, half)}));
        QCOMPARE(CookieJar::headerValue(jar).size(), CookieJar::kMaxHeaderBytes);
        // The last byte has to differ, since an identical value would return false as already
        // held. The old value must not be counted next to its replacement, or the full jar would
        // refuse it.
        QByteArray renewed = cookie(1, half);
        renewed.back() = 'w';
        QVERIFY(CookieJar::takeSetCookies(jar, {renewed}));
        jar = {};
        CookieJar::takeSetCookies(jar, small);
        // An exact match needs kMaxCookies to be at most the 60 offered, and that many small
        // cookies to fit the header bound. Raising the limit past 60 means enlarging the loop
        // above.
        QCOMPARE(jar.size(), CookieJar::kMaxCookies);
        // A full jar still takes a new value of a cookie it holds.
        QVERIFY(CookieJar::takeSetCookies(jar, {"c200=new"}));
        QCOMPARE(jar.value(u"c200"), QJsonValue(u"new"_s));

        // A jar stored by an earlier version is read back within the same bounds.
        QJsonObject stored;
        // Inserting straight into the object bypasses the limits in takeSetCookies, which gives an
        // oversized jar of 60 values with 4000 characters each.
        for (int i = 0; i < 60; ++i)
            stored.insert(u"c"_s + QString::number(i), QString(4000, u'v'));
        QVERIFY(withinBounds(CookieJar::parse(CookieJar::serialize(stored))));
    }

    void repeatedSetCookieHeadersAreSplit()
    {
        // Qt joins repeated Set-Cookie headers with a line break, since a comma can also occur
        // inside an Expires date. The values must be split there, header names matched without
        // regard to case, and the order of arrival kept.
        const QList<QPair<QByteArray, QByteArray>> raw{{"Content-Type", "application/json"},
                                                       {"set-cookie", "a=1; path=/\nb=2"},
                                                       {"Set-Cookie", "c=3"}};
        QCOMPARE(CookieJar::setCookieValues(raw), (QByteArrayList{"a=1; path=/", "b=2", "c=3"}));
    }

    void envelope_data()
    {
        QTest::addColumn<QByteArray>("body");
        // A refusal is well formed but not accepted; a body that cannot be understood is neither.
        // The two columns keep these cases apart.
        QTest::addColumn<bool>("wellFormed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("confirmString");
        QTest::newRow("accepted") << QByteArray(
            R"({"confirmed":true,"success":true,"data":{"x":1}})")
                                  << true << true << QString();
        QTest::newRow("refused") << QByteArray(
            R"({"confirmed":true,"success":false,"confirmString":"验证码错误"})")
                                 << true << false << QStringLiteral("验证码错误");
        QTest::newRow("session over")
            << QByteArray(R"({"confirmed":false,"success":false})") << true << false << QString();
        // The number 1 counts as true for both flags, while the text "yes" further down makes the
        // envelope malformed.
        QTest::newRow("flags as numbers")
            << QByteArray(R"({"confirmed":1,"success":1,"data":{}})") << true << true << QString();
        QTest::newRow("not JSON") << QByteArray("<html>500</html>") << false << false << QString();
        QTest::newRow("empty") << QByteArray() << false << false << QString();
        QTest::newRow("array") << QByteArray("[]") << false << false << QString();
        QTest::newRow("no confirmed")
            << QByteArray(R"({"success":true,"data":{}})") << false << false << QString();
        QTest::newRow("confirmed as text")
            << QByteArray(R"({"confirmed":"yes","success":true,"data":{}})") << false << false
            << QString();
        // When confirmed is true, a missing success flag is not read as a refusal: the whole body
        // is malformed.
        QTest::newRow("accepted without success")
            << QByteArray(R"({"confirmed":true,"data":{}})") << false << false << QString();
        QTest::newRow("data not an object")
            << QByteArray(R"({"confirmed":true,"success":true,"data":[]})") << false << false
            << QString();
        // The data member has to be an object only in an accepted reply, so the 7 here does no
        // harm.
        QTest::newRow("refusal ignores data")
            << QByteArray(R"({"confirmed":true,"success":false,"data":7})") << true << false
            << QString();
    }
    void envelope()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, wellFormed);
        QFETCH(bool, accepted);
        QFETCH(QString, confirmString);
        const auto e = ReplyEnvelope::decode(body);
        QCOMPARE(bool(e), wellFormed);
        // The members can be read only when decoding succeeded. For malformed rows the last two
        // columns are therefore not compared.
        if (e) {
            QCOMPARE(e->accepted(), accepted);
            QCOMPARE(e->confirmString, confirmString);
        }
    }

    // An account reply carries the user's id, token and a table of a few dozen short texts.
    // One past a size no account reaches is not understood, and so never stored.
    void accountRepliesPastTheirBoundAreMalformed_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("at the bound") << kMaxAccountReplyBytes << true;
        QTest::newRow("one byte more") << kMaxAccountReplyBytes + 1 << false;
        // The cast gives the value the type of the column, which Qt Test requires of each item in
        // a row.
        QTest::newRow("60 MB") << qsizetype(60) * 1024 * 1024 << false;
    }
    void accountRepliesPastTheirBoundAreMalformed()
    {
        QFETCH(qsizetype, size);
        QFETCH(bool, accepted);
        // The body is valid JSON at each size, so size is the one thing that can make it fail. The
        // padding is one long text inside the table, and the 5 subtracted below is the length of
        // the closing "]}}} with its quote.
        QByteArray body
            = "{\"confirmed\":true,\"success\":true,\"data\":{\"uid\":7,\"token\":\"t\","
              "\"limitationexplaination\":{\"x\":[\"x\",\"";
        body += QByteArray(size - body.size() - 5, 'p') + "\"]}}}";
        QCOMPARE(body.size(), size);
        const ReplyKind expected = accepted ? ReplyKind::Accepted : ReplyKind::Malformed;
        QCOMPARE(decodeLoginReply(body).kind, expected);
        // Both decoders must apply the same bound to the same body.
        QCOMPARE(decodeAutoLoginReply(body).kind, expected);
    }

    void leafValuesAreReadTolerantly_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("integer");
        QTest::addColumn<bool>("integerOk");
        QTest::newRow("number") << QByteArray("[42]") << QStringLiteral("42") << qint64(42) << true;
        QTest::newRow("numeric text")
            << QByteArray(R"(["1234567890123"])") << QStringLiteral("1234567890123")
            << qint64(1234567890123) << true;
        // This is 2^53 + 1, which a double would round to 9007199254740992. Both the text and the
        // integer must therefore come from the exact integer.
        QTest::newRow("beyond double precision")
            << QByteArray("[9007199254740993]") << QStringLiteral("9007199254740993")
            << qint64(9007199254740993) << true;
        // A fraction is kept as text but is not rounded or cut to an integer: the result is 0 with
        // ok false.
        QTest::newRow("fraction") << QByteArray("[7.5]") << QStringLiteral("7.5") << qint64(0)
                                  << false;
        // Null and missing values read as a valid 0 with empty text, whereas an object also gives
        // 0 but with ok false. Callers need the flag to tell the two apart.
        QTest::newRow("null") << QByteArray("[null]") << QString() << qint64(0) << true;
        QTest::newRow("missing") << QByteArray("[]") << QString() << qint64(0) << true;
        QTest::newRow("words") << QByteArray(R"(["abc"])") << QStringLiteral("abc") << qint64(0)
                               << false;
        QTest::newRow("object") << QByteArray(R"([{}])") << QString() << qint64(0) << false;
    }
    void leafValuesAreReadTolerantly()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        QFETCH(qint64, integer);
        QFETCH(bool, integerOk);
        // Each value is wrapped in an array so that it can be fetched by index. For "[]", at(0) is
        // out of bounds and returns an undefined value, which is how the missing row is made.
        const QJsonValue v = QJsonDocument::fromJson(json).array().at(0);
        QCOMPARE(ReplyValue::text(v), text);
        // Starts false, so the rows that expect true show that integer() sets the flag itself.
        bool ok = false;
        QCOMPARE(ReplyValue::integer(v, &ok), integer);
        QCOMPARE(ok, integerOk);
    }

    // A station lies on a few lines, a large junction on some dozens. A reply with thousands
    // of lines through one station is refused before a strip is built for each.
    void stationWithAbsurdlyManyLinesIsRefused_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("accepted");
        // The cast matches the int column. Taking the limit from the decoder keeps the two
        // boundary rows right when it changes.
        const int limit = int(StationDetailReply::kMaxRoutes);
        QTest::newRow("at the limit") << limit << true;
        QTest::newRow("one more") << limit + 1 << false;
        QTest::newRow("two hundred thousand") << 200000 << false;
    }
    void stationWithAbsurdlyManyLinesIsRefused()
    {
        QFETCH(int, lines);
        QFETCH(bool, accepted);
        QByteArray routes;
        // A comma goes before each entry but the first. The entries are identical, so the later
        // size check also shows that repeated lines are not merged.
        for (int i = 0; i < lines; ++i)
            routes += QByteArray(i ? "," : "") + R"({"xianluming":"L","xianlubanbenid":1})";
        // After the routes array, the three closing braces end jsonData, data and the envelope.
        const QByteArray body = R"({"confirmed":true,"success":true,"data":{"type":"2021-02-07",)"
                                R"("jsonData":{"zhanming":"S","routes":[)"
                                + routes + "]}}}";
        const StationDetailReply::Reply reply = StationDetailReply::decode(body);
        QCOMPARE(reply.kind == ReplyKind::Accepted, accepted);
        if (accepted)
            QCOMPARE(reply.detail.routes.size(), lines);
        else
            QCOMPARE(reply.kind, ReplyKind::Malformed);
    }

    // Whatever names the service (the build, the command line, a test), only an HTTPS address
    // with a host and nothing that would leak or confuse (user, query, fragment) is taken, and
    // the configure check of the built-in address takes the same ones: both read one table.
    // Every address taken is kept with a final "/", so the service's paths join it under its
    // host and path, the built-in one as much as one given on the command line.
    void serviceAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("taken");
        // Each line of the table is a verdict, a space and an address; blank lines and lines
        // starting with "#" are skipped.
        QFile table(u":/service_addresses.txt"_s);
        QVERIFY(table.open(QIODevice::ReadOnly | QIODevice::Text));
        while (!table.atEnd()) {
            // Removes the line break, so the last line of the table must end with one too or it
            // would lose its final character. Text mode has already turned a CR LF pair into a
            // single LF.
            const QString line = QString::fromUtf8(table.readLine()).chopped(1);
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            const qsizetype space = line.indexOf(u' ');
            // Without a space the index is -1, and left(-1) returns the whole line. A bare
            // "refuse" thus tests the empty address.
            const QString verdict = line.left(space);
            const QString url = space < 0 ? QString() : line.mid(space + 1);
            // A mistyped verdict stops the table here instead of silently counting as "refuse".
            QVERIFY2(verdict == u"take" || verdict == u"refuse", qPrintable(line));
            QTest::newRow(qPrintable(url.isEmpty() ? u"(empty)"_s : url))
                << url << (verdict == u"take");
        }
    }
    void serviceAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, taken);
        const QString before = ServiceConfig::baseUrl();
        const QString builtInBefore = ServiceConfig::builtInBaseUrl();
        // The guard also runs when a failed QCOMPARE returns early, so the test address does not
        // leak into the next row.
        const auto restore = qScopeGuard([&] {
            ServiceConfig::setBaseUrl(before);
            ServiceConfig::setBuiltInBaseUrl(builtInBefore);
        });
        // The plain check and both setters must give the same verdict for an address.
        QCOMPARE(ServiceConfig::isServiceAddress(url), taken);
        QCOMPARE(ServiceConfig::setBaseUrl(url), taken);
        QCOMPARE(ServiceConfig::setBuiltInBaseUrl(url), taken);
        const QString after = ServiceConfig::baseUrl();
        // A refused address leaves the previous one in place. A taken one gains a final "/" only
        // if it lacks it, so a path of "/api" is kept as "/api/".
        QCOMPARE(after, taken ? (url.endsWith(u'/') ? url : url + u'/') : before);
        QCOMPARE(ServiceConfig::builtInBaseUrl(), taken ? after : builtInBefore);
        if (taken) {
            const QUrl joined(after + u"loginto.php"_s);
            // Without the added "/", an address made of just a host would run into "loginto.php"
            // and name another host.
            QCOMPARE(joined.host(), QUrl(url).host());
            // An address with no path gives an empty text here, which becomes "/" and then
            // "/loginto.php"; "/api" becomes "/api/loginto.php".
            QString path = QUrl(url).path();
            if (!path.endsWith(u'/'))
                path += u'/';
            QCOMPARE(joined.path(), path + u"loginto.php"_s);
        }
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in a source file and
// not in a header.
QTEST_GUILESS_MAIN(TestReplyFormats)
#include "tst_replyformats.moc"
