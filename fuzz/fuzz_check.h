/*
 * Turns a property that fails during a fuzz run into a crash that the fuzzer records, after
 * printing the file, line and condition text to stderr.
 */
#pragma once

#include <cstdio>
#include <cstdlib>

// Ends the fuzz run as a finding, naming the property that did not hold.
#define KX7_FUZZ_TEXT(x) #x
// Two steps, so that __LINE__ is first replaced by its number and only then made a string;
// stringizing it directly would give the text "__LINE__".
#define KX7_FUZZ_LINE(x) KX7_FUZZ_TEXT(x)
// The do/while(false) makes the macro one statement that takes a semicolon, so it can be the body
// of an if followed by an else.
#define KX7_FUZZ_CHECK(condition)                                                               \
    do {                                                                                        \
        if (!(condition)) {                                                                     \
            std::fputs(__FILE__ ":" KX7_FUZZ_LINE(__LINE__) ": check failed: " #condition "\n", \
                       stderr);                                                                 \
            std::abort();                                                                       \
        }                                                                                       \
    } while (false)
