/*
 * Checks the text stream's line-ending translation and its failure rules: an in-memory stream
 * shows the exact bytes written, and a test stream that fails on a chosen write or on close shows
 * that a failure sticks, that later writes are refused, and that finishing happens once.
 */
#include <gtest/gtest.h>

#include "response/text_stream.h"
#include "tests/support/failing_stream.h"

namespace kx7 {
namespace {

TEST(TextStream, WritesEveryLineFeedAsCrLfAndAddsNothingElse) {
    struct Case {
        const char* text;
        const char* bytes;
    };
    // clang-format off
    //  text            bytes
    const Case cases[] = {
        {"",             ""},
        {"a",            "a"},
        {"a\nb\n",       "a\r\nb\r\n"},
        {"\n\n",         "\r\n\r\n"},
        {"x\r\ny",       "x\r\r\ny"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // A fresh stream for each case, closed before its bytes are read; in the last case the
        // existing carriage return is kept and its line feed still gains another.
        StringStream stream;
        EXPECT_TRUE(stream.write(c.text));
        EXPECT_TRUE(stream.close());
        EXPECT_EQ(stream.bytes(), c.bytes) << c.text;
    }
}

TEST(TextStream, AfterAFailedWriteNothingMoreReachesTheStreamAndTheCloseFails) {
    test::FailingStream stream;
    // The second write call fails; writeCalls staying at 2 after the third write shows that a
    // failed stream passes nothing more down.
    stream.failAtWrite = 2;
    EXPECT_TRUE(stream.write("one\n"));
    EXPECT_FALSE(stream.write("two\n"));
    EXPECT_FALSE(stream.write("three\n"));
    EXPECT_TRUE(stream.failed());
    EXPECT_EQ(stream.writeCalls(), 2);
    EXPECT_FALSE(stream.close());
    EXPECT_EQ(stream.finishCalls(), 1) << "a failed stream is still closed";
    EXPECT_EQ(stream.bytes(), "one\r\n");
}

TEST(TextStream, CloseFinishesOnceAndReportsAFailedFinish) {
    for (bool failAtClose : {false, true}) {
        test::FailingStream stream;
        stream.failAtClose = failAtClose;
        EXPECT_TRUE(stream.write("line\n"));
        EXPECT_EQ(stream.close(), !failAtClose);
        // A second close reports the same result without finishing again.
        EXPECT_EQ(stream.close(), !failAtClose);
        EXPECT_EQ(stream.finishCalls(), 1);
        EXPECT_FALSE(stream.write("late\n")) << "a closed stream takes no more writes";
        EXPECT_EQ(stream.writeCalls(), 1);
        EXPECT_TRUE(stream.failed());
    }
}

}  // namespace
}  // namespace kx7
