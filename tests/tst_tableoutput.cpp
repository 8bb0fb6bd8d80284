// A line's station table taken out of the window: saved as CSV or tab-separated text (the bytes,
// a write that leaves nothing half done, the save dialog) and printed (pages read back from a
// PDF, the preview opened from the keyboard).
#include "app/app.h"
#include "app/startup.h"
#include "clientdriver.h"
#include "controls/datepicker.h"
#include "controls/segmentedbutton.h"
#include "controls/tableexport.h"
#include "controls/tablepages.h"
#include "controls/tavrinlist.h"
#include "foundation/menucommands.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/routetableoutput.h"
#include "messagerecorder.h"
#include "standinfixture.h"
#include "testmain.h"

#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace Qt::StringLiterals;

namespace {

TavrinListRow row(const QStringList &cells)
{
    return TavrinListRow{false, cells};
}

// Fields of a CSV text (RFC 4180): quoted fields may hold commas, doubled quotes and line
// breaks; records end in CRLF.
QList<QStringList> parseCsv(const QString &text)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            record << std::exchange(field, QString());
        } else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            record << std::exchange(field, QString());
            records << std::exchange(record, QStringList());
            ++i;
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !record.isEmpty())
        records << (record << field); // a last record without its line end
    return records;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A flat table of many rows, more than any real line has.
class ManyRows : public ListDataSource
{
public:
    explicit ManyRows(qint64 rows)
        : m_rows(rows)
    {}
    qint64 SectionCount() const override { return 1; }
    qint64 RowCount(qint64) const override { return m_rows; }
    QStringList RowData(qint64, qint64 row) const override
    {
        return {u"站%1"_s.arg(row), QString::number(row), u"=1+1"_s};
    }

private:
    qint64 m_rows;
};

// The table output of a list of its own, showing a line of the given name.
struct LoneTable
{
    explicit LoneTable(qint64 rows, const QString &lineName = u"测试线"_s)
        : name(lineName)
    {
        list.setColumnCount(3);
        list.setDataSource(std::make_shared<ManyRows>(rows));
        output = new RouteTableOutput(&list, [this] {
            return std::optional(RouteTableOutput::Line{name, u"1"_s, u"2021-02-07"_s});
        });
    }
    TavrinList list;
    QString name;
    RouteTableOutput *output; // the list's
};

QWidget *visibleDialog(const char *className)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->inherits(className))
            return widget;
    }
    return nullptr;
}

} // namespace

class TestTableOutput : public QObject
{
    Q_OBJECT

private:
    StandinFixture standin;
    MainWindow *w = nullptr;

    TavrinList *stations() const { return w->RouteDetailStationList(); }
    RouteTableOutput *output() const { return w->RouteDetailTableOutput(); }

