/*
 * Checks how composeResponseFile turns a ResponseChoices value, a word for alternatives, a CodeSet
 * and optional ResponseSettings into the bytes of a response file. The results are compared with
 * golden files read from KX7_TEST_DATA_DIR, or split into CR LF lines and checked line by line.
 * Table-driven cases cover the keyword lines at the top, how the FILE value is trimmed,
 * double-byte lead bytes, line-break translation and settings that replace their parameter comment
 * lines in place. appendResponseFile must add the same bytes after text the string already holds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "response/code_set.h"
#include "response/response_document.h"
#include "response/response_file.h"

namespace kx7 {
namespace {

// Reads in binary mode so each CR LF stays two bytes; a file that cannot be opened gives an empty
// string, and the size checks then fail.
std::string golden(const char* name) {
    std::ifstream file(std::string(KX7_TEST_DATA_DIR "/") + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The lines of a file that ends in CR LF, without their line ends.
std::vector<std::string> lines(const std::string& bytes) {
    std::vector<std::string> out;
    // Each step cuts at the next CR LF and jumps past its two bytes, so "a\r\n\r\n" gives {"a",
    // ""} and an empty line stays an entry of its own.
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "the file ends in CR LF";
        out.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

// Fields in order: product row, header text, directory, component texts, config update, backup.
// With true and false these give CFGUPDATE AUTO and SAVEBACKUP NO; the console golden file is this
// choice's output.
const ResponseChoices CONSOLE_EXAMPLE{
    3, "++ConsoleProd++", "C:\\PENTAK", {"++LensComp++", "++GuideComp++"}, true, false};

TEST(ComposeResponseFile, GivesTheGoldenFilesByteForByte) {
    const std::string console = golden("console-example.rsp");
    // Checking the size first makes a missing or changed golden file show up as such before the
    // byte comparison.
    ASSERT_EQ(console.size(), 914u);
    EXPECT_EQ(composeResponseFile(CONSOLE_EXAMPLE, "or", CodeSet()), console);

    // Row 0 with all nine component texts; its golden file of 93 lines is the largest one checked.
    const ResponseChoices hub{
        0,
        "++HubProd++",
        "C:\\PENTAK",
        {"++ToolboxComp++", "++GaugeComp++", "++LensComp++", "++DeskComp++", "++GuideComp++",
         "++CodeSetAComp++", "++CodeSetBComp++", "++CodeSetCComp++", "++CodeSetDComp++"},
        true,
        false};
    const std::string everything = golden("hub-everything.rsp");
    ASSERT_EQ(lines(everything).size(), 93u);
    EXPECT_EQ(composeResponseFile(hub, "or", CodeSet()), everything);

    // appendResponseFile keeps what the string already holds and adds exactly the bytes that
    // composeResponseFile gives for the same arguments.
    std::string appended = "kept";
    appendResponseFile(appended, CONSOLE_EXAMPLE, "or", CodeSet());
    EXPECT_EQ(appended, "kept" + console);
}

TEST(ComposeResponseFile, KeywordLinesFollowTheChoices) {
    struct Row {
        const char* name;
        ResponseChoices choices;
        std::vector<std::string> keywordLines;  // up to the empty line before the parameters
    };
    // clang-format off
    const Row rows[] = {
        {"no component",
         {3, "++ConsoleProd++", "C:\\PENTAK", {}, true, false},
         {"* ++ConsoleProd++",
          "",
          "FILE              = C:\\PENTAK",
          "COMP              = ++ConsoleComp++",
          "OVERWRITE         = YES",
          "CFGUPDATE         = AUTO",
          "SAVEBACKUP        = NO",
          ""}},
        {"components as given; options reversed",
         {0, "++HubProd++", "D:\\HUB", {"++GaugeComp++", "++DeskComp++", "++CodeSetAComp++"}, false, true},
         {"* ++HubProd++",
          "",
          "FILE              = D:\\HUB",
          "COMP              = ++HubComp++",
          "COMP              = ++GaugeComp++",
          "COMP              = ++DeskComp++",
          "COMP              = ++CodeSetAComp++",
          "OVERWRITE         = YES",
          "CFGUPDATE         = MANUAL",
          "SAVEBACKUP        = YES",
          ""}},
        {"no directory: the product's COMP follows the empty line",
         {6, "++ReachProd++", "", {}, true, false},
         {"* ++ReachProd++",
          "",
          "COMP              = ++ReachComp++",
          "OVERWRITE         = YES",
          "CFGUPDATE         = AUTO",
          "SAVEBACKUP        = NO",
          ""}},
        {"a row outside the table: no component identifier",
         {99, "++ConsoleProd++", "C:\\PENTAK", {}, true, false},
         {"* ++ConsoleProd++",
          "",
          "FILE              = C:\\PENTAK",
          "COMP              = ",
          "OVERWRITE         = YES",
          "CFGUPDATE         = AUTO",
          "SAVEBACKUP        = NO",
          ""}},
    };
    // clang-format on
    for (const Row& row : rows) {
        // Only the lines up to the block's closing empty line are compared exactly; each later
        // line must start with '*', so with no settings every parameter is written only as a
        // comment.
        SCOPED_TRACE(row.name);
        const std::vector<std::string> written =
            lines(composeResponseFile(row.choices, "or", CodeSet()));
        ASSERT_GE(written.size(), row.keywordLines.size());
        EXPECT_EQ(std::vector<std::string>(
                      written.begin(),
                      written.begin() + static_cast<std::ptrdiff_t>(row.keywordLines.size())),
                  row.keywordLines);
        for (std::size_t i = row.keywordLines.size(); i < written.size(); ++i) {
            EXPECT_EQ(written[i].substr(0, 1), "*") << "parameter lines are comments";
        }
        // The test treats rows above 6 as outside the table; for them the file ends with the
        // keyword block's empty line.
        if (row.choices.productRow > 6) {
            EXPECT_EQ(written.size(), row.keywordLines.size()) << "and no parameter";
        }
    }
}

// The rows show the rule: leading blanks are dropped, trailing blanks are kept, and one final
// backslash is removed. So a directory ending in two backslashes keeps one, a backslash followed
// by a blank stays, and "  C:\" becomes "C:".
TEST(ComposeResponseFile, DirectoryValue) {
    struct Row {
        std::string directory;
        std::string fileLine;  // empty: no FILE line
    };
    // clang-format off
    //  directory text              FILE line
    const Row rows[] = {
        {"C:\\PENTAK",              "FILE              = C:\\PENTAK"},
        {"   C:\\PENTAK  ",         "FILE              = C:\\PENTAK  "},
        {"C:\\PENTAK\\",            "FILE              = C:\\PENTAK"},
        {"C:\\PENTAK\\\\",          "FILE              = C:\\PENTAK\\"},
        {"C:\\PENTAK\\ ",           "FILE              = C:\\PENTAK\\ "},
        {"  C:\\",                  "FILE              = C:"},
        {"",                        ""},
    };
    // clang-format on
    for (const Row& row : rows) {
        // The third line is where FILE goes; with an empty directory the product's own COMP line
        // moves up into that place.
        const std::vector<std::string> written = lines(composeResponseFile(
            {3, "++ConsoleProd++", row.directory, {}, true, false}, "or", CodeSet()));
        ASSERT_GT(written.size(), 3u);
        EXPECT_EQ(written[2],
                  row.fileLine.empty() ? "COMP              = ++ConsoleComp++" : row.fileLine)
            << row.directory;
    }
}

// Under a double-byte code page the last character decides, not the last byte: 0x95 0x5C is
// one character, whose second byte is no backslash.
TEST(ComposeResponseFile, FinalBackslashIsAWholeCharacter) {
    struct Row {
        const char* directory;
        const LeadByteRanges& leadBytes;
        const char* value;
    };
    // 0x95 lies in the first range, so in the first row 0x95 0x5C is one character and nothing is
    // cut, while a real backslash after it is still removed.
    const LeadByteRanges shiftJis{{0x81, 0x9F}, {0xE0, 0xFC}};
    // With no ranges each byte is a character of its own, so a final 0x5C counts as a backslash
    // and is dropped, as the last row shows.
    const LeadByteRanges singleByte{};
    // clang-format off
    //  directory                 lead bytes  FILE value
    const Row rows[] = {
        {"C:\\\x95\x5C",          shiftJis,   "C:\\\x95\x5C"},
        {"C:\\\x95\x5C\\",        shiftJis,   "C:\\\x95\x5C"},
        {"C:\\A\x95",             shiftJis,   "C:\\A\x95"},
        {"C:\\\x95\x5C",          singleByte, "C:\\\x95"},
    };
    // clang-format on
    for (const Row& row : rows) {
        // A CodeSet is built from each row's ranges; a lead byte at the very end, as in the third
        // row, is kept as it is.
        EXPECT_EQ(directoryValue(row.directory, CodeSet(row.leadBytes)), row.value)
            << row.directory;
    }
}

// Every "\n" reaches the file as CR LF, as a stream in text mode writes it; the word for
// alternatives stands where "or" stands.
TEST(ComposeResponseFile, LineBreaksInTextsAndTheOrWord) {
    // The header text and the directory each hold a "\n"; the expected start shows that each
    // becomes CR LF and that the directory's second part is written on a line of its own.
    const std::string bytes = composeResponseFile(
        {3, "A\nB", "C:\\X\nY", {"++LensComp++"}, true, false}, "oder", CodeSet());
    EXPECT_TRUE(bytes.starts_with("* A\r\nB\r\n\r\nFILE              = C:\\X\r\nY\r\n"));
    // The parameter descriptions use the given word, and no " or " is left anywhere in the file.
    EXPECT_NE(bytes.find("*DIR_CACHE         = YES oder NO\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find(" or "), std::string::npos);
    // Every LF must follow a CR, so no bare LF from any text reaches the bytes.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "at byte " << i;
        }
    }
    // Another word after "oder" gives its own descriptions, not the ones kept from before.
    EXPECT_EQ(composeResponseFile(CONSOLE_EXAMPLE, "or", CodeSet()), golden("console-example.rsp"));
}

// A set parameter's comment line becomes its setting in its own place, "%-18s= " and the
// value; every other byte is the dialog's.
TEST(ComposeResponseFile, SettingsReplaceTheirCommentLinesInPlace) {
    const std::string plain = golden("console-example.rsp");
    // matchName's index, narrowed to uint16_t, is the row that ResponseSettings keys its values
    // by.
    const auto index = [](const char* name) {
        return static_cast<std::uint16_t>(matchName(name).index);
    };
    ResponseSettings settings;
    // Set out of order, and one twice: the later value counts.
    settings.set(index("PWQSQLUTYPE"), "SHARE");
    settings.set(index("DIAGLEVEL"), "2");
    settings.set(index("KX7OPTIONS"), "-a -b");
    settings.set(index("DIAGLEVEL"), "3");
    // Neither applies to ++ConsoleProd++: no line to replace, and nothing written.
    settings.set(index("KEEPDARI"), "YES");
    settings.set(index("VEXO_PASSWORD"), "secret");
    // Five distinct names give five entries, because setting DIAGLEVEL a second time replaces its
    // value instead of adding an entry.
    ASSERT_EQ(settings.values.size(), 5u);
    EXPECT_TRUE(std::is_sorted(settings.values.begin(), settings.values.end(),
                               [](const auto& a, const auto& b) { return a.row < b.row; }));
    ASSERT_NE(settings.find(index("DIAGLEVEL")), nullptr);
    EXPECT_EQ(*settings.find(index("DIAGLEVEL")), "3");
    // A row that was never set gives nullptr.
    EXPECT_EQ(settings.find(index("DIAGPATH")), nullptr);

    // The expected bytes are the golden file with three comment lines swapped: the setting line
    // drops the '*' and puts the value in place of the allowed values.
    std::string expected = plain;
    // An ASSERT inside the lambda leaves only the lambda, so a missing line records a failure and
    // that replacement is skipped.
    const auto replace = [&](const std::string& from, const std::string& to) {
        const std::size_t at = expected.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        expected.replace(at, from.size(), to);
    };
    replace("*DIAGLEVEL         = 0 - 4\r\n", "DIAGLEVEL         = 3\r\n");
    replace("*KX7OPTIONS        = char(1024)\r\n", "KX7OPTIONS        = -a -b\r\n");
    replace("*PWQSQLUTYPE       = EXCLUSIVE or SHARE\r\n", "PWQSQLUTYPE       = SHARE\r\n");
    EXPECT_EQ(composeResponseFile(CONSOLE_EXAMPLE, settings, "or", CodeSet()), expected);

    // The longest name fills its 18 columns but one; no setting gives the dialog's bytes.
    ResponseSettings longest;
    // KX7NBRECVBUFFSIZE has 17 characters, so "%-18s" adds a single blank; the setting takes its
    // comment line's place, just before the KX7NBRECVNCBS comment.
    longest.set(index("KX7NBRECVBUFFSIZE"), "8192");
    const std::string hub =
        composeResponseFile({0, "++HubProd++", "", {}, true, false}, longest, "or", CodeSet());
    EXPECT_NE(hub.find("\r\nKX7NBRECVBUFFSIZE = 8192\r\n*KX7NBRECVNCBS"), std::string::npos);
    // Empty settings and the overload without settings must both still give the golden bytes after
    // the calls above with settings.
    EXPECT_EQ(composeResponseFile(CONSOLE_EXAMPLE, ResponseSettings(), "or", CodeSet()), plain);
    EXPECT_EQ(composeResponseFile(CONSOLE_EXAMPLE, "or", CodeSet()), plain)
        << "the block kept for the product is the dialog's";
}

}  // namespace
}  // namespace kx7
