#pragma once

#include "controls/tableexport.h"
#include "controls/tablepages.h"
#include "controls/tablesnapshot.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QPrinter;
class TavrinList;

// The shown line's station table taken out of the window: saved for a spreadsheet (导出…) or
// printed (打印…). Both commands are in the station list's context menu, printing also on
// Ctrl+P while the list has the focus; the edit menu's 导出… reaches exportTable(). They are
// enabled while a line is shown, and take the rows as the list shows them.
class RouteTableOutput : public QObject
{
    Q_OBJECT

public:
    // What the file name and the top of every printed page say about the line shown.
    struct Line
    {
        QString name;
        QString pageLabel;
        QString dataDate;
    };
    using ShownLine = std::function<std::optional<Line>()>;

    RouteTableOutput(TavrinList *list, ShownLine line);

    bool available() const { return m_line().has_value(); }
    // Enables or disables the commands as a line is shown or not; the pane calls it when it
    // shows one.
    void updateActions();

    // Takes the rows shown, asks where to save them and in which format, then saves them;
    // false when nothing was saved.
    bool exportTable();
    // Saves the table shown; on failure tells the user why and returns false. A write that
    // takes longer than the progress delay (a second) shows its progress, with 取消, which
    // leaves nothing behind and returns false.
    bool exportTo(const QString &path, TableExport::Format format);
    void setProgressDelay(int ms) { m_progressDelayMs = ms; }
    // "<line> <data date>.csv" in the Documents folder, the name made safe to use and short
    // enough for file systems (TableExport::fileName).
    QString suggestedPath() const;

    // Opens the print preview, from which the user prints or saves a PDF. A table of more rows
    // than any real line has (hundreds of pages) is not printed: a message names export.
    void printTable();
    // The table on pages, as printTable() and a printer set up by it paint them.
    TablePages pages() const;
    // A4 portrait with 15 mm margins, named after the line.
    void setUpPrinter(QPrinter *printer) const;

private:
    bool write(const QString &path, TableExport::Format format, const TableSnapshot &table);

    TavrinList *m_list;
    ShownLine m_line;
    QAction *m_export;
    QAction *m_print;
    int m_progressDelayMs = 1000;
};