    // Every row as the list draws it, cell by cell.
    QList<QStringList> shownCells() const
    {
        QList<QStringList> rows;
        for (int r = 0; r < stations()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < stations()->columnCount(); ++c)
                cells << stations()->shownCellText(r, c);
            rows << cells;
        }
        return rows;
    }

    // The list's context menu as the keyboard opens it: whether each item is enabled, by its
    // text.
    QHash<QString, bool> contextMenu()
    {
        QHash<QString, bool> items;
        QTimer::singleShot(0, this, [&items] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (const QAction *action : menu->actions()) {
                if (!action->isSeparator())
                    items.insert(action->text(), action->isEnabled());
            }
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(10, 10),
                                stations()->viewport()->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(stations()->viewport(), &event);
        return items;
    }

    static void screenshot(QWidget *widget)
    {
        // With TAVRIN_SCREENSHOT set, the picture of the README is taken here.
        const QString file = qEnvironmentVariable("TAVRIN_SCREENSHOT");
        if (file.isEmpty())
            return;
        widget->resize(860, 760);
        QVERIFY(QTest::qWaitForWindowExposed(widget));
        QTest::qWait(300); // the window manager's last resize, and the paint after it
        QVERIFY(widget->grab().save(file));
    }

private slots:
    void initTestCase()
    {
        // Qt's own file dialogs, which a test can fill in, on every platform.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        Startup::registerSubsystems();
        QVERIFY(standin.start());
        w = MainWindow::instance();
    }

    void init()
    {
        standin.newSettings();
        QVERIFY(standin.signIn());
        w->SearchRouteDataType()->setDate(QDate(2021, 2, 7));
        QVERIFY(settled());
    }

    void csvQuotesOnlyWhatNeedsIt_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QByteArray>("csv");

        QTest::newRow("plain and Chinese")
            << QList<QStringList>{{u"客行包票"_s, u"浑河线路所*"_s, u"12"_s},
                                  {u""_s, u"a b"_s, u""_s}}
            << u"\uFEFF客行包票,浑河线路所*,12\r\n,a b,\r\n"_s.toUtf8();
        QTest::newRow("comma, quote, line breaks")
            << QList<QStringList>{{u"a,b"_s, u"say \"hi\""_s, u"one\ntwo"_s, u"cr\r"_s, u"'"_s}}
            << u"\uFEFF\"a,b\",\"say \"\"hi\"\"\",\"one\ntwo\",\"cr\r\",'\r\n"_s.toUtf8();
        QTest::newRow("no rows") << QList<QStringList>{} << QByteArray("\xEF\xBB\xBF");
    }

    // The bytes, and a parser reads back the cells that went in.
    void csvQuotesOnlyWhatNeedsIt()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QByteArray, csv);
        QList<TavrinListRow> table;
        for (const QStringList &cells : rows)
            table << row(cells);
        const QByteArray bytes = TableExport::csv(table);
        QCOMPARE(bytes, csv);
        QCOMPARE(parseCsv(QString::fromUtf8(bytes.mid(3))), rows);
    }

    // Text from the service never runs as a spreadsheet formula; numbers stay numbers.
    void csvKeepsFormulasText_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("field");
        QTest::newRow("=") << u"=1+1"_s << u"'=1+1"_s;
        QTest::newRow("+") << u"+86 10"_s << u"'+86 10"_s;
        QTest::newRow("-") << u"-2+3"_s << u"'-2+3"_s;
        QTest::newRow("@") << u"@SUM(A1)"_s << u"'@SUM(A1)"_s;
        QTest::newRow("tab") << u"\t=1"_s << u"'\t=1"_s;
        QTest::newRow("carriage return, quoted") << u"\r=1"_s << u"\"'\r=1\""_s;
        QTest::newRow("quotes inside") << u"=\"x\""_s << u"\"'=\"\"x\"\"\""_s;
        QTest::newRow("negative number") << u"-12"_s << u"-12"_s;
        QTest::newRow("signed fraction") << u"+3.5"_s << u"+3.5"_s;
        QTest::newRow("dash of no distance") << u"—"_s << u"—"_s;
        QTest::newRow("= further in") << u"a=b"_s << u"a=b"_s;
    }
    void csvKeepsFormulasText()
    {
        QFETCH(QString, cell);
        QFETCH(QString, field);
        QCOMPARE(QString::fromUtf8(TableExport::csv({row({cell, u"x"_s})}).mid(3)),
                 field + u",x\r\n"_s);
    }

    // One row is one line and one cell one column in the tab-separated text.
    void tabTextKeepsRowsAndColumns()
    {
        const QByteArray text = TableExport::tabText(
            {row({u"a\tb"_s, u"one\ntwo"_s, u"cr\r\nlf"_s, u"ls\u2028ps\u2029"_s}), row({u"x"_s})});
        QCOMPARE(QString::fromUtf8(text), u"a b\tone two\tcr  lf\tls ps \nx\n"_s);
    }

    // The suggested name shows what it is: nothing invisible or turning the text's direction,
    // no hidden file, nothing that names another folder.
    void suggestedNamesAreSafe_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << u"陇海线"_s << u"陇海线 2021-02-07.csv"_s;
        QTest::newRow("right-to-left override")
            << u"A\u202Evsc.exe"_s << u"A_vsc.exe 2021-02-07.csv"_s;
        QTest::newRow("invisible characters")
            << u"x\u200By\u200Dz\uFEFF\u2028w"_s << u"x_y_z__w 2021-02-07.csv"_s;
        QTest::newRow("leading dots") << u"..隐藏"_s << u"隐藏 2021-02-07.csv"_s;
        QTest::newRow("folders and controls")
            << u"a/b\\c:d\u0001"_s << u"a_b_c_d_ 2021-02-07.csv"_s;
    }
    void suggestedNamesAreSafe()
    {
        QFETCH(QString, line);
        QFETCH(QString, file);
        LoneTable table(1, line);
        QCOMPARE(QFileInfo(table.output->suggestedPath()).fileName(), file);
    }

    // A long line name is shortened to what file systems take, date and extension kept; a name
    // too long for them is reported as such, not as a full disk.
    void longNamesAreShortenedOrReported()
    {
        LoneTable table(1, QString(200, u'线'));
        const QString suggested = QFileInfo(table.output->suggestedPath()).fileName();
        QVERIFY2(suggested.toUtf8().size() <= 248, qPrintable(suggested));
        QVERIFY(suggested.startsWith(u"线线线"_s));
        QVERIFY(suggested.endsWith(u"… 2021-02-07.csv"_s));
        QTemporaryDir dir;
        QVERIFY(table.output->exportTo(dir.filePath(suggested), TableExport::Format::Csv));

        QString reason;
        // Too long everywhere: 900 bytes of UTF-8 (Linux takes 255), 300 UTF-16 units (Windows
        // 255).
        QVERIFY(!TableExport::save(dir.filePath(QString(300, u'线') + u".csv"_s), "x", &reason));
        QCOMPARE(reason, u"文件名太长，请换一个短一些的名字。"_s);
        QCOMPARE(entries(dir.path()), QStringList{suggested});
    }

    // Far more rows than a line has are written a batch at a time, with progress once it takes
    // a while; 取消 leaves nothing behind and says nothing more.
    void longTablesAreWrittenWithProgress()
    {
        LoneTable table(20000);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"t.csv"_s);
        QVERIFY(table.output->exportTo(path, TableExport::Format::Csv));
        const QByteArray csv = readAll(path);
        QCOMPARE(csv.count("\r\n"), 20000);
        QVERIFY(csv.endsWith("站19999,19999,'=1+1\r\n"));

        QFile::remove(path);
        table.output->setProgressDelay(0);
        MessageRecorder boxes;
        bool shown = false;
        QTimer::singleShot(0, this, [&shown] {
            if (auto *progress
                = qobject_cast<QProgressDialog *>(visibleDialog("QProgressDialog"))) {
                shown = progress->objectName() == u"RouteDetailExportProgress"_s;
                progress->cancel();
            }
        });
        QVERIFY(!table.output->exportTo(path, TableExport::Format::Csv));
        QVERIFY(shown);
        QCOMPARE(entries(dir.path()), QStringList());
        QCOMPARE(boxes.take(), Boxes());
    }

    // A table of hundreds of pages is not laid out for printing; the message names export.
    void hugeTablesAreNotPrinted()
    {
        LoneTable table(20000);
        MessageRecorder boxes;
        bool previewed = false;
        QTimer::singleShot(0, this, [&previewed] {
            if (QWidget *preview = visibleDialog("QPrintPreviewDialog")) {
                previewed = true;
                static_cast<QDialog *>(preview)->reject();
            }
        });
        table.output->printTable();
        QVERIFY(!previewed);
        const Boxes shown = boxes.take();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().second.contains(u"“导出…”"_s), qPrintable(shown.first().second));
    }

    void failedWriteLeavesNothingBehind_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("no such folder") << u"folder"_s;
        QTest::newRow("disk full") << u"full"_s;
    }

    // The file already there stays as it was, and no temporary file is left beside it.
    void failedWriteLeavesNothingBehind()
    {
        QFETCH(QString, failure);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString existing = dir.filePath(u"陇海线 2021-02-07.csv"_s);
        {
            QFile file(existing);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("earlier export\r\n");
        }
        const QByteArray big(4 << 20, 'x');
        QString reason;
        bool saved = true;
        if (failure == u"folder") {
            saved = TableExport::save(dir.filePath(u"gone/x.csv"_s), big, &reason);
            QVERIFY2(reason.startsWith(u"无法在这个位置创建文件"_s), qPrintable(reason));
        } else {
#ifdef Q_OS_LINUX
            // Files of this process may not grow past 64 KB: a write past it fails as on a
            // full disk (and raises SIGXFSZ, which is ignored here).
            rlimit limit{};
            QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
            const rlimit before = limit;
            limit.rlim_cur = 64 * 1024;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
            const auto handler = std::signal(SIGXFSZ, SIG_IGN);
            saved = TableExport::save(existing, big, &reason);
            std::signal(SIGXFSZ, handler);
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &before), 0);
            QVERIFY2(reason.startsWith(u"写入文件时出错，磁盘可能已满"_s), qPrintable(reason));
