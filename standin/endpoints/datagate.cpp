// What every data endpoint asks of a request before it looks at the data: a live session
// from its cookies, an account in use, a readable form with the fields it needs, and a date
// that has data.

#include "standinservice_p.h"

using namespace Standin;

// The live session whose cookies came with the request; the uid cookie must agree.
Session *StandinService::Private::sessionFromCookies(const StandinRequest &request)
{
    const QByteArray cookie = request.cookie(sessionCookieName());
    const auto it = std::find_if(sessions.begin(), sessions.end(), [&](const Session &s) {
        return !cookie.isEmpty() && s.cookie == cookie && s.isLive();
    });
    if (it == sessions.end() || request.cookie(uidCookieName()) != QByteArray::number(it->uid))
        return nullptr;
    return &*it;
}

// The gate in front of the data endpoints; on success `version` is the one in force on the
// date of `dateField`.
std::optional<Reply> StandinService::Private::refuseDataRequest(
    const StandinRequest &request, std::initializer_list<const char16_t *> required,
    const char16_t *dateField, const SampleData::Version **version)
{
    const Session *current = sessionFromCookies(request);
    if (!current)
        return unconfirmed(kNotSignedIn);
    if (const Account *user = account(current->uid); !user || user->disabled)
        return refused(kDisabled);
    if (!request.formValid)
        return refused(kBadParameter);
    for (const char16_t *name : required) {
        if (!request.hasField(name))
            return refused(kIncomplete);
    }
    const std::optional<QDate> date = parseDate(request.field(dateField));
    if (!date)
        return refused(kBadDate);
    *version = SampleData::instance().versionInForce(*date);
    if (!*version) {
        const QString first = SampleData::instance().versions().first().date.toString(Qt::ISODate);
        return refused(u"所选日期没有里程数据，最早的数据日期为"_s + first + u"。"_s);
    }
    return std::nullopt;
}
