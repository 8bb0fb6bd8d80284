#pragma once

#include "app/app.h"
#include "app/extensions.h"

#include <QTest>

// Runs a Qt Test class inside the application object, as the client runs.
#define TAVRIN_TEST_MAIN(TestClass)                                                                \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        App app(argc, argv);                                                                       \
        /* A box no test expected is reported, never shown: nothing may block on a dialog. */      \
        Extensions::setMessagePresenter([](const MessageBoxContent &c) {                           \
            qWarning("unexpected message box: %s / %s", qPrintable(c.message),                     \
                     qPrintable(c.explanation));                                                   \
        });                                                                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestClass test;                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
