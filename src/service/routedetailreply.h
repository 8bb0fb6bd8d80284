#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The reply to a request for a line's stations, decoded without touching any widget.
namespace RouteDetailReply {

// Action name of the request, which picks the reply's handler, and the service path it goes to.
inline const QString kActionName = QStringLiteral("searchroutedetail");
inline const QString kPath = QStringLiteral("searchroutedetailrequest.php");

// Bounds beyond which a station's values cannot be real: they drive the sections and every
// distance of the line, so a reply carrying them is refused as a whole rather than clamped.
inline constexpr qint64 kMaxBranch = 1000;
inline constexpr qint64 kMaxMileage = 1000000000; // km, either sign

// One station of the line as the service sends it.
struct Station
{
    qint64 id = 0;                  // "id"
    QString name;                   // "zhanming"
    qint64 mileage = 0;             // "juqishizhanlicheng", km from the line's first station
    qint64 branch = 0;              // "zhixian": 0 on every branch, k only on branch k
    QString company;                // "juming"
    QString province;               // "xingzhengquyuming"
    QString limitation;             // "yingyebanlixianzhi"
    QString pinyinCode;             // "pinyinma"
    QString telegraphCode;          // "dianbaoma"
    bool settlementStation = false; // "shifoujiesuanzhan" is 1
    bool linePost = false;          // "shifouxianlusuo" is 1
};

// The "data" of an accepted reply.
struct Detail
{
    QList<Station> stations; // line order
    QString remarks;         // "beizhu"
    QString pageNo;          // "yema", as text also when sent as a number
    QString dataType;        // "type"
};

struct Result
{
    enum class Kind { Accepted, Refused, Malformed };
    Kind kind = Kind::Malformed;
    QString confirmString; // the service's text of a refusal
    Detail detail;         // filled when accepted
};

// Malformed: not a JSON envelope, "data" or its "data" of the wrong kind, a station that is not
// an object, a station without "id", "juqishizhanlicheng" or "zhixian" as whole numbers, or one
// of these outside the bounds above. Other values are read tolerantly (missing text is empty).
Result decode(const QByteArray &body);

} // namespace RouteDetailReply
