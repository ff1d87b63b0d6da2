#pragma once

// GoogleTest's side of the in-memory window system: the sequence check as an assertion, and
// the main that turns an unanswered box or file dialog into a test failure.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_window_system.h"

namespace kx7::test {

inline ::testing::AssertionResult sameCalls(const std::vector<Call>& expected,
                                            const std::vector<Call>& actual) {
    const std::string difference = matchCalls(expected, actual);
    if (difference.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << difference;
}

// For a test main: unanswered modal windows fail the running test instead of ending the run.
inline void reportUnexpectedEventsAsFailures() {
    setUnexpectedHandler([](const std::string& what) { ADD_FAILURE() << what; });
}

}  // namespace kx7::test
