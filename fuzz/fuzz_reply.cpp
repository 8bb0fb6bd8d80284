// Service replies: the envelope, the login reply, the search result rows, the station detail
// reply and the stored login reply's limitation table.
#include "account/loginwindow.h"
#include "mainwindow/searchroutelistdata.h"
#include "service/replyenvelope.h"
#include "service/stationdetailreply.h"
#include "stationdetail/stationlimitation.h"

#include <QJsonArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    LoginWindow::decodeLoginReply(body);
    StationDetailReply::decode(body);
    // The same bytes as a stored login reply, asked for codes inside and outside the BMP.
    const QString stored = QString::fromUtf8(body);
    for (const QString &codes : {QString(), QStringLiteral("行包客※"),
                                 QStringLiteral("包\U0001F686包"), QString(QChar(0xD83D))})
        StationLimitation::explain(stored, codes);
    const auto envelope = ReplyEnvelope::decode(body);
    if (!envelope || !envelope->accepted())
        return 0;
    const QJsonValue rows = envelope->data.value(QLatin1String("data"));
    for (qint64 kind : {0, 1}) {
        SearchRouteListData model;
        model.init(kind);
        for (const QJsonValue &row : rows.toArray())
            model.addRow(row.toObject());
        for (qint64 s = -1; s <= model.SectionCount(); ++s) {
            model.SectionTitle(s);
            for (qint64 r = -1; r <= model.RowCount(s); ++r) {
                model.RowData(s, r);
                model.getIDByRow(s, r);
                model.getStationIDByRow(s, r);
                model.getSectionByRow(r);
                model.getRowInSection(s, r);
            }
        }
    }
    return 0;
}
