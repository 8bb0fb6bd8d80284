// Service replies: the envelope, the two login replies and the search result rows.
#include "mainwindow/searchroutelistdata.h"
#include "service/loginreply.h"
#include "service/routesearchreply.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    decodeLoginReply(body);
    decodeAutoLoginReply(body);
    const auto reply = decodeRouteSearchReply(body);
    if (!reply || !reply->accepted)
        return 0;
    for (qint64 kind : {0, 1}) {
        SearchRouteListData model;
        model.init(kind);
        for (const QJsonObject &row : reply->rows)
            model.addRow(row);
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
