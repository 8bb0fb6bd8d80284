// The sectioned list: how it fills from a data source, how its rows map to sections as shown,
// and what the owning window sees of painting, clicks and keys.
#include "controls/listdatasource.h"
#include "controls/tavrinlist.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Sections of rows whose cells name where they came from: title "S1", row cells "1.0", "c1".
class FakeSource : public ListDataSource
{
public:
    // Sizes {2, 0, 3} give the titles S0, S1 and S2 and the first cells "0.0", "0.1", "2.0", "2.1"
    // and "2.2". An empty list gives a source without sections.
    explicit FakeSource(const QList<int> &sizes)
    {
        for (int s = 0; s < sizes.size(); ++s) {
            titles.append({u"S"_s + QString::number(s), u"t1"_s});
            QList<QStringList> section;
            for (int r = 0; r < sizes[s]; ++r)
                section.append({QString::number(s) + u'.' + QString::number(r), u"c1"_s});
            // Appended even when the section is empty, so that titles and rows keep the same
            // length and SectionCount() counts empty sections too.
            rows.append(section);
        }
    }

    qint64 SectionCount() const override { return rows.size(); }
    // value() yields an empty list for an index out of range, so a section of -1 or one past the
    // end has 0 rows instead of asserting.
    qint64 RowCount(qint64 section) const override { return rows.value(section).size(); }
    QStringList SectionTitle(qint64 section) const override { return titles.value(section); }
    QStringList RowData(qint64 section, qint64 row) const override
    {
        return rows.value(section).value(row);
    }
    // Only records the row, so that a test can compare which rows were passed in and in what
    // order.
    void Beautify(TavrinList *, qint64 row) override { beautified.append(row); }

    // Public so that a test can change cells behind the list's back, through the shared pointer it
    // keeps, and then ask the list to read them again.
    QList<QStringList> titles;
    QList<QList<QStringList>> rows;
    QList<qint64> beautified;
};

// The row-to-section mapping exactly as it reads in words: a running total of the section
// sizes, and for the row in its section a count of the rows before it that map to the section.
qint64 sectionByCounting(const ListDataSource &source, qint64 row)
{
    // A single section is shown without a header row, so any row, even a negative one or one past
    // the end, belongs to section 0.
    if (source.SectionCount() == 1)
        return 0;
    qint64 total = 0;
    for (qint64 s = 0; s < source.SectionCount(); ++s) {
        // The extra 1 is the section's header row. Sizes {2, 0, 3} give the running totals 3, 4
        // and 8, so row 3 is in section 1 and row 4 in section 2. A negative row is below the
        // first total and lands in section 0.
        total += source.RowCount(s) + 1;
        if (row < total)
            return s;
    }
    // Rows past the end count towards the last section. Without sections this gives -1.
    return source.SectionCount() - 1;
}

qint64 rowInSectionByCounting(const ListDataSource &source, qint64 section, qint64 row)
{
    // With no header row to subtract, the row is its own position, whichever section is asked for.
    if (source.SectionCount() == 1)
        return row;
    qint64 count = 0;
    for (qint64 i = 0; i <= row; ++i)
        count += sectionByCounting(source, i) == section ? 1 : 0;
    // The count includes both the row itself and the header, hence 2: a header gives -1 and the
    // first row under it 0. With sizes {2, 0, 3}, row 5 in section 2 counts rows 4 and 5 and gives
    // 0. A section that no row up to this one maps to gives -2, as does a negative row.
    return count - 2;
}

// A list under the model tester for the whole of a test.
struct Fixture
{
    explicit Fixture(int columns = 2)
    {
        list.setColumnCount(columns);
        // A fixed height keeps a long list scrollable: at 20 pixels a row, about 20 rows fit.
        list.resize(300, 400);
    }

    TavrinList list;
    // Declared after the list, because members are built in order and destroyed in reverse: the
    // tester needs the list's model to exist first and is gone before the list is. A model
    // inconsistency is reported as a failure of the running test.
    QAbstractItemModelTester tester{list.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest};
};

