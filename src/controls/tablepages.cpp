/*
 * Paints a table with a heading, a row of column titles and a page number onto a paged device.
 * Each call measures the device afresh: layoutFor turns fonts and column shares into pixels,
 * pageStarts splits the rows by how many fit, and paint draws the pages the device's ranges ask
 * for. pageCount and paint share these two steps, so they agree as long as the device's page
 * settings stay the same between the calls.
 */
#include "tablepages.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPageRanges>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Tied to the device, so that the point size is resolved at its resolution and not the screen's.
QFont fontOn(QPaintDevice *device, qreal points, bool bold)
{
    QFont font(QGuiApplication::font(), device);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace

// Where everything goes on one device's pages, in its pixels, from the top left corner of the
// area between the margins.
struct TablePages::Layout
{
    struct Column
    {
        // Position in a row's cells; it differs from the position in columns once a column without
        // a share is left out.
        int index;
        double left;
        double width;
    };

    explicit Layout(QPagedPaintDevice *device)
        : body(fontOn(device, 9, false))
        , bold(fontOn(device, 9, true))
        , title(fontOn(device, 14, true))
        , foot(fontOn(device, 8, false))
        , bodyMetrics(body, device)
        , boldMetrics(bold, device)
    {
        const QRect paint = device->pageLayout().paintRectPixels(device->logicalDpiX());
        area = QRectF(QPointF(0, 0), QSizeF(paint.size()));
        // Every row has the height of a bold one, so header and plain rows can be counted alike.
        rowHeight = std::ceil(boldMetrics.height() * 1.35);
        padding = boldMetrics.height() * 0.25;
        headingHeight = std::ceil(QFontMetricsF(title, device).height() * 1.6);
        footHeight = std::ceil(QFontMetricsF(foot, device).height() * 2);
        const double rowsHeight = area.height() - headingHeight - rowHeight - footHeight;
        // One rowHeight has already gone to the column titles. With an area 1000 high, a heading
        // of 50, rows of 20 and a foot of 30, 900 remain and 45 rows fit. The minimum of 1 keeps
        // pageStarts moving forward on a page too small for any row.
        rowsPerPage = std::max(1, int(rowsHeight / rowHeight));
    }

    QRectF area;
    // The fonts must stay declared before the metrics: members are initialised in this order, and
    // the metrics are built from the fonts.
    QFont body;
    QFont bold;
    QFont title;
    QFont foot;
    QFontMetricsF bodyMetrics;
    QFontMetricsF boldMetrics;
    double rowHeight = 0;
    double padding = 0;
    double headingHeight = 0;
    double footHeight = 0;
    int rowsPerPage = 1;
    std::vector<Column> columns;
};

// The column titles are kept as a header row, which makes paintRow draw them in bold.
TablePages::TablePages(QList<TavrinListRow> rows, QStringList headings, QList<double> shares,
                       Heading heading)
    : m_rows(std::move(rows))
    , m_headings{true, std::move(headings)}
    , m_shares(std::move(shares))
    , m_heading(std::move(heading))
{}

// Divides the width in proportion to the positive shares; a column with a zero or negative share
// is not drawn. Shares 2, 0, 1 on a width of 900 give column 0 at 0, 600 wide, and column 2 at
// 600, 300 wide. The division is reached only for a positive share, so total is above zero there.
TablePages::Layout TablePages::layoutFor(QPagedPaintDevice *device) const
{
    Layout layout(device);
    double total = 0;
    for (const double share : m_shares)
        total += std::max(share, 0.0);
    double left = 0;
    for (int c = 0; c < int(m_shares.size()); ++c) {
        if (m_shares.at(c) <= 0)
            continue;
        const double width = layout.area.width() * m_shares.at(c) / total;
        layout.columns.push_back({c, left, width});
        left += width;
    }
    return layout;
}

// Returns the index of each page's first row. With 3 rows to a page and 5 rows of which row 2 is a
// header, the first page would end on that header, so it stops at 2 and the starts are 0 and 2. A
// header that is alone on its page stays, so each page takes at least one row. An empty table
// still gets one page.
std::vector<int> TablePages::pageStarts(int rowsPerPage) const
{
    const int rows = int(m_rows.size());
    std::vector<int> starts;
    int first = 0;
    do {
        starts.push_back(first);
        int end = std::min(first + rowsPerPage, rows);
        // A section's header row goes over to the page its rows begin on.
        if (end < rows && end - 1 > first && m_rows.at(end - 1).header)
            --end;
        first = end;
    } while (first < rows);
    return starts;
}

// Counts the pages of the whole table, whatever page ranges the device is set to.
int TablePages::pageCount(QPagedPaintDevice *device) const
{
    return int(pageStarts(layoutFor(device).rowsPerPage).size());
}

bool TablePages::paint(QPagedPaintDevice *device) const
{
    QPainter painter;
    if (!painter.begin(device))
        return false;
    const Layout layout = layoutFor(device);
    const std::vector<int> starts = pageStarts(layout.rowsPerPage);
    const int pages = int(starts.size());
    const QPageRanges ranges = device->pageRanges();
    bool first = true;
    for (int page = 0; page < pages; ++page) {
        // Ranges count pages from 1, and an empty set means all pages. A skipped page keeps its
        // number, so page 3 printed alone still says 3 of the full count.
        if (!ranges.isEmpty() && !ranges.contains(page + 1))
            continue;
        // Beginning the painter has already opened the first sheet; a new page before it would
        // leave a blank one.
        if (!first)
            device->newPage();
        first = false;
        const int end = page + 1 < pages ? starts[size_t(page + 1)] : int(m_rows.size());
        paintPage(painter, layout, page, pages, starts[size_t(page)], end);
    }
    return painter.end();
}

void TablePages::paintPage(QPainter &painter, const Layout &layout, int page, int pages, int first,
                           int end) const
{
    const QRectF &area = layout.area;
    painter.setPen(Qt::black);
    const QRectF heading(area.left(), area.top(), area.width(), layout.headingHeight);
    // The texts come from the service and may be of any length: the middle and right ones keep
    // a quarter of the width each, the title what is left of the middle, each elided with "…"
    // where it is longer, so that none runs into another.
    const double gap = 4 * layout.padding;
    const auto elided = [&](const QFont &font, const QString &text, double width) {
        return QFontMetricsF(font, painter.device())
            .elidedText(text, Qt::ElideRight, std::max(width, 0.0));
    };
    const QString middle = elided(layout.body, m_heading.middle, area.width() / 4);
    const QString right = elided(layout.body, m_heading.right, area.width() / 4);
    // Measured after eliding, so a short middle text leaves the title more room. With a width of
    // 1000, a middle of 200 and a gap of 40, the title gets 360 and ends 40 before the middle
    // begins at 400.
    const double middleWidth = layout.bodyMetrics.horizontalAdvance(middle);
    const QString title
        = elided(layout.title, m_heading.title, (area.width() - middleWidth) / 2 - gap);
    painter.setFont(layout.title);
    painter.drawText(heading, Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.setFont(layout.body);
    painter.drawText(heading, Qt::AlignHCenter | Qt::AlignVCenter, middle);
    painter.drawText(heading, Qt::AlignRight | Qt::AlignVCenter, right);

    double top = heading.bottom();
    // The column titles are repeated on every page, with a line below them.
    paintRow(painter, layout, m_headings, top);
    top += layout.rowHeight;
    painter.drawLine(QPointF(area.left(), top), QPointF(area.right(), top));
    for (int row = first; row < end; ++row) {
        paintRow(painter, layout, m_rows.at(row), top);
        top += layout.rowHeight;
    }

    const QRectF foot(area.left(), area.bottom() - layout.footHeight, area.width(),
                      layout.footHeight);
    painter.setFont(layout.foot);
    painter.drawText(foot, Qt::AlignHCenter | Qt::AlignBottom,
                     QStringLiteral("第 %1 页 / 共 %2 页").arg(page + 1).arg(pages));
}

void TablePages::paintRow(QPainter &painter, const Layout &layout, const TavrinListRow &row,
                          double top) const
{
    for (const Layout::Column &column : layout.columns) {
        // A row with fewer cells than there are columns yields an empty text here, not an
        // out-of-range access.
        const QString text = row.cells.value(column.index);
        if (text.isEmpty())
            continue;
        const bool bold = row.header || row.isBold(column.index);
        // The metrics must match the font chosen below, or the text would be elided for the wrong
        // width.
        const QFontMetricsF &metrics = bold ? layout.boldMetrics : layout.bodyMetrics;
        const QRectF cell(column.left + layout.padding, top, column.width - 2 * layout.padding,
                          layout.rowHeight);
        painter.setFont(bold ? layout.bold : layout.body);
        painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(text, Qt::ElideRight, cell.width()));
    }
}
