#pragma once

// For the cases that run once more under a comma-decimal locale, which the CTest run names in
// KX7_TEST_LOCALE (see tests/CMakeLists.txt).

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kx7::test {

inline const char* commaLocaleName() {
    return std::getenv("KX7_TEST_LOCALE");
}

// Switches the whole process into that locale, and checks that printf then writes "1,5".
inline ::testing::AssertionResult enterCommaLocale() {
    const char* name = commaLocaleName();
    if (name == nullptr || std::setlocale(LC_ALL, name) == nullptr) {
        return ::testing::AssertionFailure() << "no locale " << (name ? name : "(unset)");
    }
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    if (std::strcmp(probe, "1,5") != 0) {
        return ::testing::AssertionFailure() << name << " does not use a decimal comma";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace kx7::test