QString expectedText(qint64 section, qint64 rowInSection)
{
    // A negative position stands for the header row, which shows the section's title.
    if (rowInSection < 0)
        return u"S"_s + QString::number(section);
    return QString::number(section) + u'.' + QString::number(rowInSection);
}

// Checks every shown row against the expected mapping; the mapping lists have one entry more
// than there are rows, for a row just past the end.
void checkRows(const TavrinList &list, const QList<int> &tags, const QList<qint64> &sections,
               const QList<qint64> &inSection)
{
    // Also guards the indexing below, since a mismatch returns from here. It returns only from
    // this helper: the calling test is marked as failed but runs on.
    QCOMPARE(list.rowCount(), tags.size());
    for (int row = 0; row <= tags.size(); ++row) {
        const QByteArray where = "row " + QByteArray::number(row);
        QVERIFY2(list.getSectionByRow(row) == sections[row], where.constData());
        QVERIFY2(list.getRowInSection(sections[row], row) == inSection[row], where.constData());
        // The row past the end has a mapping but no cell, tag or depth to check.
        if (row == tags.size())
            break;
        const QVariant tag = list.rowTag(row);
        // Emptiness is checked apart from the number, because an empty tag converts to 0 and would
        // pass for the tag of section 0.
        QVERIFY2(tag.toString().isEmpty() == (tags[row] < 0), where.constData());
        if (tags[row] >= 0)
            QVERIFY2(tag.toLongLong() == tags[row], where.constData());
        // The condition covers both tests before the "?": header rows and the rows of a flat list
        // are at depth 0, and only rows under a header are at depth 1.
        QVERIFY2(list.rowDepth(row) == (tags[row] >= 0 || list.ds()->SectionCount() <= 1 ? 0 : 1),
                 where.constData());
        QVERIFY2(list.cellText(row, 0) == expectedText(sections[row], inSection[row]),
                 where.constData());
    }
}

int headerRowOf(const TavrinList &list, int section)
{
    // Searches the rows as shown now, because a header moves when a section above it collapses:
    // with sizes {2, 0, 3}, the header of section 2 goes from row 4 to row 2 once section 0 is
    // closed.
    for (int row = 0; row < list.rowCount(); ++row) {
        // An invalid tag would convert to 0 and be taken for section 0, so validity is checked
        // first.
        if (list.rowTag(row).isValid() && list.rowTag(row).toLongLong() == section)
            return row;
    }
    return -1;
}

void pressOnRow(TavrinList &list, int row, Qt::Key key)
{
    // The key acts on the row the list stands on, so the row is selected before the key is sent.
    // Keys go to the list itself, while the mouse events in these tests go to its viewport.
    list.selectRow(row);
    QTest::keyClick(&list, key);
}

QPoint cellCenter(const TavrinList &list, int row, int column)
{
    // visualRect() is in viewport coordinates, so the point fits only events sent to the viewport.
    return list.visualRect(list.indexOfRow(row, column)).center();
}

} // namespace

