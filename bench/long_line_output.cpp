// Saves or prints a line of 999,000 rows (one station on branch 1000 and 999 common stations,
// each common station shown once in every branch's section) as the station table of the main
// window does, for measuring time and peak memory from outside:
//   /usr/bin/time -v bench_long_line_output export|print
#include "controls/tavrinlist.h"
#include "mainwindow/routetableoutput.h"
#include "mainwindow/searchroutestationlistdata.h"
#include "service/routedetailreply.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString command = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    QByteArray stations;
    for (int i = 0; i < 999; ++i)
        stations += "{\"id\":" + QByteArray::number(i + 1) + ",\"zhanming\":\"S"
                    + QByteArray::number(i) + "\",\"juqishizhanlicheng\":" + QByteArray::number(i)
                    + ",\"zhixian\":0},";
    stations += R"({"id":5000,"juqishizhanlicheng":5,"zhixian":1000})";
    const RouteDetailReply::Result line = RouteDetailReply::decode(
        R"({"confirmed":true,"success":true,"data":{"type":"2021-02-07","yema":1,"data":[)"
        + stations + "]}}");
    SearchRouteDetailView selection;
    selection.branchID = 1;
    auto model = std::make_shared<SearchRouteStationListData>(line.detail.stations, selection);

    TavrinList list;
    list.setColumnCount(10);
    list.setDataSource(model);
    auto *output = new RouteTableOutput(&list, [] {
        return std::optional(RouteTableOutput::Line{QStringLiteral("长线"), QStringLiteral("1"),
                                                    QStringLiteral("2021-02-07")});
    });
    std::printf("rows: %d\n", list.rowCount());

    QElapsedTimer timer;
    timer.start();
    if (command == QLatin1String("export")) {
        QTemporaryDir dir;
        const bool saved
            = output->exportTo(dir.filePath(QStringLiteral("long.csv")), TableExport::Format::Csv);
        std::printf("export: %s in %.1f s\n", saved ? "saved" : "failed",
                    double(timer.elapsed()) / 1000);
    } else if (command == QLatin1String("print")) {
        // The preview lays out and paints every page as it opens; it is closed once open.
        QTimer::singleShot(0, &app, [] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
                    dialog->reject();
            }
        });
        output->printTable();
        std::printf("print preview: %.1f s\n", double(timer.elapsed()) / 1000);
    } else {
        std::fprintf(stderr, "usage: %s export|print\n", argv[0]);
        return 2;
    }
    return 0;
}
