#pragma once

#include "decodedreply.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// The reply to a request for a line's stations, decoded without touching any widget.
namespace RouteDetailReply {

// The service path of the request.
inline const QString kPath = QStringLiteral("searchroutedetailrequest.php");

// Bounds beyond which a station's values cannot be real: they drive the sections and every
// distance of the line, so a reply carrying them is refused as a whole rather than clamped.
inline constexpr qint64 kMaxBranch = 1000;
inline constexpr qint64 kMaxMileage = 1000000000; // km, either sign
// The list shows every station common to all branches once in every branch's section, so a
// short reply can ask for rows without end (1,000 branches of 100,000 common stations are a
// hundred million). No real line comes near this many rows, all sections together.
inline constexpr qint64 kMaxRows = 1000000;

// One station of the line as the service sends it. Its numbers drive the sections and every
// distance, so they are read and checked when the reply is decoded. Everything else is only
// shown, and is read from the station's object when asked for: a line of thousands of stations
// has a screenful of them on show.
struct Station
{
    qint64 id = 0;      // "id"
    qint64 mileage = 0; // "juqishizhanlicheng", km from the line's first station
    qint64 branch = 0;  // "zhixian": 0 on every branch, k only on branch k
    QJsonObject fields; // the station's object as sent

    // Read tolerantly: a missing text is empty, a number is its decimal text.
    QString name() const { return text(u"zhanming"); }
    QString company() const { return text(u"juming"); }
    QString province() const { return text(u"xingzhengquyuming"); }
    QString limitation() const { return text(u"yingyebanlixianzhi"); }
    QString pinyinCode() const { return text(u"pinyinma"); }
    QString telegraphCode() const { return text(u"dianbaoma"); }
    QString tmis() const { return text(u"chezhandaima"); } // the TMIS number
    bool settlementStation() const { return flag(u"shifoujiesuanzhan"); }
    bool linePost() const { return flag(u"shifouxianlusuo"); }

private:
    QString text(QStringView key) const;
    bool flag(QStringView key) const; // the member is 1
};

// The "data" of an accepted reply.
struct Detail
{
    QList<Station> stations; // line order
    QString remarks;         // "beizhu"
    QString pageNo;          // "yema", as text also when sent as a number
    QString dataType;        // "type"
};

using Result = DecodedReply<Detail>;

// Malformed: not a JSON envelope, "data" or its "data" of the wrong kind, a station that is not
// an object, a station without "id", "juqishizhanlicheng" or "zhixian" as whole numbers, one of
// these outside the bounds above, or more than kMaxRows rows once every section is filled. Other
// values are read tolerantly (missing text is empty).
Result decode(const QByteArray &body);

} // namespace RouteDetailReply
