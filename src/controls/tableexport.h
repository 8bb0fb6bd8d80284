#pragma once

#include "tavrinlistrow.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A list's rows as a file: comma-separated values for spreadsheets and tab-separated text, and
// a write that never leaves a partial file behind.
namespace TableExport {

enum class Format { Csv, TabText };

// UTF-8 with a byte-order mark (a spreadsheet on Windows then reads the Chinese text without
// asking), CRLF line ends, and a field quoted, its quotes doubled, where it holds a comma, a
// quote or a line break.
QByteArray csv(const QList<TavrinListRow> &rows);
// UTF-8, cells joined by tabs, every line ending in "\n": what the copy-all command puts on the
// clipboard.
QByteArray tabText(const QList<TavrinListRow> &rows);
QByteArray encode(const QList<TavrinListRow> &rows, Format format);

// Writes bytes to path through a temporary file beside it, which takes the place of path only
// once it is complete. On failure path is as it was, no temporary file is left, and reason
// says what went wrong in a sentence for the user.
bool save(const QString &path, const QByteArray &bytes, QString *reason);

} // namespace TableExport
