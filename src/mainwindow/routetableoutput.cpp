#include "routetableoutput.h"

#include "searchroutestationlistdata.h"

#include "controls/tavrinlist.h"
#include "foundation/extensions.h"
#include "foundation/menucommands.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrinter>
#include <QPrintPreviewDialog>
#include <QProgressDialog>
#include <QShortcut>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <climits>

namespace {

const QString kCsvFilter = QStringLiteral("CSV 逗号分隔 (*.csv)");
const QString kTabFilter = QStringLiteral("制表符分隔的文本 (*.txt)");

// The column of the detail link, which has nothing to say on paper but the "km" of a section's
// header row.
constexpr int kLinkColumn = SearchRouteStationListData::Detail;

// Shares of the page width, room for the longest company and province names at the printed
// size; the link column keeps what a header row writes there.
const QList<double> kPrintShares{9, 15, 7, 7, 18, 15, 7, 7, 7, 4};

// A line this long is hundreds of pages on paper: no real line comes near it, and laying it out
// for the preview would hold the window for minutes. Export takes it instead.
constexpr int kMaxPrintedRows = 10000;

QString fileNameOf(const RouteTableOutput::Line &line, const QString &extension = QString())
{
    // The name comes from the service: nothing in it may name another folder or a device, hide
    // the file or read as another name.
    return TableExport::fileName(line.name, u' ' + line.dataDate + extension);
}

// The preview's toolbar buttons take no focus of their own; with Tab they do, and Ctrl+P
// there prints.
void makeKeyboardReachable(QPrintPreviewDialog *dialog)
{
    for (QToolBar *bar : dialog->findChildren<QToolBar *>()) {
        for (QToolButton *button : bar->findChildren<QToolButton *>())
            button->setFocusPolicy(Qt::TabFocus);
    }
    const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QAction *action : dialog->findChildren<QAction *>()) {
        if (action->text() == print)
            action->setShortcut(QKeySequence::Print);
    }
}

// The pages could not even begin: the PDF file cannot be written, or the printer did not start.
void reportPrintFailure(const QPrinter &printer)
{
    const bool file = !printer.outputFileName().isEmpty();
    Extensions::MsgBox(
        QStringLiteral("错误"),
        QStringLiteral("无法打印到“%1”。%2")
            .arg(file ? QDir::toNativeSeparators(QFileInfo(printer.outputFileName()).fileName())
                      : printer.printerName(),
                 file ? QStringLiteral("无法在这个位置写入文件。")
                      : QStringLiteral("打印机没有开始打印。")),
        QStringLiteral("OK"));
}

} // namespace

RouteTableOutput::RouteTableOutput(TavrinList *list, ShownLine line)
    : QObject(list)
    , m_list(list)
    , m_line(std::move(line))
    , m_export(new QAction(QStringLiteral("导出…"), list))
    , m_print(new QAction(QStringLiteral("打印…"), list))
{
    m_export->setObjectName(QStringLiteral("RouteDetailExport"));
    m_print->setObjectName(QStringLiteral("RouteDetailPrint"));
    m_print->setShortcut(QKeySequence::Print);
    m_print->setShortcutContext(Qt::WidgetShortcut);
    connect(m_export, &QAction::triggered, this, [this] { exportTable(); });
    connect(m_print, &QAction::triggered, this, [this] { printTable(); });
    list->addAction(m_export);
    list->addAction(m_print);
    updateActions();
}

void RouteTableOutput::updateActions()
{
    const bool shown = available();
    m_export->setEnabled(shown);
    m_print->setEnabled(shown);
    // The edit menu's 导出… follows too.
    MenuCommands::conditionsChanged();
}

QString RouteTableOutput::suggestedPath() const
{
    const std::optional<Line> line = m_line();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString name
        = line ? fileNameOf(*line, QStringLiteral(".csv")) : QStringLiteral("车站.csv");
    return QDir(folder).filePath(name);
}

