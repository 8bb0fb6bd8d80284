// The message box's button rules and installation identifiers.
#include "foundation/extensions.h"
#include "messagerecorder.h"
#include "testmain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <functional>

class TestExtensions : public QObject
{
    Q_OBJECT

private slots:
    void buttonRules_data()
    {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("action_cancel_alternate");
        const QString e;
        QTest::newRow("one OK") << QStringList{QStringLiteral("OK"), e, e}
                                << QStringList{QStringLiteral("OK"), e, e};
        QTest::newRow("two") << QStringList{QStringLiteral("A"), QStringLiteral("B")}
                             << QStringList{QStringLiteral("A"), QStringLiteral("B"), e};
        QTest::newRow("three") << QStringList{QStringLiteral("A"), QStringLiteral("B"),
                                              QStringLiteral("C")}
                               << QStringList{QStringLiteral("A"), QStringLiteral("B"),
                                              QStringLiteral("C")};
        QTest::newRow("four: third unused")
            << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                           QStringLiteral("D")}
            << QStringList{QStringLiteral("A"), QStringLiteral("B"), e};
        QTest::newRow("three, second empty")
            << QStringList{QStringLiteral("A"), e, QStringLiteral("C")}
            << QStringList{QStringLiteral("A"), e, QStringLiteral("C")};
        QTest::newRow("first empty hides action")
            << QStringList{e, QStringLiteral("B")} << QStringList{e, QStringLiteral("B"), e};
        QTest::newRow("no captions") << QStringList{} << QStringList{e, e, e};
    }
    void buttonRules()
    {
        QFETCH(QStringList, captions);
        QFETCH(QStringList, action_cancel_alternate);
        MessageRecorder boxes;
        Extensions::MsgBox(QStringLiteral("提示"), QStringLiteral("text"), captions);
        QCOMPARE(boxes.boxes.size(), 1);
        const MessageBoxContent &c = boxes.boxes.first();
        QCOMPARE(c.message, QStringLiteral("提示"));
        QCOMPARE(c.explanation, QStringLiteral("text"));
        QCOMPARE((QStringList{c.actionButton, c.cancelButton, c.alternateButton}),
                 action_cancel_alternate);
    }

    void oneButtonFormShowsExactlyOk()
    {
        MessageRecorder boxes;
        Extensions::MsgBox(QStringLiteral("错误"), QStringLiteral("x"), QStringLiteral("OK"));
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().shownButtons(), QStringList{QStringLiteral("OK")});
        QCOMPARE(boxes.boxes.first().kind, MessageBoxContent::Kind::Dialog);
    }

    // A box shows as much text as a person reads: a megabyte of it from the service would only
    // freeze the box. A character is never cut in half.
    void longTextsAreCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString ellipsis(QChar(0x2026));
        QTest::newRow("at the limit") << QString(4000, u'a') << QString(4000, u'a');
        QTest::newRow("one over") << QString(4001, u'a') << QString(4000, u'a') + ellipsis;
        QTest::newRow("a megabyte")
            << QString(1 << 20, QChar(0x5B57)) << QString(4000, QChar(0x5B57)) + ellipsis;
        QTest::newRow("surrogate pair across the limit")
            << QString(3999, u'a') + QString::fromUcs4(U"\U0001F682") + u'b'
            << QString(3999, u'a') + ellipsis;
    }
    void longTextsAreCut()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        MessageRecorder boxes;
        Extensions::MsgBox(text, text, QStringLiteral("OK"));
        Extensions::PlainMsgBox(text);
        QCOMPARE(boxes.boxes.size(), 2);
        QCOMPARE(boxes.boxes.at(0).message, shown);
        QCOMPARE(boxes.boxes.at(0).explanation, shown);
        QCOMPARE(boxes.boxes.at(1).explanation, shown);
    }

    // Shows through the real presenter, hands every box that comes up to look, then closes it,
    // and any other box (the application's own, when it is activated again); a timer, so that
    // no modal loop waits on a person.
    static void showForReal(const std::function<void()> &show,
                            const std::function<void(QMessageBox *)> &look)
    {
        const auto recorder = Extensions::setMessagePresenter(nullptr);
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                if (!box || !box->isVisible())
                    continue;
                look(box);
                box->done(0);
            }
        });
        closer.start(10);
        show();
        Extensions::setMessagePresenter(recorder);
    }

    // The real dialog shows the service's text as plain text, links included.
    void productionBoxShowsPlainText()
    {
        QString format;
        bool links = true;
        showForReal(
            [] {
                Extensions::MsgBox(QStringLiteral("错误"),
                                   QStringLiteral("<a href=\"https://x\">点此</a>"),
                                   QStringLiteral("OK"));
            },
            [&](QMessageBox *box) {
                const auto *label
                    = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
                if (label && label->text().contains(u"点此")) {
                    format = label->textFormat() == Qt::PlainText ? QStringLiteral("plain")
                                                                  : QStringLiteral("rich");
                    links = label->openExternalLinks();
                }
            });
        QCOMPARE(format, QStringLiteral("plain"));
        QVERIFY(!links);
    }

    // The caption "OK" stays OK in the real box, Qt's texts being Chinese: a standard
    // button would read "确定".
    void productionBoxKeepsTheOkCaption()
    {
        QStringList captions;
        showForReal([] { Extensions::PlainMsgBox(QStringLiteral("网络出了些问题，请您重试~")); },
                    [&](QMessageBox *box) {
                        if (!box->text().contains(u"重试"))
                            return;
                        for (const QAbstractButton *b : box->buttons())
                            captions << b->text();
                    });
        QCOMPARE(captions, QStringList{QStringLiteral("OK")});
    }

    void guidsAreVersion4AndUnique()
    {
        static const QRegularExpression form(
            QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-4[0-9a-fA-F]{3}-[89abAB][0-9a-fA-F]{3}-["
                           "0-9a-fA-F]{12}$"));
        QSet<QString> seen;
        // Every nibble position takes several values across draws: the bits are random.
        QList<QSet<QChar>> digitsAt(36);
        for (int i = 0; i < 2000; ++i) {
            const QString g = Extensions::getGUID();
            QCOMPARE(g.size(), 36);
            QVERIFY2(form.match(g).hasMatch(), qPrintable(g));
            seen.insert(g);
            for (int p = 0; p < 36; ++p)
                digitsAt[p].insert(g.at(p));
        }
        QCOMPARE(seen.size(), 2000);
        for (int p = 0; p < 36; ++p) {
            const int expected = (p == 8 || p == 13 || p == 18 || p == 23 || p == 14) ? 1
                                 : p == 19                                            ? 4
                                                                                      : 16;
            QCOMPARE(digitsAt[p].size(), expected);
        }
    }
};

TAVRIN_TEST_MAIN(TestExtensions)
#include "tst_extensions.moc"
