// How long the lists take to show their first screen, measured against a QTreeView over a
// QStandardItemModel holding the same texts; how long re-measuring a line and decoding its reply
// take; how finding a station in it compares with filling it; how the row mapping grows with the
// list; how saving a line's table compares with writing its bytes, and how long the print preview
// of a line waits for pages after the first. Each result is printed as a ratio to its baseline from
// the same run, one per line on stdout; the benchmark table goes to stderr.
#include "controls/tableexport.h"
#include "controls/tablepages.h"
#include "controls/tavrinlist.h"
#include "mainwindow/searchroutelistdata.h"
#include "mainwindow/searchroutestationlistdata.h"
#include "mainwindow/stationfindbar.h"
#include "mainwindow/stationsearchindex.h"
#include "service/routedetailreply.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPixmap>
#include <QPrinter>
#include <QPrintPreviewWidget>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include "besttimereporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <string>

using namespace Qt::StringLiterals;

namespace {

const QString stationWidths = u"11%, 16%, 10%, 10%, 13%, 5%, 10%, 10%, 10%, 5%"_s;

// A line's detail reply: stationsPerBranch stations on each of `branches` branches, with codes,
// limitations, line posts and settlement stations spread through it, as the service sends it.
QByteArray routeDetailReply(int branches, int stationsPerBranch)
{
    QJsonArray stations;
    for (int b = 1; b <= branches; ++b) {
        for (int i = 0; i < stationsPerBranch; ++i) {
            const int id = b * 100000 + i;
            stations.append(QJsonObject{{u"id"_s, id},
                                        {u"zhanming"_s, QString(u"车站"_s + QString::number(id))},
                                        {u"juqishizhanlicheng"_s, i * 7},
                                        {u"zhixian"_s, b},
                                        {u"juming"_s, u"沈阳局集团公司"_s},
                                        {u"xingzhengquyuming"_s, u"辽宁省"_s},
                                        {u"yingyebanlixianzhi"_s, i % 5 ? QString() : u"行包"_s},
                                        {u"pinyinma"_s, u"CZH"_s},
                                        {u"dianbaoma"_s, u"CZT"_s},
                                        {u"chezhandaima"_s, QString::number(50000 + i)},
                                        {u"shifoujiesuanzhan"_s, i % 50 == 0 ? 1 : 0},
                                        {u"shifouxianlusuo"_s, i % 30 == 0 ? 1 : 0}});
        }
    }
    const QJsonObject reply{{u"confirmed"_s, true},
                            {u"success"_s, true},
                            {u"confirmString"_s, QString()},
                            {u"data"_s, QJsonObject{{u"data"_s, stations},
                                                    {u"beizhu"_s, QString()},
                                                    {u"yema"_s, u"15"_s},
                                                    {u"type"_s, u"2021-01-01"_s}}}};
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

const QByteArray &bigReply()
{
    static const QByteArray reply = routeDetailReply(10, 500);
    return reply;
}

std::shared_ptr<SearchRouteStationListData> decodeAndModel(const QByteArray &bytes)
{
    RouteDetailReply::Result reply = RouteDetailReply::decode(bytes);
    if (reply.kind != RouteDetailReply::Result::Kind::Accepted)
        std::abort();
    SearchRouteDetailView selection;
    selection.branchID = 1;
    selection.appearanceID = 1;
    return std::make_shared<SearchRouteStationListData>(std::move(reply.detail.stations),
                                                        selection);
}

void setUpStationList(TavrinList &list)
{
    list.setColumnCount(10);
    list.setHeaderHidden(false);
    list.setHeadings({u"限"_s, u"站名"_s, u"拼音码"_s, u"电报码"_s, u"企业"_s, u"省"_s, u"自首站"_s,
                      u"自末站"_s, u"自选站"_s, u"详"_s});
    list.setColumnWidths(stationWidths);
    list.resize(660, 599);
}

// The 5,000-station list as the route detail pane styles it: line posts with "*", settlement
// stations bold (the pane's own hook needs the whole window; this one does what it does to the
// cells that are saved and printed).
struct StyledLine
{
    std::shared_ptr<SearchRouteStationListData> model = decodeAndModel(bigReply());
    TavrinList list;

    StyledLine()
    {
        setUpStationList(list);
        list.setDataSource(model);
        list.setCellPaintHook([table = model.get()](TavrinList::CellStyle &style) {
            style.fontSize = 16;
            if (style.header || style.rowInSection < 0 || style.column != 1)
                return;
            if (table->getIsXianlusuoByRow(style.section, style.rowInSection))
                style.suffix = u"*"_s;
            if (table->getIsJiesuanzhanByRow(style.section, style.rowInSection)) {
                style.bold = true;
                style.underline = true;
            }
        });
    }
};

QString exportPath()
{
    static QTemporaryDir dir;
    return dir.filePath(u"车站.csv"_s);
}

// Saving the shown line as CSV: its rows as shown, encoded, and written safely (a temporary
// file, synced and renamed over the last one).
void BM_ExportCsv(benchmark::State &state)
{
    StyledLine line;
    QString error;
    for (auto _ : state) {
        if (!TableExport::save(exportPath(), TableExport::csv(line.list.rowsAsShown()), &error))
            std::abort();
    }
}

// Its baseline: the same bytes written over the same file with one QFile::write.
void BM_ExportCsvBaseline(benchmark::State &state)
{
    StyledLine line;
    const QByteArray bytes = TableExport::csv(line.list.rowsAsShown());
    for (auto _ : state) {
        QFile file(exportPath());
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
        file.close();
    }
}

// The same bytes written safely, as the export writes them: what the export spends on the
// rows themselves is what it takes beyond this.
void BM_ExportCsvSafeWrite(benchmark::State &state)
{
    StyledLine line;
    const QByteArray bytes = TableExport::csv(line.list.rowsAsShown());
    QString error;
    for (auto _ : state) {
        if (!TableExport::save(exportPath(), bytes, &error))
            std::abort();
    }
}

// The print preview of the line, every page painted as Qt's preview asks for them, against the
// same preview asked for its first page only.
void printPreview(benchmark::State &state, bool firstPageOnly)
{
    StyledLine line;
    const TablePages pages(line.list.rowsAsShown(), line.list.headings(),
                           {9, 15, 7, 7, 18, 15, 7, 7, 7, 4},
                           {u"线路"_s, u"· 15 ·"_s, u"2021-01-01"_s});
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    if (firstPageOnly)
        printer.setFromTo(1, 1);
    for (auto _ : state) {
        QPrintPreviewWidget preview(&printer);
        QObject::connect(&preview, &QPrintPreviewWidget::paintRequested,
                         [&pages](QPrinter *target) { pages.paint(target); });
        preview.updatePreview();
        benchmark::DoNotOptimize(preview.pageCount());
    }
}

void BM_PrintPreview(benchmark::State &state)
{
    printPreview(state, false);
}

void BM_PrintPreviewFirstPage(benchmark::State &state)
{
    printPreview(state, true);
}

// Search replies: lines spread over stations, a station's lines not next to each other.
QList<QJsonObject> searchReply(int lines, int stations)
{
    QList<QJsonObject> rows;
    for (int i = 0; i < lines; ++i) {
        const int station = i % stations;
        rows.append(QJsonObject{{u"zhanming"_s, QString(u"车站"_s + QString::number(station))},
                                {u"zhanid"_s, 50000 + station},
                                {u"xianluming"_s, QString(u"线路"_s + QString::number(i))},
                                {u"xianlubanbenid"_s, i}});
    }
    return rows;
}

QList<QStandardItem *> itemRow(const QStringList &cells)
{
    QList<QStandardItem *> items;
    for (const QString &cell : cells)
        items.append(new QStandardItem(cell));
    return items;
}

void setPercentWidths(QTreeView &view, const QList<int> &percents)
{
    view.header()->setStretchLastSection(false);
    for (int column = 0; column < percents.size(); ++column)
        view.header()->resizeSection(column, view.viewport()->width() * percents[column] / 100);
}

// A 5,000-station reply decoded, modelled and shown to its first painted screen.
void BM_StationList(benchmark::State &state)
{
    for (auto _ : state) {
        TavrinList list;
        setUpStationList(list);
        list.setDataSource(decodeAndModel(bigReply()));
        benchmark::DoNotOptimize(list.grab());
    }
}

// A line's cells as texts: each section's title cells and rows.
struct LineCells
{
    QList<QStringList> titles;
    QList<QList<QStringList>> rows;
};

LineCells cellsOf(const SearchRouteStationListData &table)
{
    LineCells cells;
    for (qint64 s = 0; s < table.SectionCount(); ++s) {
        cells.titles.append(table.SectionTitle(s));
        QList<QStringList> section;
        for (qint64 r = 0; r < table.RowCount(s); ++r)
            section.append(table.RowData(s, r));
        cells.rows.append(section);
    }
    return cells;
}

// The cells in a QStandardItemModel under a QTreeView, to its first painted screen.
void showInItemModel(const LineCells &cells)
{
    QStandardItemModel model(0, 10);
    model.setHorizontalHeaderLabels(cells.titles.first());
    for (qsizetype s = 0; s < cells.rows.size(); ++s) {
        const QList<QStandardItem *> header = itemRow(cells.titles.at(s));
        for (const QStringList &row : cells.rows.at(s))
            header.first()->appendRow(itemRow(row));
        model.appendRow(header);
    }
    QTreeView view;
    view.setModel(&model);
    view.setUniformRowHeights(true);
    view.setRootIsDecorated(false);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(660, 599);
    setPercentWidths(view, {11, 16, 10, 10, 13, 5, 10, 10, 10, 5});
    view.expandAll();
    benchmark::DoNotOptimize(view.grab());
}

// Its baseline: the same cells in an item model, the cells computed beforehand.
void BM_StationListBaseline(benchmark::State &state)
{
    const LineCells cells = cellsOf(*decodeAndModel(bigReply()));
    for (auto _ : state)
        showInItemModel(cells);
}

// The item model fed from the same reply, decoded the same way: what the lazy list saves over
// an item model once both start from the reply.
void BM_StationListFromReplyBaseline(benchmark::State &state)
{
    for (auto _ : state)
        showInItemModel(cellsOf(*decodeAndModel(bigReply())));
}

// Re-measuring "自选站" from a station on that list, to the repainted screen: the list is
// shown, and what the change leaves to repaint is painted as the event loop would.
void BM_StationListRemeasure(benchmark::State &state)
{
    TavrinList list;
    setUpStationList(list);
    const std::shared_ptr<SearchRouteStationListData> model = decodeAndModel(bigReply());
    list.setDataSource(model);
    list.show();
    QCoreApplication::processEvents();
    SearchRouteDetailView selection = model->selection();
    qint64 row = 0;
    for (auto _ : state) {
        // A different station of a different section every time.
        const qint64 section = row % model->SectionCount();
        selection.branchID = section + 1;
        selection.fromStationID = model->getIDByRow(section, row % model->RowCount(section));
        selection.appearanceID = 1;
        ++row;
        model->setSelection(selection);
        list.refreshColumn(8);
        QCoreApplication::processEvents();
    }
}

// One keystroke in the find field over that list: the typed name is the line's last station,
// found from the top, so the whole line is searched, and the list selects it and scrolls to it.
// With `repaint`, to the repainted screen (the list scrolled from top to bottom, every visible row
// drawn again); without, what the keystroke itself costs before the list paints. Putting the
// current row back at the top is part of each turn.
void stationFind(benchmark::State &state, bool repaint)
{
    TavrinList list;
    setUpStationList(list);
    const std::shared_ptr<SearchRouteStationListData> model = decodeAndModel(bigReply());
    list.setDataSource(model);
    StationFindBar find(&list, [model] { return model; });
    list.show();
    find.open();
    const QString last = model->getNameByRow(model->SectionCount() - 1,
                                             model->RowCount(model->SectionCount() - 1) - 1);
    find.field()->setText(last);
    find.findFromCurrent(); // the first keystroke on a line builds its index
    QCoreApplication::processEvents();
    for (auto _ : state) {
        list.selectRow(1);
        if (!find.findFromCurrent() || list.selectedRow() != list.rowCount() - 1)
            std::abort();
        if (repaint)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
}

void BM_StationFind(benchmark::State &state)
{
    stationFind(state, false);
}

void BM_StationFindRepainted(benchmark::State &state)
{
    stationFind(state, true);
}

// Building that index, which the first keystroke on a line does.
void BM_StationSearchIndex(benchmark::State &state)
{
    const std::shared_ptr<SearchRouteStationListData> model = decodeAndModel(bigReply());
    for (auto _ : state)
        benchmark::DoNotOptimize(StationSearchIndex(*model).rowCount());
}

// Decoding and modelling the reply, against parsing its JSON alone.
void BM_DecodeAndModel(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeAndModel(bigReply()));
}

void BM_DecodeAndModelBaseline(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(bigReply()));
}

void BM_SearchList(benchmark::State &state)
{
    const QList<QJsonObject> reply = searchReply(2000, 300);
    for (auto _ : state) {
        auto data = std::make_shared<SearchRouteListData>();
        data->init(0);
        for (const QJsonObject &row : reply)
            data->addRow(row);
        TavrinList list;
        list.setDisclosureEnabled(true);
        list.resize(285, 599);
        list.setDataSource(data);
        benchmark::DoNotOptimize(list.grab());
    }
}

void BM_SearchListBaseline(benchmark::State &state)
{
    const QList<QJsonObject> reply = searchReply(2000, 300);
    for (auto _ : state) {
        QStandardItemModel model(0, 1);
        QHash<QString, QStandardItem *> stations;
        for (const QJsonObject &row : reply) {
            const QString station = row.value(u"zhanming"_s).toString();
            QStandardItem *&header = stations[station];
            if (!header) {
                header = new QStandardItem(station);
                model.appendRow(header);
            }
            header->appendRow(new QStandardItem(row.value(u"xianluming"_s).toString()));
        }
        QTreeView view;
        view.setModel(&model);
        view.setHeaderHidden(true);
        view.setUniformRowHeights(true);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(285, 599);
        view.expandAll();
        benchmark::DoNotOptimize(view.grab());
    }
}

// The list's mapping of its last row, the way a window asks on a click.
void mapLastRow(benchmark::State &state, int rowsPerSection)
{
    TavrinList list;
    list.setDataSource(decodeAndModel(routeDetailReply(10, rowsPerSection)));
    const qint64 last = list.rowCount() - 1;
    for (auto _ : state) {
        const qint64 section = list.getSectionByRow(last);
        benchmark::DoNotOptimize(list.getRowInSection(section, last));
    }
}

// The data source's own mapping, computed from its counts.
void mapLastRowFromCounts(benchmark::State &state, int rowsPerSection)
{
    const std::shared_ptr<SearchRouteStationListData> table
        = decodeAndModel(routeDetailReply(10, rowsPerSection));
    const qint64 last = 10 * (rowsPerSection + 1) - 1;
    for (auto _ : state) {
        const qint64 section = table->getSectionByRow(last);
        benchmark::DoNotOptimize(table->getRowInSection(section, last));
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1; // the benchmark options are not Qt's
    QApplication app(qtArgc, argv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // Each figure and its baseline take turns, so that a slow spell of the machine, or a heap
    // left fragmented by the benchmark before, falls on both alike; the best turn counts.
    const int turns = 5;
    for (int turn = 0; turn < turns; ++turn) {
        for (const auto &[name, function] :
             {std::pair("list_fill_5000_rows", &BM_StationList),
              std::pair("list_fill_5000_rows_baseline", &BM_StationListBaseline),
              std::pair("list_fill_5000_rows_from_reply_baseline",
                        &BM_StationListFromReplyBaseline),
              std::pair("remeasure_5000_rows", &BM_StationListRemeasure),
              std::pair("find_keystroke_5000_rows", &BM_StationFind),
              std::pair("find_keystroke_repainted_5000_rows", &BM_StationFindRepainted),
              std::pair("find_index_5000_rows", &BM_StationSearchIndex),
              std::pair("decode_model_5000_stations", &BM_DecodeAndModel),
              std::pair("decode_model_5000_stations_baseline", &BM_DecodeAndModelBaseline),
              std::pair("search_list_fill_2000_lines", &BM_SearchList),
              std::pair("search_list_fill_2000_lines_baseline", &BM_SearchListBaseline),
              std::pair("export_csv_5000_rows", &BM_ExportCsv),
              std::pair("export_csv_5000_rows_baseline", &BM_ExportCsvBaseline),
              std::pair("export_csv_5000_rows_safe_write", &BM_ExportCsvSafeWrite),
              std::pair("print_preview_5000_rows", &BM_PrintPreview),
              std::pair("print_preview_5000_rows_first_page", &BM_PrintPreviewFirstPage)}) {
            benchmark::RegisterBenchmark(name, function)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.3);
        }
        for (const int rows : {5000, 500}) {
            const std::string suffix = std::to_string(rows) + "_rows";
            benchmark::RegisterBenchmark(("map_last_row_" + suffix).c_str(), mapLastRow, rows / 10)
                ->MinTime(0.1);
            benchmark::RegisterBenchmark(("datasource_map_last_row_" + suffix).c_str(),
                                         mapLastRowFromCounts, rows / 10)
                ->MinTime(0.1);
        }
    }

    BestTimeReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The list against an item model of prebuilt cells; goal at most 0.5.
    reporter.printRatio("list_fill_5000_rows_ratio", "list_fill_5000_rows",
                        "list_fill_5000_rows_baseline");
    reporter.printRatio("list_fill_5000_rows_vs_item_model_from_reply_ratio", "list_fill_5000_rows",
                        "list_fill_5000_rows_from_reply_baseline");
    // Re-measuring against the list's own fill; goal at most 0.05.
    reporter.printRatio("remeasure_vs_fill_5000_rows_ratio", "remeasure_5000_rows",
                        "list_fill_5000_rows");
    // A keystroke in the find field against the list's own fill; goal at most 0.05. The same to
    // the repainted screen, and the index the first keystroke on a line builds, against the fill
    // as well.
    reporter.printRatio("find_keystroke_vs_fill_5000_rows_ratio", "find_keystroke_5000_rows",
                        "list_fill_5000_rows");
    reporter.printRatio("find_keystroke_repainted_vs_fill_5000_rows_ratio",
                        "find_keystroke_repainted_5000_rows", "list_fill_5000_rows");
    reporter.printRatio("find_index_vs_fill_5000_rows_ratio", "find_index_5000_rows",
                        "list_fill_5000_rows");
    // Decode and model against the bare JSON parse; goal at most 1.5.
    reporter.printRatio("decode_model_5000_stations_ratio", "decode_model_5000_stations",
                        "decode_model_5000_stations_baseline");
    reporter.printRatio("search_list_fill_2000_lines_ratio", "search_list_fill_2000_lines",
                        "search_list_fill_2000_lines_baseline");
    reporter.printRatio("map_last_row_5000_vs_500_rows_ratio", "map_last_row_5000_rows",
                        "map_last_row_500_rows");
    reporter.printRatio("datasource_map_last_row_5000_vs_500_rows_ratio",
                        "datasource_map_last_row_5000_rows", "datasource_map_last_row_500_rows");
    // Saving a line's table against one QFile::write of its bytes; goal at most 3.
    reporter.printRatio("export_csv_5000_rows_ratio", "export_csv_5000_rows",
                        "export_csv_5000_rows_baseline");
    // The same against writing those bytes safely (a temporary file, synced, renamed), and that
    // safe write against the plain one: where the time goes.
    reporter.printRatio("export_csv_5000_rows_vs_safe_write_ratio", "export_csv_5000_rows",
                        "export_csv_5000_rows_safe_write");
    reporter.printRatio("safe_write_vs_qfile_write_ratio", "export_csv_5000_rows_safe_write",
                        "export_csv_5000_rows_baseline");
    // How much longer the preview takes to show anything than its first page alone would.
    reporter.printRatio("print_preview_5000_rows_vs_first_page_ratio", "print_preview_5000_rows",
                        "print_preview_5000_rows_first_page");
    return 0;
}