// Qt Test runs each private slot as a test, once per row of the slot with the same name and the
// suffix _data if there is one. Every test builds its own Fixture, so no list state carries over
// from one to the next. Tests that send mouse events show the list first and wait until it is
// exposed, so that its rows are laid out where the clicks land.
class TestTavrinList : public QObject
{
    Q_OBJECT

private slots:
    void fill_data()
    {
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<QList<int>>("tags"); // -1: no tag
        QTest::addColumn<QList<qint64>>("sections");
        QTest::addColumn<QList<qint64>>("inSection");

        // No header row, so the position equals the row; the row past the end, 3, stays in section
        // 0 at position 3.
        QTest::newRow("one section is flat")
            << QList<int>{3} << QList<int>{-1, -1, -1} << QList<qint64>{0, 0, 0, 0}
            << QList<qint64>{0, 1, 2, 3};
        // The single entry is for row 0, which is already past the end: it maps to section -1, and
        // one counted row less 2 gives -1.
        QTest::newRow("no section")
            << QList<int>{} << QList<int>{} << QList<qint64>{-1} << QList<qint64>{-1};
        // Headers are at rows 0, 3 and 4. Row 8 is past the end and counts on in section 2: rows 4
        // to 8 are five, less 2 is 3.
        QTest::newRow("sections of 2, 0 and 3")
            << QList<int>{2, 0, 3} << QList<int>{0, -1, -1, 1, 2, -1, -1, -1}
            << QList<qint64>{0, 0, 0, 1, 2, 2, 2, 2, 2}
            << QList<qint64>{-1, 0, 1, -1, -1, 0, 1, 2, 3};
        // Both rows are headers. Row 2, past the end, is the second row counted for section 1, so
        // its position is 0 although that section has no rows.
        QTest::newRow("empty sections") << QList<int>{0, 0} << QList<int>{0, 1}
                                        << QList<qint64>{0, 1, 1} << QList<qint64>{-1, -1, 0};
    }
    void fill()
    {
        QFETCH(QList<int>, sizes);
        QFETCH(QList<int>, tags);
        QFETCH(QList<qint64>, sections);
        QFETCH(QList<qint64>, inSection);

        Fixture f;
        const auto source = std::make_shared<FakeSource>(sizes);
        f.list.setDataSource(source);
        // Compares the pointers: the list hands back the very source it was given.
        QCOMPARE(f.list.DataSource(), source);
        checkRows(f.list, tags, sections, inSection);
        // The data source's own mapping, which assumes every section expanded, agrees.
        for (int row = 0; row < sections.size(); ++row) {
            QCOMPARE(source->getSectionByRow(row), sections[row]);
            QCOMPARE(source->getRowInSection(sections[row], row), inSection[row]);
        }
    }

    // The mapping walks the sections once instead of counting row by row; it must still give
    // what the counting gives, also for rows and sections a caller gets wrong.
    void mappingMatchesCounting_data()
    {
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("none") << QList<int>{};
        QTest::newRow("one") << QList<int>{4};
        QTest::newRow("2, 0, 3") << QList<int>{2, 0, 3};
        QTest::newRow("all empty") << QList<int>{0, 0, 0};
        // Running totals 2, 8, 9 and 12 put the headers at rows 0, 2, 8 and 9, with an empty
        // section between two filled ones.
        QTest::newRow("uneven") << QList<int>{1, 5, 0, 2};
    }
    void mappingMatchesCounting()
    {
        QFETCH(QList<int>, sizes);
        Fixture f;
        const auto source = std::make_shared<FakeSource>(sizes);
        f.list.setDataSource(source);
        const qint64 rows = f.list.rowCount();
        // Starts below 0 and ends past the last row, to cover rows that do not exist.
        for (qint64 row = -2; row <= rows + 2; ++row) {
            const qint64 section = sectionByCounting(*source, row);
            QCOMPARE(source->getSectionByRow(row), section);
            QCOMPARE(f.list.getSectionByRow(row), section);
            // Runs from -1 to one past the last section, and pairs every section with every row,
            // so most pairs ask for a row's position in a section it is not in.
            for (qint64 s = -1; s <= sizes.size(); ++s) {
                const qint64 expected = rowInSectionByCounting(*source, s, row);
                QCOMPARE(source->getRowInSection(s, row), expected);
                QCOMPARE(f.list.getRowInSection(s, row), expected);
            }
        }
    }

