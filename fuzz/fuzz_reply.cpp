// Service replies: the envelope, the two login replies, the search result rows, a line's
// stations, the station detail reply and the stored login reply's limitation table.
#include "mainwindow/searchroutelistdata.h"
#include "mainwindow/searchroutestationlistdata.h"
#include "service/loginreply.h"
#include "service/routedetailreply.h"
#include "service/routesearchreply.h"
#include "service/stationdetailreply.h"
#include "stationdetail/stationlimitation.h"

#include <algorithm>
#include <cstdint>

namespace {

// Indexes to read of a range [first, end): all of a short one; of a long one its first and last
// few and some spread between, so that one input's work stays bounded however many rows a
// reply makes (a line may have a million), while both ends and the edges past them are read.
template <typename Read>
void sample(qint64 first, qint64 end, Read read)
{
    constexpr qint64 kAll = 64;
    if (end - first <= kAll) {
        for (qint64 i = first; i < end; ++i)
            read(i);
        return;
    }
    for (qint64 i = 0; i < kAll / 4; ++i) {
        read(first + i);
        read(end - 1 - i);
        read(first + (end - first) * i / (kAll / 4));
    }
}

// Reads the cells of a line's stations, measured from each pass of a station.
void readRouteDetail(const QByteArray &body)
{
    const RouteDetailReply::Result reply = RouteDetailReply::decode(body);
    if (reply.kind != RouteDetailReply::Result::Kind::Accepted)
        return;
    const QList<RouteDetailReply::Station> &stations = reply.detail.stations;
    SearchRouteDetailView selection;
    selection.branchID = 1;
    selection.appearanceID = 2;
    selection.fromStationID = stations.isEmpty() ? 0 : stations.constFirst().id;
    SearchRouteStationListData model(stations, selection);
    qint64 shownRows = 0; // header rows included
    for (qint64 s = 0; s < model.SectionCount(); ++s)
        shownRows += 1 + std::max<qint64>(model.RowCount(s), 0);
    sample(-1, model.SectionCount() + 1, [&](qint64 s) {
        model.SectionTitle(s);
        const qint64 rows = model.RowCount(s);
        sample(-1, rows + 1, [&](qint64 r) {
            model.RowData(s, r);
            model.getAppearanceByRow(s, r);
            model.getMileageToSelectedStation(s, r, rows - 1 - r, -1);
            model.getMileageToSelectedStation(s, r, -1, r);
            model.getRowInSection(s, r);
        });
    });
    sample(-1, shownRows + 1, [&](qint64 r) { model.getSectionByRow(r); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    decodeLoginReply(body);
    decodeAutoLoginReply(body);
    readRouteDetail(body);
    StationDetailReply::decode(body);
    // The same bytes as a stored login reply, asked for codes inside and outside the BMP.
    const QString stored = QString::fromUtf8(body);
    for (const QString &codes : {QString(), QStringLiteral("行包客※"),
                                 QStringLiteral("包\U0001F686包"), QString(QChar(0xD83D))})
        StationLimitation::explain(stored, codes);
    const RouteSearchReply reply = decodeRouteSearchReply(body);
    if (reply.kind != ReplyKind::Accepted)
        return 0;
    for (qint64 kind : {0, 1}) {
        SearchRouteListData model;
        model.init(kind);
        for (const QJsonObject &row : reply.detail)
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
