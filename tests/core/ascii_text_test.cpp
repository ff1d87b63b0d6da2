#include <gtest/gtest.h>

#include <string>

#include "text/ascii_text.h"

namespace kx7 {
namespace {

// Every control byte becomes \xNN and nothing else changes, so that a quoted text keeps a
// message on one line and shows the bytes of any code set as they are.
TEST(AsciiText, ControlBytesAreWrittenOut) {
    using namespace std::string_literals;
    struct Row {
        std::string text;
        std::string escaped;
    };
    const Row rows[] = {
        {"C:\\PENTAK", "C:\\PENTAK"},
        {"a\r\nb\tc", "a\\x0D\\x0Ab\\x09c"},
        {"\0\x1F\x20\x7E\x7F"s, "\\x00\\x1F ~\\x7F"},
        {"\x95\x0A\x95\x5C\xC3\xA9\xFF", "\x95\\x0A\x95\x5C\xC3\xA9\xFF"},
        {"", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(escaped(row.text), row.escaped);
        EXPECT_EQ(inQuotes(row.text), "'" + row.escaped + "'");
    }
}

TEST(AsciiText, CaseBlanksAndJoining) {
    EXPECT_TRUE(equalIgnoringCase("HubProd", "hUBpROD"));
    EXPECT_FALSE(equalIgnoringCase("hub", "hubs"));
    EXPECT_FALSE(equalIgnoringCase("\xC3\xA9", "\xC3\x89")) << "only ASCII letters fold";
    EXPECT_FALSE(equalIgnoringCase("@", "`"));
    EXPECT_EQ(trimmed(" \t a b \t "), "a b");
    EXPECT_EQ(trimmed("\r a \n"), "\r a \n") << "blanks are spaces and tabs";
    EXPECT_EQ(trimmed(" \t "), "");
    EXPECT_EQ(joined({"a", "b", "c"}, ", "), "a, b, c");
    EXPECT_EQ(joined({}, ", "), "");
}

}  // namespace
}  // namespace kx7
