/*
 * Runs all tests with unanswered window events reported as test failures.
 */
#include <gtest/gtest.h>

#include "tests/support/call_sequence.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    kx7::test::reportUnexpectedEventsAsFailures();
    return RUN_ALL_TESTS();
}
