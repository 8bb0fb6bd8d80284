#include "tableexport.h"

#include "tablesnapshot.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace TableExport {

namespace {

// QSaveFile writes "<name>.XXXXXX" beside the file first: that name must fit too.
constexpr qsizetype kTemporarySuffix = 7;

bool needsQuotes(const QString &field)
{
    return std::any_of(field.utf16(), field.utf16() + field.size(), [](char16_t c) {
        return c == u',' || c == u'"' || c == u'\n' || c == u'\r';
    });
}

bool isNumber(const QString &field)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
    return number.match(field).hasMatch();
}

// A spreadsheet reads a cell beginning with one of these as a formula; the service's texts
// must never run as one.
bool looksLikeFormula(const QString &field)
{
    return !field.isEmpty() && QStringView(u"=+-@\t\r").contains(field.front()) && !isNumber(field);
}

void appendCsvField(QString &out, const QString &field)
{
    const QString text = looksLikeFormula(field) ? u'\'' + field : field;
    if (!needsQuotes(text)) {
        out += text;
        return;
    }
    out += u'"';
    for (const QChar c : text) {
        if (c == u'"')
            out += u'"';
        out += c;
    }
    out += u'"';
}

void appendTabField(QString &out, const QString &field)
{
    const qsizetype start = out.size();
    out += field;
    for (qsizetype i = start; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c == u'\t' || c == u'\n' || c == u'\r' || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            out[i] = u' ';
    }
}

void appendRow(QString &out, const TavrinListRow &row, Format format)
{
    for (qsizetype c = 0; c < row.cells.size(); ++c) {
        if (format == Format::Csv) {
            if (c > 0)
                out += u',';
            appendCsvField(out, row.cells.at(c));
        } else {
            if (c > 0)
                out += u'\t';
            appendTabField(out, row.cells.at(c));
        }
    }
    out += format == Format::Csv ? QStringView(u"\r\n") : QStringView(u"\n");
}

QString tooLongMessage()
{
    return QStringLiteral("文件名太长，请换一个短一些的名字。");
}

// A name longer than file systems take is refused before anything is written, the same on every
// platform (some take it, some fail only when the finished file is named).
bool refuseLongName(const QString &path, QString *reason)
{
    if (!isFileNameTooLong(QFileInfo(path).fileName()))
        return false;
    *reason = tooLongMessage();
    return true;
}

QByteArray start(Format format)
{
    return format == Format::Csv ? QByteArray("\xEF\xBB\xBF") : QByteArray();
}

// The ways a save fails, worded for the user. A name too long fails on opening or, where the
// file is written unnamed and named at the end (Linux), on committing.
QString failure(const QSaveFile &file, const QString &path, bool opened)
{
    if (isFileNameTooLong(QFileInfo(path).fileName()))
        return tooLongMessage();
    return (opened ? QStringLiteral("写入文件时出错，磁盘可能已满（%1）。")
                   : QStringLiteral("无法在这个位置创建文件（%1）。"))
        .arg(file.errorString());
}

} // namespace

QByteArray encode(const QList<TavrinListRow> &rows, Format format)
{
    QString text;
    for (const TavrinListRow &row : rows)
        appendRow(text, row, format);
    return start(format) + text.toUtf8();
}

QByteArray csv(const QList<TavrinListRow> &rows)
{
    return encode(rows, Format::Csv);
}

QByteArray tabText(const QList<TavrinListRow> &rows)
{
    return encode(rows, Format::TabText);
}

bool save(const QString &path, const QByteArray &bytes, QString *reason)
{
    if (refuseLongName(path, reason))
        return false;
    // QSaveFile writes beside the target and renames over it on commit; when anything fails it
    // removes what it wrote. It never falls back to writing the target in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *reason = failure(file, path, false);
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        *reason = failure(file, path, true);
        return false;
    }
    return true;
}

bool save(const QString &path, const TableSnapshot &table, Format format,
          const std::function<bool(qint64)> &progress, QString *reason)
{
    constexpr qint64 kBatch = 4096;
    reason->clear();
    if (refuseLongName(path, reason))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *reason = failure(file, path, false);
        return false;
    }
    QByteArray bytes = start(format);
    QString text;
    for (qint64 first = 0; first < table.rowCount(); first += kBatch) {
        const qint64 end = std::min(first + kBatch, table.rowCount());
        text.clear();
        for (qint64 row = first; row < end; ++row)
            appendRow(text, table.row(row), format);
        bytes += text.toUtf8();
        if (file.write(bytes) != bytes.size()) {
            *reason = failure(file, path, true);
            return false;
        }
        bytes.clear();
        if (progress && !progress(end)) {
            file.cancelWriting();
            return false;
        }
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        *reason = failure(file, path, true);
        return false;
    }
    return true;
}

bool isFileNameTooLong(const QString &fileName)
{
    const qsizetype room = kMaxFileNameBytes - kTemporarySuffix;
    return fileName.toUtf8().size() > room || fileName.size() > room;
}

QString fileName(const QString &name, const QString &tail)
{
    const auto clean = [](QString text) {
        for (QChar &c : text) {
            const QChar::Category category = c.category();
            if (QStringView(u"\\/:*?\"<>|").contains(c) || category == QChar::Other_Control
                || category == QChar::Other_Format || category == QChar::Separator_Line
                || category == QChar::Separator_Paragraph)
                c = u'_';
        }
        return text;
    };
    // No file system takes more characters than this; what lies past it is cut anyway.
    QString head = clean(name.left(kMaxFileNameBytes));
    QString end = clean(tail);
    const auto stripLeading = [](QString &text) {
        while (!text.isEmpty() && (text.front() == u'.' || text.front().isSpace()))
            text.remove(0, 1);
    };
    stripLeading(head);
    if (head.isEmpty())
        stripLeading(end);
    if (!isFileNameTooLong(head + end))
        return head + end;
    // Cut at the last boundary between characters as the reader sees them that fits.
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, head);
    qsizetype fits = 0;
    for (qsizetype at = boundaries.toNextBoundary(); at > 0; at = boundaries.toNextBoundary()) {
        if (isFileNameTooLong(head.left(at) + u'…' + end))
            break;
        fits = at;
    }
    return head.left(fits) + u'…' + end;
}

} // namespace TableExport
