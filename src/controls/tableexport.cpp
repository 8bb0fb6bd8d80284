#include "tableexport.h"

#include <QSaveFile>

#include <algorithm>

namespace TableExport {

namespace {

bool needsQuotes(const QString &field)
{
    return std::any_of(field.utf16(), field.utf16() + field.size(), [](char16_t c) {
        return c == u',' || c == u'"' || c == u'\n' || c == u'\r';
    });
}

char16_t *writePlain(char16_t *out, const QString &field)
{
    return std::copy(field.utf16(), field.utf16() + field.size(), out);
}

char16_t *writeCsvField(char16_t *out, const QString &field)
{
    if (!needsQuotes(field))
        return writePlain(out, field);
    *out++ = u'"';
    for (const QChar c : field) {
        if (c == u'"')
            *out++ = u'"';
        *out++ = c.unicode();
    }
    *out++ = u'"';
    return out;
}

// The rows as text, cells apart by separator, each row ending in lineEnd, each cell written by
// write. A long line has tens of thousands of cells: they are copied into room taken once, as
// much as the longest form of every field needs.
QString joined(const QList<TavrinListRow> &rows, char16_t separator, QStringView lineEnd,
               char16_t *(*write)(char16_t *, const QString &))
{
    qsizetype room = 0;
    for (const TavrinListRow &row : rows) {
        for (const QString &cell : row.cells)
            room += 2 * cell.size() + 3; // every character a doubled quote, two quotes, a separator
        room += lineEnd.size();
    }
    QString text(room, Qt::Uninitialized);
    char16_t *const begin = reinterpret_cast<char16_t *>(text.data());
    char16_t *out = begin;
    for (const TavrinListRow &row : rows) {
        for (qsizetype c = 0; c < row.cells.size(); ++c) {
            if (c > 0)
                *out++ = separator;
            out = write(out, row.cells.at(c));
        }
        out = std::copy(lineEnd.utf16(), lineEnd.utf16() + lineEnd.size(), out);
    }
    text.truncate(out - begin);
    return text;
}

} // namespace

QByteArray csv(const QList<TavrinListRow> &rows)
{
    return QByteArray("\xEF\xBB\xBF") + joined(rows, u',', u"\r\n", writeCsvField).toUtf8();
}

QByteArray tabText(const QList<TavrinListRow> &rows)
{
    return joined(rows, u'\t', u"\n", writePlain).toUtf8();
}

QByteArray encode(const QList<TavrinListRow> &rows, Format format)
{
    return format == Format::Csv ? csv(rows) : tabText(rows);
}

bool save(const QString &path, const QByteArray &bytes, QString *reason)
{
    // QSaveFile writes beside the target and renames over it on commit; when anything fails it
    // removes what it wrote. It never falls back to writing the target in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *reason = QStringLiteral("无法在这个位置创建文件（%1）。").arg(file.errorString());
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        *reason = QStringLiteral("写入文件时出错，磁盘可能已满（%1）。").arg(file.errorString());
        return false;
    }
    return true;
}

} // namespace TableExport
