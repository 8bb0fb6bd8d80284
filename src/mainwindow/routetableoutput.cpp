#include "routetableoutput.h"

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
#include <QShortcut>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString kCsvFilter = QStringLiteral("CSV 逗号分隔 (*.csv)");
const QString kTabFilter = QStringLiteral("制表符分隔的文本 (*.txt)");

// The column of the detail link, which has nothing to say on paper but the "km" of a section's
// header row.
constexpr int kLinkColumn = 9;

// Shares of the page width, room for the longest company and province names at the printed
// size; the link column keeps what a header row writes there.
const QList<double> kPrintShares{9, 15, 7, 7, 18, 15, 7, 7, 7, 4};

QString fileNameOf(const RouteTableOutput::Line &line)
{
    QString name = line.name + u' ' + line.dataDate;
    // The name comes from the service: nothing in it may name another folder or a device.
    for (QChar &c : name) {
        if (QStringView(u"\\/:*?\"<>|").contains(c) || c.unicode() < 0x20)
            c = u'_';
    }
    return name;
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
    const QString name = line ? fileNameOf(*line) : QStringLiteral("车站");
    return QDir(folder).filePath(name + QStringLiteral(".csv"));
}

bool RouteTableOutput::exportTable()
{
    if (!available())
        return false;
    QFileDialog dialog(m_list->window(), QStringLiteral("导出"));
    dialog.setObjectName(QStringLiteral("RouteDetailExportDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({kCsvFilter, kTabFilter});
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(suggestedPath());
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &filter) {
        dialog.setDefaultSuffix(filter == kTabFilter ? QStringLiteral("txt")
                                                     : QStringLiteral("csv"));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const auto format = dialog.selectedNameFilter() == kTabFilter ? TableExport::Format::TabText
                                                                  : TableExport::Format::Csv;
    return exportTo(dialog.selectedFiles().constFirst(), format);
}

bool RouteTableOutput::exportTo(const QString &path, TableExport::Format format)
{
    QString reason;
    if (TableExport::save(path, TableExport::encode(m_list->rowsAsShown(), format), &reason))
        return true;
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