bool RouteTableOutput::exportTable()
{
    if (!available())
        return false;
    // The rows shown now: a reply that lands while the dialog is open changes the window, not
    // what is saved under the name suggested for this line.
    const TableSnapshot table = m_list->snapshot();
    const QString suggested = suggestedPath();
    QFileDialog dialog(m_list->window(), QStringLiteral("导出"));
    dialog.setObjectName(QStringLiteral("RouteDetailExportDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({kCsvFilter, kTabFilter});
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(suggested);
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &filter) {
        dialog.setDefaultSuffix(filter == kTabFilter ? QStringLiteral("txt")
                                                     : QStringLiteral("csv"));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const auto format = dialog.selectedNameFilter() == kTabFilter ? TableExport::Format::TabText
                                                                  : TableExport::Format::Csv;
    return write(dialog.selectedFiles().constFirst(), format, table);
}

bool RouteTableOutput::exportTo(const QString &path, TableExport::Format format)
{
    return write(path, format, m_list->snapshot());
}

bool RouteTableOutput::write(const QString &path, TableExport::Format format,
                             const TableSnapshot &table)
{
    // Shown once the write has taken longer than the delay; the window waits meanwhile.
    QProgressDialog progress(QStringLiteral("正在导出…"), QStringLiteral("取消"), 0,
                             int(std::min<qint64>(table.rowCount(), INT_MAX)), m_list->window());
    progress.setObjectName(QStringLiteral("RouteDetailExportProgress"));
    progress.setWindowTitle(QStringLiteral("导出"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(m_progressDelayMs);
    progress.setAutoReset(false);
    progress.setValue(0);
    QString reason;
    const bool saved = TableExport::save(
        path, table, format,
        [&progress](qint64 rows) {
            progress.setValue(int(std::min<qint64>(rows, INT_MAX)));
            return !progress.wasCanceled();
        },
        &reason);
    if (saved || reason.isEmpty()) // written, or cancelled by the user
        return saved;
    Extensions::MsgBox(QStringLiteral("错误"),
                       QStringLiteral("无法保存“%1”。%2")
                           .arg(QDir::toNativeSeparators(QFileInfo(path).fileName()), reason),
                       QStringLiteral("OK"));
    return false;
}

TablePages RouteTableOutput::pages() const
{
    QList<TavrinListRow> rows = m_list->rowsAsShown();
    for (TavrinListRow &row : rows) {
        if (!row.header && kLinkColumn < row.cells.size())
            row.cells[kLinkColumn].clear();
    }
    QStringList headings = m_list->headings();
    if (kLinkColumn < headings.size())
        headings[kLinkColumn].clear();
    const Line line = m_line().value_or(Line());
    return TablePages(std::move(rows), std::move(headings), kPrintShares,
                      {line.name, line.pageLabel, line.dataDate});
}

void RouteTableOutput::setUpPrinter(QPrinter *printer) const
{
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    printer->setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    if (const std::optional<Line> line = m_line())
        printer->setDocName(fileNameOf(*line));
}

void RouteTableOutput::printTable()
{
    if (!available())
        return;
    if (m_list->rowCount() > kMaxPrintedRows) {
        Extensions::MsgBox(QStringLiteral("提示"),
                           QStringLiteral("这条线路共有 %1 行，打印需要数百页，超出了打印的范围。"
                                          "请用“导出…”把它保存为文件。")
                               .arg(m_list->rowCount()),
                           QStringLiteral("OK"));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(&printer);
    // The rows as they are now: a reply that arrives while the preview is open changes the
    // window, not what is being printed.
    const TablePages table = pages();
    QPrintPreviewDialog dialog(&printer, m_list->window());
    dialog.setObjectName(QStringLiteral("RouteDetailPrintPreview"));
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&table](QPrinter *target) {
        if (!table.paint(target))
            reportPrintFailure(*target);
    });
    makeKeyboardReachable(&dialog);
    dialog.exec();
}