#else
            QSKIP("a full disk is simulated with a file size limit, on Linux only");
#endif
        }
        QVERIFY(!saved);
        QCOMPARE(entries(dir.path()), QStringList{u"陇海线 2021-02-07.csv"_s});
        QCOMPARE(readAll(existing), QByteArray("earlier export\r\n"));

        // The same folder takes a good write, which replaces the file.
        QVERIFY(TableExport::save(existing, "new\r\n", &reason));
        QCOMPARE(readAll(existing), QByteArray("new\r\n"));
        QCOMPARE(entries(dir.path()).size(), 1);
    }

    // 陇海线 saved as CSV reads back as the rows the list shows; as tab-separated text it is
    // what 复制全部 copies.
    void exportedLineReadsBackAsShown()
    {
        QVERIFY(openLine(w, u"陇海线"_s));
        QCOMPARE(stations()->rowCount(), 63);
        QTemporaryDir dir;
        const QString csvPath = dir.filePath(u"陇海线.csv"_s);
        QVERIFY(output()->exportTo(csvPath, TableExport::Format::Csv));
        const QByteArray csv = readAll(csvPath);
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(csv.count("\r\n"), 63);
        QCOMPARE(csv.count('\n'), 63);
        const QList<QStringList> shown = shownCells();
        QCOMPARE(parseCsv(QString::fromUtf8(csv.mid(3))), shown);
        // Line posts as drawn, with their "*".
        QVERIFY(std::any_of(shown.begin(), shown.end(),
                            [](const QStringList &cells) { return cells.at(1).endsWith(u'*'); }));

        const QString tabPath = dir.filePath(u"陇海线.txt"_s);
        QVERIFY(output()->exportTo(tabPath, TableExport::Format::TabText));
        QApplication::clipboard()->clear();
        stations()->copyAll();
        QCOMPARE(QString::fromUtf8(readAll(tabPath)), QApplication::clipboard()->text());
        QCOMPARE(entries(dir.path()), (QStringList{u"陇海线.csv"_s, u"陇海线.txt"_s}));
    }

    // The rows are the line's shown when the command runs, under that line's name: a line that
    // lands while the dialog is open is not what is saved.
    void exportTakesTheRowsShownWhenItRuns()
    {
        QVERIFY(openLine(w, u"陇海线"_s));
        const QList<QStringList> before = shownCells();
        standin.service.setDelay(300, u"searchroutedetailrequest.php"_s);
        w->SearchRouteInput()->setText(u"沈大线"_s);
        QTest::keyClick(w->SearchRouteInput(), Qt::Key_Return);
        QVERIFY(settled());
        QCOMPARE(w->SearchRouteRouteList()->rowCount(), 1);
        TavrinList *results = w->SearchRouteRouteList();
        QTest::mouseClick(results->viewport(), Qt::LeftButton, {},
                          results->visualRect(results->indexOfRow(0)).center());

        QTemporaryDir dir;
        QString suggested;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
            suggested = name->text();
            QTRY_COMPARE(w->RouteDetailRouteName()->text(), u"沈大线"_s);
            dialog->setDirectory(dir.path());
            name->setText(suggested);
            static_cast<QDialog *>(dialog)->accept();
        });
        QVERIFY(output()->exportTable());
        QCOMPARE(suggested, u"陇海线 2021-02-07.csv"_s);
        QCOMPARE(parseCsv(QString::fromUtf8(readAll(dir.filePath(suggested)).mid(3))), before);
    }

    // What cannot be written is reported in one box naming the file; nothing is created.
    void exportFailureIsReported()
    {
        QVERIFY(openLine(w, u"陇海线"_s));
        QTemporaryDir dir;
        MessageRecorder boxes;
        QVERIFY(!output()->exportTo(dir.filePath(u"gone/陇海线.csv"_s), TableExport::Format::Csv));
        const Boxes shown = boxes.take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().first, u"错误"_s);
        QVERIFY2(shown.first().second.startsWith(u"无法保存“陇海线.csv”。无法在这个位置创建文件"_s),
                 qPrintable(shown.first().second));
        QCOMPARE(entries(dir.path()), QStringList());
    }

    // Printing that cannot begin (a PDF file that cannot be written, a printer that does not
    // start) is said in one box, as a failed export is.
    void failedPrintingIsReported()
    {
        QVERIFY(openLine(w, u"沈大线"_s));
        QTemporaryDir dir;
        MessageRecorder boxes;
        bool printed = false;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            const auto close = qScopeGuard([dialog] { dialog->reject(); });
            boxes.take();
            // What the preview's print button hands over once a file has been chosen.
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(dir.filePath(u"gone/沈大线.pdf"_s));
            emit dialog->paintRequested(&printer);
            printed = true;
        });
        output()->printTable();
        QVERIFY(printed);
        const Boxes shown = boxes.take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().first, u"错误"_s);
        QVERIFY2(shown.first().second.startsWith(u"无法打印到“沈大线.pdf”。"_s),
                 qPrintable(shown.first().second));
        QCOMPARE(entries(dir.path()), QStringList());
    }

    // 导出… in the context menu and in 编辑 is enabled once a line is shown; its dialog suggests
    // "<line> <date>.csv" in the Documents folder and saves there.
    void exportFromTheMenus()
    {
        standin.service.clearRequests();
        // A fresh window shows no line yet.
        w->close();
        QTRY_VERIFY(!MainWindow::existing());
        w = MainWindow::instance();
        w->SearchRouteDataType()->setDate(QDate(2021, 2, 7));
        QCOMPARE(contextMenu().value(u"导出…"_s, true), false);
        QCOMPARE(contextMenu().value(u"打印…"_s, true), false);
        QVERIFY(!MenuCommands::isEnabled(u"EditExport"_s));
        QMenu *edit = w->menuBar()->findChild<QMenu *>(u"EditMenu"_s);
        QVERIFY(edit);
        // As a screen reader reads the item, without the menu ever being opened.
        const auto exportReadsEnabled = [edit] {
            QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(edit);
            for (int i = 0; menu && i < menu->childCount(); ++i) {
                QAccessibleInterface *item = menu->child(i);
                if (item && item->text(QAccessible::Name) == u"导出…")
                    return !item->state().disabled;
            }
            return false;
        };
        QVERIFY(!exportReadsEnabled());

        QVERIFY(openLine(w, u"沈大线"_s));
        QVERIFY(exportReadsEnabled());
        const QHash<QString, bool> items = contextMenu();
        QCOMPARE(items.value(u"导出…"_s), true);
        QCOMPARE(items.value(u"打印…"_s), true);
        QCOMPARE(items.value(u"复制全部"_s), true);
        QAction *item = edit->findChild<QAction *>(u"EditExport"_s);
        QVERIFY(item && item->isEnabled());

        const QString documents
            = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY(QDir().mkpath(documents));
        const QString expected = QDir(documents).filePath(u"沈大线 2021-02-07.csv"_s);
        QFile::remove(expected);
        QString suggested;
        QTimer::singleShot(0, this, [&suggested] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            screenshot(dialog);
            suggested = QDir(dialog->directory())
                            .filePath(dialog->findChild<QLineEdit *>(u"fileNameEdit"_s)->text());
            static_cast<QDialog *>(dialog)->accept(); // QFileDialog checks the name first
        });
        item->trigger();
        QCOMPARE(suggested, expected);
        const QByteArray csv = readAll(expected);
        QVERIFY(csv.startsWith("\xEF\xBB\xBF支线,沈阳北,—,—,大连,—,—,里程：,400,km\r\n"));
        QFile::remove(expected);
    }

    // 陇海线 on A4 through QPrinter: every page has the heading, the column headings and its
    // number; the stations come in order, each once; the pages break where the table says.
    void printedLineReadsBackInOrder()
    {
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
            QSKIP("pdftotext is not installed (Debian package poppler-utils)");
        QVERIFY(openLine(w, u"陇海线"_s));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"陇海线.pdf"_s);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        output()->setUpPrinter(&printer);
        QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
        QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Portrait);
        const TablePages pages = output()->pages();
        const int count = pages.pageCount(&printer);
        QVERIFY(pages.paint(&printer));

        QProcess extract;
        extract.start(u"pdftotext"_s, {u"-layout"_s, u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s});
        QVERIFY(extract.waitForFinished(30000));
        QCOMPARE(extract.exitCode(), 0);
        QStringList pageTexts = QString::fromUtf8(extract.readAllStandardOutput()).split(u'\f');
        pageTexts.removeLast(); // after the last page's form feed
        QCOMPARE(pageTexts.size(), count);
        QVERIFY2(count >= 2, "63 stations at this size need more than one A4 page");

        QStringList expected; // the names as drawn, line posts with their "*"
        for (int r = 0; r < stations()->rowCount(); ++r)
            expected << stations()->shownCellText(r, 1);
        QStringList printed;
        for (int page = 0; page < count; ++page) {
            const QString text = pageTexts.at(page).simplified();
            QVERIFY2(
                text.startsWith(u"陇海线 · 21 · 2021-02-07 限 站名 拼音码 电报码 企业 省 自首站 "
                                "自末站 自选站"_s),
                qPrintable(text.left(80)));
            // The extraction drops the narrow spaces of the small print at the foot.
            QVERIFY(
                QString(text).remove(u' ').endsWith(u"第%1页/共%2页"_s.arg(page + 1).arg(count)));
            for (const QString &word : text.split(u' ')) {
                if (expected.contains(word))
                    printed << word;
            }
        }
        QCOMPARE(printed, expected);
    }

    // Page breaks: a header row never ends a page, and a page range prints only its pages.
    void pagesBreakBetweenRows()
    {
        QList<TavrinListRow> rows;
        for (int i = 0; i < 300; ++i)
            rows << TavrinListRow{i % 2 == 0, {u"r%1"_s.arg(i)}};
        TablePages pages(rows, {u"h"_s}, {1}, {u"t"_s, {}, {}});
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(u"p.pdf"_s));
        printer.setPageSize(QPageSize(QPageSize::A4));
        const int count = pages.pageCount(&printer);
        QVERIFY(count > 3);
        printer.setFromTo(2, 3);
        QVERIFY(pages.paint(&printer));
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
            QSKIP("pdftotext is not installed (Debian package poppler-utils)");
        QProcess extract;
        extract.start(u"pdftotext"_s, {u"-layout"_s, printer.outputFileName(), u"-"_s});
        QVERIFY(extract.waitForFinished(30000));
        QStringList texts = QString::fromUtf8(extract.readAllStandardOutput()).split(u'\f');
        texts.removeLast();
        QCOMPARE(texts.size(), 2);
        int next = -1;
        for (int page = 0; page < 2; ++page) {
            const QString text = texts.at(page).simplified();
            QVERIFY(
                QString(text).remove(u' ').endsWith(u"第%1页/共%2页"_s.arg(page + 2).arg(count)));
            const QStringList shown = text.split(u' ').filter(QRegularExpression(u"^r\\d+$"_s));
            const int first = shown.first().mid(1).toInt();
            const int last = shown.last().mid(1).toInt();
            QVERIFY(next < 0 || first == next); // nothing skipped between the two pages
            QVERIFY2(last % 2 != 0, "a header row ends a page");
            QCOMPARE(shown.size(), last - first + 1);
            next = last + 1;
        }
    }

    // A line name of any length stays clear of the page label and the date in the heading.
    void longTitlesAreShortenedInTheHeading()
    {
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
            QSKIP("pdftotext is not installed (Debian package poppler-utils)");
        TablePages pages({row({u"r"_s})}, {u"h"_s}, {1},
                         {QString(80, u'长'), u"第12页"_s, u"2021-02-07"_s});
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(u"p.pdf"_s));
        printer.setPageSize(QPageSize(QPageSize::A4));
        QVERIFY(pages.paint(&printer));
        QProcess extract;
        extract.start(u"pdftotext"_s, {u"-layout"_s, printer.outputFileName(), u"-"_s});
        QVERIFY(extract.waitForFinished(30000));
        const QString first
            = QString::fromUtf8(extract.readAllStandardOutput()).trimmed().section(u'\n', 0, 0);
        QVERIFY2(QRegularExpression(u"^长+… +第12页 +2021-02-07$"_s).match(first).hasMatch(),
                 qPrintable(first));
    }

    // Ctrl+P in the station list opens the preview, Ctrl+P there prints: with no printer
    // installed, to a PDF file (through the print dialog on Linux, a save dialog on Windows).
    // The rows it prints are bold as listed.
    void printsToAPdfFromTheKeyboard()
    {
        QVERIFY(openLine(w, u"沈大线"_s));
        const QList<TavrinListRow> rows = stations()->rowsAsShown();
        QVERIFY(rows.first().header);
        QVERIFY(std::any_of(rows.begin(), rows.end(), [](const TavrinListRow &r) {
            return r.cells.value(1) == u"浑河线路所*";
        }));
        QVERIFY(std::any_of(rows.begin(), rows.end(),
                            [](const TavrinListRow &r) { return !r.header && r.isBold(1); }));

        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        stations()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), stations());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"沈大线.pdf"_s);
        QString preview;
        QString chosen; // how the PDF file was chosen
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
        // With a printer there, the print dialog is the system's, which no test can fill in.
        const bool systemDialog = !QPrinterInfo::availablePrinterNames().isEmpty();
