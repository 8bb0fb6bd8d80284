// The small controls every window builds on: the anchor layout and the segmented button, and the
// interface font they all draw with.
#include "controls/anchorlayout.h"
#include "controls/colorgroup.h"
#include "controls/segmentedbutton.h"
#include "paletterestorer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGlyphRun>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

class TestControls : public QObject
{
    Q_OBJECT

private slots:
    // Laid out for 1024 x 768, the window is then enlarged to 1200 x 900.
    void anchorsKeepTheirDistances_data()
    {
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<int>("anchors");
        QTest::addColumn<QRect>("enlarged");

        const int leftTop = Qt::LeftEdge | Qt::TopEdge;
        QTest::newRow("left, top") << QRect(20, 32, 193, 22) << leftTop << QRect(20, 32, 193, 22);
        QTest::newRow("left, top, bottom")
            << QRect(20, 149, 285, 599) << (leftTop | Qt::BottomEdge) << QRect(20, 149, 285, 731);
        QTest::newRow("left, top, right")
            << QRect(344, 32, 660, 35) << (leftTop | Qt::RightEdge) << QRect(344, 32, 836, 35);
        QTest::newRow("all four") << QRect(344, 149, 660, 599)
                                  << (leftTop | Qt::RightEdge | Qt::BottomEdge)
                                  << QRect(344, 149, 836, 731);
        QTest::newRow("bottom only")
            << QRect(10, 700, 50, 20) << int(Qt::BottomEdge) << QRect(10, 832, 50, 20);
        QTest::newRow("right, bottom")
            << QRect(900, 700, 100, 20) << int(Qt::RightEdge | Qt::BottomEdge)
            << QRect(1076, 832, 100, 20);
    }
    void anchorsKeepTheirDistances()
    {
        QFETCH(QRect, geometry);
        QFETCH(int, anchors);
        QFETCH(QRect, enlarged);

        QWidget window;
        auto *layout = new AnchorLayout(&window, QSize(1024, 768));
        auto *child = new QWidget;
        layout->addWidget(child, geometry, Qt::Edges(anchors));
        window.resize(1024, 768);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(child->geometry(), geometry);

        window.resize(1200, 900);
        QCOMPARE(child->geometry(), enlarged);
        window.resize(1024, 768);
        QCOMPARE(child->geometry(), geometry);
    }

    // A widget of fixed height whose style would draw it smaller (a line edit) still gets the
    // height it is placed with, not its size hint.
    void fixedHeightWidgetsKeepTheirPlace()
    {
        QWidget window;
        auto *layout = new AnchorLayout(&window, QSize(400, 300));
        auto *field = new QLineEdit;
        QCOMPARE(field->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        const QRect placed(20, 32, 193, field->sizeHint().height() + 10);
        layout->addWidget(field, placed, Qt::LeftEdge | Qt::TopEdge);
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(field->geometry(), placed);
    }

    void segmentsSelectOneAtATime()
    {
        SegmentedButton button;
        button.addSegment(u"按站搜索"_s, 142);
        button.addSegment(u"按线搜索"_s, 142);
        button.resize(285, 24);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QSignalSpy pressed(&button, &SegmentedButton::segmentPressed);

        button.setSelectedSegment(0);
        QCOMPARE(button.selectedSegment(), 0);
        QVERIFY(pressed.isEmpty());
        QCOMPARE(button.segment(1)->width(), 142);

        for (int press = 0; press < 2; ++press) {
            QTest::mouseClick(button.segment(1), Qt::LeftButton);
            QCOMPARE(button.selectedSegment(), 1);
            QVERIFY(!button.segment(0)->isChecked());
        }
        QCOMPARE(pressed.size(), 2);
        QCOMPARE(pressed.last().first().toInt(), 1);

        button.setSelectedSegment(-1);
        QCOMPARE(button.selectedSegment(), -1);
    }

    // Every character of the service's texts is drawn from a real font: a missing Chinese font (or
    // font fallback) shows glyph 0, an empty box, in its place.
    void interfaceFontDrawsEveryScript_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("Chinese") << u"鞍山西 沈大线 哈尔滨局 车站详情 营业站 线路所"_s;
        QTest::newRow("Latin and digits") << u"Quorvel Tavrin 1.1.0.6 -AST/ASH/53759"_s;
        QTest::newRow("full-width punctuation") << u"登录成功！用户名：（自选站）「限」"_s;
    }
    void interfaceFontDrawsEveryScript()
    {
        QFETCH(QString, text);
        QTextLayout layout(text, QApplication::font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();

        qsizetype glyphs = 0;
        const QList<QGlyphRun> runs = layout.glyphRuns();
        for (const QGlyphRun &run : runs) {
            const QList<quint32> indexes = run.glyphIndexes();
            QVERIFY2(!indexes.contains(0u),
                     qPrintable(u"no glyph in "_s + run.rawFont().familyName()));
            glyphs += indexes.size();
        }
        QVERIFY(glyphs >= text.size() - text.count(u' '));
    }

    // The link and label colours, and which value color() gives in each appearance.
    void colourGroups_data()
    {
        QTest::addColumn<bool>("link");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("link, light") << true << false << QColor(0, 165, 253);
        QTest::newRow("link, dark") << true << true << QColor(91, 190, 255);
        QTest::newRow("label, light") << false << false << QColor(44, 44, 46);
        QTest::newRow("label, dark") << false << true << QColor(229, 229, 234);
    }
    void colourGroups()
    {
        QFETCH(bool, link);
        QFETCH(bool, dark);
        QFETCH(QColor, colour);
        const PaletteRestorer restorer;
        if (dark)
            PaletteRestorer::setDark();
        QCOMPARE(isDarkAppearance(), dark);
        const ColorGroup &group = link ? LinkColorGroup() : LabelColorGroup();
        QCOMPARE(group.color(), colour);
        QCOMPARE(dark ? group.dark() : group.light(), colour);
    }

    // One tab stop, the selected segment; the arrow keys press the segment beside it. A click
    // leaves the focus where it was.
    void segmentedButtonTakesTabAndArrows()
    {
        QWidget window;
        auto *before = new QLineEdit(&window);
        auto *button = new SegmentedButton(&window);
        for (const QString &caption : {u"a"_s, u"b"_s, u"c"_s})
            button->addSegment(caption, 40);
        auto *after = new QLineEdit(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(button);
        layout->addWidget(after);
        button->setSelectedSegment(1);
        QSignalSpy pressed(button, &SegmentedButton::segmentPressed);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        before->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(button->segment(2), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), before);
        QCOMPARE(button->selectedSegment(), 2);
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button->segment(2));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
        QTest::keyClick(after, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), button->segment(2));

        const QList<QPair<Qt::Key, int>> keys{
            {Qt::Key_Left, 1}, {Qt::Key_Up, 0}, {Qt::Key_Left, 0}, {Qt::Key_Right, 1}};
        for (const auto &[key, selected] : keys) {
            QTest::keyClick(QApplication::focusWidget(), key);
            QCOMPARE(button->selectedSegment(), selected);
            QCOMPARE(QApplication::focusWidget(), button->segment(selected));
        }
        QList<int> indexes;
        for (const QList<QVariant> &signal : std::as_const(pressed))
            indexes << signal.first().toInt();
        QCOMPARE(indexes, (QList<int>{2, 1, 0, 1}));
    }
};

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
