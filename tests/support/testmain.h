#pragma once

#include "app/app.h"
#include "app/startup.h"
#include "foundation/extensions.h"

#include <QTest>

// Runs a Qt Test class inside the application object, as the client runs.
#define TAVRIN_TEST_MAIN(TestClass)                                                                \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        App app(argc, argv);                                                                       \
        /* A box no test expected fails the running test; it is never shown, so nothing may */     \
        /* block on a dialog. Tests that expect boxes install a MessageRecorder. */                \
        Extensions::setMessagePresenter([](const MessageBoxContent &c) {                           \
            const QByteArray what = "unexpected message box: " + c.message.toUtf8() + " / "        \
                                    + c.explanation.toUtf8();                                      \
            QTest::qFail(what.constData(), __FILE__, __LINE__);                                    \
        });                                                                                        \
        Startup::connectLayers();                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestClass test;                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
