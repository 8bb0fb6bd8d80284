#pragma once

#include "tavrinlistrow.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class TableSnapshot;

// A list's rows as a file: comma-separated values for spreadsheets and tab-separated text, and
// a write that never leaves a partial file behind.
namespace TableExport {

enum class Format { Csv, TabText };

// UTF-8 with a byte-order mark (a spreadsheet on Windows then reads the Chinese text without
// asking), CRLF line ends, and a field quoted, its quotes doubled, where it holds a comma, a
// quote or a line break. A text cell that a spreadsheet would take for a formula (it begins
// with "=", "+", "-", "@", a tab or a carriage return) gets a "'" in front, which keeps it text;
// a number, "-12" or "+3.5", stays a number.
QByteArray csv(const QList<TavrinListRow> &rows);
// UTF-8, cells joined by tabs, every line ending in "\n": what the copy-all command puts on the
// clipboard. A tab or line break inside a cell becomes a space.
QByteArray tabText(const QList<TavrinListRow> &rows);
QByteArray encode(const QList<TavrinListRow> &rows, Format format);

// Writes bytes to path through a temporary file beside it, which takes the place of path only
// once it is complete. On failure path is as it was, no temporary file is left, and reason
// says what went wrong in a sentence for the user.
bool save(const QString &path, const QByteArray &bytes, QString *reason);
// The same for every row of table, encoded and written a few thousand rows at a time. After
// each batch progress is told how many rows are written; when it answers false the write is
// abandoned, leaving path as it was, and reason is empty.
bool save(const QString &path, const TableSnapshot &table, Format format,
          const std::function<bool(qint64 rowsWritten)> &progress, QString *reason);

// The longest file name that file systems take: 255 bytes of UTF-8 (Linux) and 255 UTF-16
// units (Windows, macOS).
inline constexpr qsizetype kMaxFileNameBytes = 255;
bool isFileNameTooLong(const QString &fileName);

// A file name made of name (from the service) and tail (such as " 2021-02-07.csv", kept whole):
// characters no file name may hold, control and format characters (which are invisible or turn
// the text's direction, so that the name reads as another) and line and paragraph separators
// become "_"; leading dots and blanks go (the file would be hidden); name is shortened at a
// character boundary until the whole fits a file system, with room for the temporary file
// written beside it.
QString fileName(const QString &name, const QString &tail);

} // namespace TableExport
