#include <gtest/gtest.h>

#include <QApplication>

#include "tests/support/call_sequence.h"

// Widget tests run on the offscreen platform unless told otherwise, so that listing and
// running them needs no display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    kx7::test::reportUnexpectedEventsAsFailures();
    return RUN_ALL_TESTS();
}
