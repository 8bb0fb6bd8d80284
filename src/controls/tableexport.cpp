#include "tableexport.h"

#include <QSaveFile>

namespace TableExport {

namespace {

bool needsQuotes(const QString &field)
{
    for (const QChar c : field) {
        if (c == u',' || c == u'"' || c == u'\n' || c == u'\r')
            return true;
    }
    return false;
}

void appendField(QString &out, const QString &field)
{
    if (!needsQuotes(field)) {
        out += field;
        return;
    }
    out += u'"';
    for (const QChar c : field) {
        if (c == u'"')
            out += u'"';
        out += c;
    }
    out += u'"';
}

// The rows as text with a separator of its own and a line end of its own; cells are written
// through `field`.
template <typename Field>
QString joined(const QList<TavrinListRow> &rows, QChar separator, QStringView lineEnd, Field field)
{
    QString out;
    qsizetype size = 0;
    for (const TavrinListRow &row : rows) {
        for (const QString &cell : row.cells)
            size += cell.size() + 1;
        size += lineEnd.size();
    }
    out.reserve(size + size / 16); // room for a few quotes
    for (const TavrinListRow &row : rows) {
        for (qsizetype c = 0; c < row.cells.size(); ++c) {
            if (c > 0)
                out += separator;
            field(out, row.cells.at(c));
        }
        out += lineEnd;
    }
    return out;
}

} // namespace

QByteArray csv(const QList<TavrinListRow> &rows)
{
    return QByteArray("\xEF\xBB\xBF") + joined(rows, u',', u"\r\n", appendField).toUtf8();
}

QByteArray tabText(const QList<TavrinListRow> &rows)
{
    return joined(rows, u'\t', u"\n", [](QString &out, const QString &cell) { out += cell; })
        .toUtf8();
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