    void cellsFillExistingColumnsOnly_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("more than columns")
            << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s} << QStringList{u"a"_s, u"b"_s, u"c"_s};
        QTest::newRow("fewer than columns")
            << QStringList{u"a"_s} << QStringList{u"a"_s, QString(), QString()};
        QTest::newRow("none") << QStringList{} << QStringList{QString(), QString(), QString()};
    }
    void cellsFillExistingColumnsOnly()
    {
        QFETCH(QStringList, cells);
        QFETCH(QStringList, shown);

        // Two sections bring in a header row, so the same cells are tried as a title and as a row
        // under it. The flat source below covers the third case, a row without a header.
        const auto sectioned = std::make_shared<FakeSource>(QList<int>{1, 1});
        sectioned->titles[0] = cells;
        sectioned->rows[0][0] = cells;
        const auto flat = std::make_shared<FakeSource>(QList<int>{1});
        flat->rows[0][0] = cells;

        Fixture f(3);
        f.list.setDataSource(sectioned);
        QCOMPARE(f.list.columnCount(), 3);
        for (int column = 0; column < 3; ++column) {
            QCOMPARE(f.list.cellText(0, column), shown[column]); // header row
            QCOMPARE(f.list.cellText(1, column), shown[column]); // its row
        }
        // The same list goes from sectioned to flat here, so row 0 now has to show a data row
        // where it showed a title.
        f.list.setDataSource(flat);
        for (int column = 0; column < 3; ++column)
            QCOMPARE(f.list.cellText(0, column), shown[column]);
    }

    // Collapsing takes a section's rows out of the list; the mapping follows what is shown.
    void mappingFollowsCollapsedSections_data()
    {
        QTest::addColumn<QList<int>>("collapse");
        QTest::addColumn<QList<int>>("tags");
        QTest::addColumn<QList<qint64>>("sections");
        QTest::addColumn<QList<qint64>>("inSection");

        // With the two rows of section 0 gone, the three headers are at rows 0 to 2 and the rows
        // of section 2 at 3 to 5. Row 6, past the end, still counts on to position 3.
        QTest::newRow("first") << QList<int>{0} << QList<int>{0, 1, 2, -1, -1, -1}
                               << QList<qint64>{0, 1, 2, 2, 2, 2, 2}
                               << QList<qint64>{-1, -1, -1, 0, 1, 2, 3};
        // Only the header of section 2 is left, so row 5, past the end, gets position 0 and not 3:
        // hidden rows are not counted.
        QTest::newRow("last") << QList<int>{2} << QList<int>{0, -1, -1, 1, 2}
                              << QList<qint64>{0, 0, 0, 1, 2, 2}
                              << QList<qint64>{-1, 0, 1, -1, -1, 0};
        QTest::newRow("first and last")
            << QList<int>{0, 2} << QList<int>{0, 1, 2} << QList<qint64>{0, 1, 2, 2}
            << QList<qint64>{-1, -1, -1, 0};
    }
    void mappingFollowsCollapsedSections()
    {
        QFETCH(QList<int>, collapse);
        QFETCH(QList<int>, tags);
        QFETCH(QList<qint64>, sections);
        QFETCH(QList<qint64>, inSection);

        Fixture f;
        f.list.setDisclosureEnabled(true);
        f.list.setDataSource(std::make_shared<FakeSource>(QList<int>{2, 0, 3}));
        for (int section : collapse)
            pressOnRow(f.list, headerRowOf(f.list, section), Qt::Key_Left);
        checkRows(f.list, tags, sections, inSection);

        // Expanding again brings back the fully expanded list.
        for (int section : collapse)
            pressOnRow(f.list, headerRowOf(f.list, section), Qt::Key_Right);
        checkRows(f.list, {0, -1, -1, 1, 2, -1, -1, -1}, {0, 0, 0, 1, 2, 2, 2, 2, 2},
                  {-1, 0, 1, -1, -1, 0, 1, 2, 3});
    }

    // A window that consumes clicks on header rows must still leave the arrows to the user.
    void disclosureArrowWorksWhileClicksAreConsumed()
    {
        Fixture f;
        f.list.setDisclosureEnabled(true);
        f.list.setDataSource(std::make_shared<FakeSource>(QList<int>{2, 3}));
        f.list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.list));
        QList<QPoint> hooked;
        f.list.setCellClickHook([&](int row, int column) {
            // The point holds a row and a column, not pixels.
            hooked.append({row, column});
            return true;
        });

        // The rectangle of a cell in the first column begins after the indentation, and the arrow
        // is drawn in the strip to its left. Half an indentation left of the edge hits the middle
        // of the arrow.
        const QRect header = f.list.visualRect(f.list.indexOfRow(0));
        QTest::mouseClick(f.list.viewport(), Qt::LeftButton, {},
                          QPoint(header.left() - f.list.indentation() / 2, header.center().y()));
        // Two headers and five rows make 7; closing section 0 takes out its two rows. The hook
        // must not have been called, as this click was on the arrow and not on a cell.
        QCOMPARE(f.list.rowCount(), 5);
        QVERIFY(hooked.isEmpty());

        // A click on the header cell itself does reach the hook. As the hook consumes it, the
        // section stays closed and nothing gets selected.
        QTest::mouseClick(f.list.viewport(), Qt::LeftButton, {}, cellCenter(f.list, 0, 0));
        QCOMPARE(hooked, QList<QPoint>{QPoint(0, 0)});
        QCOMPARE(f.list.rowCount(), 5);
        QCOMPARE(f.list.selectedRow(), -1);
    }

    void sectionsStayExpandedWithoutDisclosure()
    {
        Fixture f;
        f.list.setDataSource(std::make_shared<FakeSource>(QList<int>{2, 0, 3}));
        f.list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.list));
        QVERIFY(!f.list.rootIsDecorated());
        // Left and minus are the keys with which a tree view closes a branch, and a double click
        // toggles one by default. None of them may hide rows here, since there would be no arrow
        // to bring them back.
        for (Qt::Key key : {Qt::Key_Left, Qt::Key_Minus})
            pressOnRow(f.list, 0, key);
        QTest::mouseDClick(f.list.viewport(), Qt::LeftButton, {}, cellCenter(f.list, 0, 0));
        // Three headers and five rows; row 7 is the last row of section 2, at position 2.
        QCOMPARE(f.list.rowCount(), 8);
        QCOMPARE(f.list.getRowInSection(2, 7), 2);
    }

    void rewritingTheSameSourceRebuilds()
    {
        Fixture f;
        const auto source = std::make_shared<FakeSource>(QList<int>{2, 1});
        f.list.setDataSource(source);
        // Selected only so that the end of the test can show that setting the source drops the
        // selection.
        f.list.selectRow(1);
        QCOMPARE(f.list.cellText(1, 0), u"0.0"_s); // read once before the values change

        source->titles[0][0] = u"renamed"_s;
        source->rows[0][0][0] = u"changed"_s;
        source->rows[1].append({u"added"_s});
        // The pointer is the one already set, so the list must not treat the call as a change of
        // nothing: it has to read all titles, rows and sizes again.
        f.list.setDataSource(source);

        // The order is now header, two rows, header, two rows, so the added row is row 5 and has
        // position 1 in section 1.
        QCOMPARE(f.list.rowCount(), 6);
        QCOMPARE(f.list.cellText(0, 0), u"renamed"_s);
        QCOMPARE(f.list.cellText(1, 0), u"changed"_s);
        QCOMPARE(f.list.cellText(5, 0), u"added"_s);
        QCOMPARE(f.list.getRowInSection(1, 5), 1);
        QCOMPARE(f.list.selectedRow(), -1);
    }

    void refreshingAColumnKeepsSelectionAndScrolling()
    {
        Fixture f;
        const auto source = std::make_shared<FakeSource>(QList<int>{40, 40});
        f.list.setDataSource(source);
        f.list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.list));
        // Row 60 is far below the visible part of the 82 rows, so selecting it scrolls the list.
        f.list.selectRow(60);
        const int scrolled = f.list.verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        // Reads the old text first, so that a value kept from this read would show up as stale
        // after the refresh.
        QCOMPARE(f.list.cellText(60, 1), u"c1"_s);

        // Section 0 takes rows 0 to 40 and the header of section 1 is row 41, so row 60 is at
        // position 60 - 42 = 18.
        source->rows[1][18][1] = u"remeasured"_s;
        // Paint what the scroll left pending now: some platforms deliver updates on a timer,
        // and a late one would merge with the refresh's own.
        f.list.viewport()->repaint();
        QMap<int, QString> painted; // row -> text, of the cells painted from now on
        QSet<int> paintedColumns;
        f.list.setCellPaintHook([&](TavrinList::CellStyle &style) {
            paintedColumns.insert(style.column);
            if (style.column == 1)
                painted.insert(style.row, style.text);
        });
        f.list.refreshColumn(1);

        QCOMPARE(f.list.cellText(60, 1), u"remeasured"_s);
        QCOMPARE(f.list.selectedRow(), 60);
        QCOMPARE(f.list.verticalScrollBar()->value(), scrolled);
        // On screen, the column is repainted on every row shown, and nothing else is.
        QVERIFY(QTest::qWaitFor([&] { return painted.contains(60); }));
        QCOMPARE(painted.value(60), u"remeasured"_s);
        // The rows at the top and bottom edges of the viewport bound what is on screen; each row
        // between them must have been painted again.
        const int top = f.list.rowOfIndex(f.list.indexAt(QPoint(1, 1)));
        const int bottom
            = f.list.rowOfIndex(f.list.indexAt(QPoint(1, f.list.viewport()->height() - 2)));
        for (int row = top; row <= bottom; ++row)
            QVERIFY2(painted.contains(row), qPrintable(QString::number(row)));
        QCOMPARE(paintedColumns, QSet<int>{1});
    }

    void beautifyRunsForFlatRowsOnly_data()
    {
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<QList<qint64>>("beautified");
        // Each row once, from the top down; the comparison is sensitive to order and repeats.
        QTest::newRow("one section") << QList<int>{3} << QList<qint64>{0, 1, 2};
        QTest::newRow("no section") << QList<int>{} << QList<qint64>{};
        QTest::newRow("sectioned") << QList<int>{2, 1} << QList<qint64>{};
    }
    void beautifyRunsForFlatRowsOnly()
    {
        QFETCH(QList<int>, sizes);
        QFETCH(QList<qint64>, beautified);
        Fixture f;
        const auto source = std::make_shared<FakeSource>(sizes);
        f.list.setDataSource(source);
        QCOMPARE(source->beautified, beautified);
    }

    void columnWidthsShareTheWidthAndRowsAreTwentyHigh()
    {
        Fixture f(10);
        // The shares add up to 100%, so the columns together should fill the viewport exactly.
        f.list.setColumnWidths(u"11%, 16%, 10%, 10%, 13%, 5%, 10%, 10%, 10%, 5%"_s);
        f.list.setDataSource(std::make_shared<FakeSource>(QList<int>{2, 3}));
        f.list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.list));
        // Two widths, so that the columns must also follow a resize and not just the first layout.
        for (int width : {660, 1000}) {
            f.list.resize(width, 599);
            const int available = f.list.viewport()->width();
            int total = 0;
            for (int column = 0; column < 10; ++column)
                total += f.list.header()->sectionSize(column);
            QCOMPARE(total, available);
            // Edges are rounded, not widths, so that rounding errors cannot add up. Column 1 runs
            // from 11% to 27%: with 660 pixels available that is 178 - 73 = 105, while rounding
            // 16% by itself would give 106.
            QCOMPARE(f.list.header()->sectionSize(1),
                     qRound(available * 0.27) - qRound(available * 0.11));
        }
        // Row 0 is a header and row 1 a data row; both kinds have the same height.
        QCOMPARE(f.list.visualRect(f.list.indexOfRow(0)).height(), 20);
        QCOMPARE(f.list.visualRect(f.list.indexOfRow(1)).height(), 20);
    }

    void paintHookSeesEachCellAndRestylesIt()
    {
        Fixture f;
        f.list.setDataSource(std::make_shared<FakeSource>(QList<int>{1, 1}));
        struct Seen
        {
            bool header;
            qint64 section;
            qint64 rowInSection;
        };
        // Keyed by row and column, so a cell painted more than once still counts once.
        QHash<QPoint, Seen> seen;
        f.list.setCellPaintHook([&](TavrinList::CellStyle &style) {
            seen.insert({style.row, style.column},
                        {style.header, style.section, style.rowInSection});
            if (style.row == 3 && style.column == 1)
                style.backgroundColor = Qt::red;
        });
        // Grabbing renders the viewport into a pixmap, which runs the hook without the list being
        // shown.
        const QImage image = f.list.viewport()->grab().toImage();

        // Four rows, with headers at 0 and 2, times two columns.
        QCOMPARE(seen.size(), 8);
        for (int column : {0, 1}) {
            QVERIFY(seen.value(QPoint(0, column)).header);
            QCOMPARE(seen.value(QPoint(2, column)).section, qint64(1));
            QCOMPARE(seen.value(QPoint(3, column)).rowInSection, qint64(0));
            QVERIFY(!seen.value(QPoint(3, column)).header);
        }
        // Sampled near the corner of the cell, where text is less likely to cover the background
        // than at the center.
        const QPoint restyled
            = f.list.visualRect(f.list.indexOfRow(3, 1)).bottomRight() - QPoint(2, 2);
        const QPoint plain
            = f.list.visualRect(f.list.indexOfRow(1, 1)).bottomRight() - QPoint(2, 2);
        QCOMPARE(image.pixelColor(restyled), QColor(Qt::red));
        QVERIFY(image.pixelColor(plain) != QColor(Qt::red));
    }

    void clicksReachTheWindow_data()
    {
        QTest::addColumn<bool>("consume");
        QTest::newRow("passed on") << false;
        QTest::newRow("consumed") << true;
    }
    void clicksReachTheWindow()
    {
        QFETCH(bool, consume);
        Fixture f;
        f.list.setDataSource(std::make_shared<FakeSource>(QList<int>{2, 1}));
        f.list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.list));
        // No cell has this position, so a hook that was not called cannot pass for one that was.
        QPoint hooked(-1, -1);
        f.list.setCellClickHook([&](int row, int column) {
            hooked = QPoint(row, column);
            return consume;
        });
        QSignalSpy clicked(&f.list, &TavrinList::cellClicked);
        QSignalSpy doubleClicked(&f.list, &TavrinList::cellDoubleClicked);

        QTest::mouseClick(f.list.viewport(), Qt::LeftButton, {}, cellCenter(f.list, 4, 1));
        QCOMPARE(hooked, QPoint(4, 1));
        // The signal is emitted whether or not the hook consumes the click; what consuming
        // prevents is the selection of row 4.
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.first(), QVariantList({4, 1}));
        QCOMPARE(f.list.selectedRow(), consume ? -1 : 4);

        // A double click is reported in both cases as well.
        QTest::mouseDClick(f.list.viewport(), Qt::LeftButton, {}, cellCenter(f.list, 2, 0));
        QCOMPARE(doubleClicked.size(), 1);
        QCOMPARE(doubleClicked.first(), QVariantList({2, 0}));
    }

    void keysReachTheWindowFirst_data()
    {
        QTest::addColumn<bool>("consume");
        QTest::addColumn<int>("selected");
        // The key is pressed on row 1: passed on, Down moves the selection to row 2; consumed, it
        // stays on row 1.
        QTest::newRow("passed on") << false << 2;
        QTest::newRow("consumed") << true << 1;
    }
    void keysReachTheWindowFirst()
    {
        QFETCH(bool, consume);
        QFETCH(int, selected);
        Fixture f;
        f.list.setDataSource(std::make_shared<FakeSource>(QList<int>{2, 1}));
        f.list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.list));
        QList<int> keys;
        f.list.setKeyHook([&](QKeyEvent *event) {
            keys.append(event->key());
            return consume;
        });
        pressOnRow(f.list, 1, Qt::Key_Down);
        // The hook gets the key exactly once in both cases, and its result decides whether the
        // list acts on it.
        QCOMPARE(keys, QList<int>{Qt::Key_Down});
        QCOMPARE(f.list.selectedRow(), selected);
    }
};

// Provides the main function with the QApplication that widgets need. The moc output is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestTavrinList)
#include "tst_tavrinlist.moc"