#else
        const bool systemDialog = false;
#endif
        QTimer::singleShot(0, this, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!qobject_cast<QPrintPreviewDialog *>(dialog))
                return;
            // Closed however this ends, so that a failure here does not leave the test waiting.
            const auto close = qScopeGuard([dialog] {
                if (dialog->isVisible())
                    static_cast<QDialog *>(dialog)->reject();
            });
            preview = dialog->objectName();
            screenshot(dialog);
            // The keys go to the preview once it is the active window.
            QTRY_COMPARE(QApplication::activeWindow(), dialog);
            if (systemDialog)
                return;
            QTimer::singleShot(0, this, [&] {
                QWidget *modal = QApplication::activeModalWidget();
                if (auto *print = qobject_cast<QPrintDialog *>(modal)) {
                    auto *printers = print->findChild<QComboBox *>(u"printers"_s);
                    chosen = printers->itemText(printers->count() - 1);
                    printers->setCurrentIndex(printers->count() - 1);
                    print->findChild<QLineEdit *>(u"filename"_s)->setText(pdf);
                    static_cast<QDialog *>(print)->accept();
                } else if (auto *files = qobject_cast<QFileDialog *>(modal)) {
                    chosen = files->windowTitle();
                    files->findChild<QLineEdit *>(u"fileNameEdit"_s)->setText(pdf);
                    static_cast<QDialog *>(files)->accept();
                }
            });
            QTest::keyClick(dialog, Qt::Key_P, Qt::ControlModifier);
        });
        QTest::keyClick(stations(), Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(preview, u"RouteDetailPrintPreview"_s);
        if (systemDialog)
            QSKIP("a printer is installed: printing goes through the system's print dialog");
#ifdef Q_OS_LINUX
        QCOMPARE(chosen, QCoreApplication::translate("QPrintDialog", "Print to File (PDF)"));
#endif
        QVERIFY(!chosen.isEmpty());
        QVERIFY(QFileInfo(pdf).size() > 0);
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
            QSKIP("pdftotext is not installed (Debian package poppler-utils)");
        QProcess extract;
        extract.start(u"pdftotext"_s, {pdf, u"-"_s});
        QVERIFY(extract.waitForFinished(30000));
        const QString text = QString::fromUtf8(extract.readAllStandardOutput());
        QVERIFY(text.contains(u"沈大线"_s));
        QVERIFY(text.contains(u"浑河线路所*"_s));
    }
};

TAVRIN_TEST_MAIN(TestTableOutput)
#include "tst_tableoutput.moc"
