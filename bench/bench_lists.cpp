// How long the lists take to show their first screen, measured against a QTreeView over a
// QStandardItemModel holding the same texts, and how the row mapping grows with the list.
// Each result is printed as a ratio to its baseline from the same run, one per line on stdout;
// the benchmark table goes to stderr.
#include "controls/tavrinlist.h"
#include "mainwindow/searchroutelistdata.h"

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QJsonObject>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <string>

using namespace Qt::StringLiterals;

namespace {

const QString stationWidths = u"11%, 16%, 10%, 10%, 13%, 5%, 10%, 10%, 10%, 5%"_s;

// Ten cells a row, as on a line's station list: sections of stations under a branch header.
class StationTable : public ListDataSource
{
public:
    StationTable(int sections, int rowsPerSection)
    {
        for (int s = 0; s < sections; ++s) {
            m_titles.append({u"支线"_s, u"起点"_s + QString::number(s), u"—"_s, u"—"_s,
                             u"终点"_s + QString::number(s), u"—"_s, u"—"_s, u"里程："_s,
                             QString::number(rowsPerSection * 7), u"km"_s});
            QList<QStringList> rows;
            for (int r = 0; r < rowsPerSection; ++r) {
                const QString km = QString::number(r * 7);
                rows.append({r % 5 ? QString() : u"限"_s, u"车站"_s + QString::number(r), u"CZH"_s,
                             u"CZT"_s, u"沈阳局"_s, u"辽宁"_s, km, km, km, u"详"_s});
            }
            m_rows.append(rows);
        }
    }

    qint64 SectionCount() const override { return m_rows.size(); }
    qint64 RowCount(qint64 section) const override { return m_rows.at(section).size(); }
    QStringList SectionTitle(qint64 section) const override { return m_titles.at(section); }
    QStringList RowData(qint64 section, qint64 row) const override
    {
        return m_rows.at(section).at(row);
    }

    const QList<QStringList> &titles() const { return m_titles; }
    const QList<QList<QStringList>> &rows() const { return m_rows; }

private:
    QList<QStringList> m_titles;
    QList<QList<QStringList>> m_rows;
};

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

void BM_StationList(benchmark::State &state)
{
    const auto table = std::make_shared<StationTable>(10, 500);
    for (auto _ : state) {
        TavrinList list;
        list.setColumnCount(10);
        list.setHeaderHidden(false);
        list.setHeadings(table->titles().first());
        list.setColumnWidths(stationWidths);
        list.resize(660, 599);
        list.setDataSource(table);
        benchmark::DoNotOptimize(list.grab());
    }
}

void BM_StationListBaseline(benchmark::State &state)
{
    const StationTable table(10, 500);
    for (auto _ : state) {
        QStandardItemModel model(0, 10);
        model.setHorizontalHeaderLabels(table.titles().first());
        for (qsizetype s = 0; s < table.rows().size(); ++s) {
            const QList<QStandardItem *> header = itemRow(table.titles().at(s));
            for (const QStringList &cells : table.rows().at(s))
                header.first()->appendRow(itemRow(cells));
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
    list.setDataSource(std::make_shared<StationTable>(10, rowsPerSection));
    const qint64 last = list.rowCount() - 1;
    for (auto _ : state) {
        const qint64 section = list.getSectionByRow(last);
        benchmark::DoNotOptimize(list.getRowInSection(section, last));
    }
}

// The data source's own mapping, computed from its counts.
void mapLastRowFromCounts(benchmark::State &state, int rowsPerSection)
{
    const StationTable table(10, rowsPerSection);
    const qint64 last = 10 * (rowsPerSection + 1) - 1;
    for (auto _ : state) {
        const qint64 section = table.getSectionByRow(last);
        benchmark::DoNotOptimize(table.getRowInSection(section, last));
    }
}

// Keeps the fastest repetition of each benchmark while the console reporter prints them all.
class BestTimeReporter : public benchmark::ConsoleReporter
{
public:
    BestTimeReporter()
        : ConsoleReporter(OO_None)
    {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const std::string name = run.run_name.function_name;
            const auto found = m_best.find(name);
            const double time = run.GetAdjustedRealTime();
            m_best[name] = found == m_best.end() ? time : std::min(found->second, time);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatio(const char *label, const std::string &measured,
                    const std::string &baseline) const
    {
        const auto a = m_best.find(measured);
        const auto b = m_best.find(baseline);
        if (a != m_best.end() && b != m_best.end() && b->second > 0)
            std::printf("%s %.2f\n", label, a->second / b->second);
    }

private:
    std::map<std::string, double> m_best;
};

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

    const int repetitions = 5;
    for (const auto &[name, function] :
         {std::pair("list_fill_5000_rows", &BM_StationList),
          std::pair("list_fill_5000_rows_baseline", &BM_StationListBaseline),
          std::pair("search_list_fill_2000_lines", &BM_SearchList),
          std::pair("search_list_fill_2000_lines_baseline", &BM_SearchListBaseline)}) {
        benchmark::RegisterBenchmark(name, function)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.3)
            ->Repetitions(repetitions);
    }
    for (const int rows : {5000, 500}) {
        const std::string suffix = std::to_string(rows) + "_rows";
        benchmark::RegisterBenchmark(("map_last_row_" + suffix).c_str(), mapLastRow, rows / 10)
            ->MinTime(0.1)
            ->Repetitions(repetitions);
        benchmark::RegisterBenchmark(("datasource_map_last_row_" + suffix).c_str(),
                                     mapLastRowFromCounts, rows / 10)
            ->MinTime(0.1)
            ->Repetitions(repetitions);
    }

    BestTimeReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    reporter.printRatio("list_fill_5000_rows_ratio", "list_fill_5000_rows",
                        "list_fill_5000_rows_baseline");
    reporter.printRatio("search_list_fill_2000_lines_ratio", "search_list_fill_2000_lines",
                        "search_list_fill_2000_lines_baseline");
    reporter.printRatio("map_last_row_5000_vs_500_rows_ratio", "map_last_row_5000_rows",
                        "map_last_row_500_rows");
    reporter.printRatio("datasource_map_last_row_5000_vs_500_rows_ratio",
                        "datasource_map_last_row_5000_rows", "datasource_map_last_row_500_rows");
    return 0;
}
