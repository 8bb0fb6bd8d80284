#pragma once

#include "tavrinlistrow.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class QPagedPaintDevice;
class QPainter;

// A list's rows set on pages for paper. Every page begins with a heading line (a title on the
// left, two short texts in the middle and on the right, each shortened with "…" where it would
// run into the next) and the column headings, and ends with
// "第 N 页 / 共 M 页". Columns share the width between the margins in proportion to their
// shares; a column whose share is 0 is left out, and a cell too long for its column is shortened
// with "…". Section header rows and the cells the list draws bold are bold.
//
// Rows are all one height, so where the pages break follows from the row count alone: no text is
// measured before the first page is painted. Pages break between rows, never right after a
// section header row.
class TablePages
{
public:
    struct Heading
    {
        QString title;
        QString middle;
        QString right;
    };

    TablePages(QList<TavrinListRow> rows, QStringList headings, QList<double> shares,
               Heading heading);

    // Pages on the device's page layout as it is set now.
    int pageCount(QPagedPaintDevice *device) const;
    // Paints the pages the device's page ranges name (every page when they name none); false
    // when painting on the device could not begin.
    bool paint(QPagedPaintDevice *device) const;

private:
    struct Layout;

    Layout layoutFor(QPagedPaintDevice *device) const;
    std::vector<int> pageStarts(int rowsPerPage) const;
    void paintPage(QPainter &painter, const Layout &layout, int page, int pages, int first,
                   int end) const;
    // A section header row is bold, and so are the cells the list draws bold.
    void paintRow(QPainter &painter, const Layout &layout, const TavrinListRow &row,
                  double top) const;

    QList<TavrinListRow> m_rows;
    TavrinListRow m_headings; // drawn as a header row
    QList<double> m_shares;
    Heading m_heading;
};
