#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/directory_check.h"
#include "dialog/message_presenter.h"
#include "response/code_set.h"
#include "tests/support/call_sequence.h"

namespace kx7 {
namespace {

using test::FakeWindowSystem;

const char* const BAD_DIRECTORY_TEXT =
    "VPQ0001E: Invalid File directory entry. Enter a fully qualified OS/2 path name.";

const CodeSet SHIFT_JIS = CodeSet::named("SHIFT_JIS");
const CodeSet SINGLE_BYTE;

struct Row {
    std::string text;
    int expected;
    const CodeSet& codeSet;
};

// Checks the text as typed into a fresh dialog: the result, the field left as typed, and on
// rejection message 512 in the error style and the focus on the field.
void expectChecked(const Row& row) {
    SCOPED_TRACE("entry \"" + row.text + "\"");
    FakeWindowSystem window;
    window.control(EF_FILE_DIRECTORY).text = row.text;
    window.messageBoxAnswers = {MBID_OK};

    EXPECT_EQ(checkFileDirectory(window, row.codeSet), row.expected);

    EXPECT_EQ(window.control(EF_FILE_DIRECTORY).text, row.text);
    if (row.expected == DIRECTORY_REJECTED) {
        ASSERT_EQ(window.boxes.size(), 1u);
        EXPECT_EQ(window.boxes[0].owner, HWND_DESKTOP);
        EXPECT_EQ(window.boxes[0].text, BAD_DIRECTORY_TEXT);
        EXPECT_EQ(window.boxes[0].style, ERROR_STYLE);
        EXPECT_EQ(window.focus(), EF_FILE_DIRECTORY);
    } else {
        EXPECT_TRUE(window.boxes.empty());
        EXPECT_EQ(window.focus(), 0) << "the focus stays where it was";
    }
}

constexpr int OK = DIRECTORY_ACCEPTED;
constexpr int NO = DIRECTORY_REJECTED;

TEST(DirectoryCheck, WorkedExamples) {
    // clang-format off
    // entry field text         result  code set
    const Row rows[] = {
        {"C:\\PENTAK",             OK,  SINGLE_BYTE},
        {"c:\\pentak\\data",       OK,  SINGLE_BYTE},
        {"  D:\\DATA   ",          OK,  SINGLE_BYTE},
        {"C:\\MY FILES\\.CFG",     OK,  SINGLE_BYTE},
        {"C:\\A;B,E=D+F[G]",       OK,  SINGLE_BYTE},
        {"",                       NO,  SINGLE_BYTE},
        {"   ",                    NO,  SINGLE_BYTE},
        {"1:\\X",                  NO,  SINGLE_BYTE},
        {"\\\\HOST\\SHARE",        NO,  SINGLE_BYTE},
        {"PENTAK",                 NO,  SINGLE_BYTE},
        {"A:\\PENTAK",             NO,  SINGLE_BYTE},
        {"b:\\x",                  NO,  SINGLE_BYTE},
        {"C:PENTAK",               NO,  SINGLE_BYTE},
        {"C:/PENTAK",              NO,  SINGLE_BYTE},
        {"C:\\",                   NO,  SINGLE_BYTE},
        {"C:\\\\PENTAK",           NO,  SINGLE_BYTE},
        {"C:\\PEN?TAK",            NO,  SINGLE_BYTE},
        {"C:\\PENTAK\\A:B",        NO,  SINGLE_BYTE},
        {"C:\\PEN/TAK",            NO,  SINGLE_BYTE},
        {"C:\\PENTAK\\",           NO,  SINGLE_BYTE},
        {"C:\\PENTAK\\\\DATA",     NO,  SINGLE_BYTE},
        {"C:\\PENTAK\\..\\DATA",   NO,  SINGLE_BYTE},
        {"C:\\ . \\DATA",          NO,  SINGLE_BYTE},
        // a trailing tab is not trimmed, and not forbidden
        {"C:\\PENTAK\t",           OK,  SINGLE_BYTE},
        // a byte of 0x80 or above is no drive letter
        {"\xC4:\\PENTAK",          NO,  SINGLE_BYTE},
        {"\x95\x41:\\PENTAK",      NO,  SHIFT_JIS},
        // the second byte of a double-byte character is neither a backslash nor a bar
        {"C:\\\x95\x5C",           OK,  SHIFT_JIS},
        {"C:\\\x95\x5C",           NO,  SINGLE_BYTE},
        {"C:\\\x95\x7C",           OK,  SHIFT_JIS},
        {"C:\\\x95\x7C",           NO,  SINGLE_BYTE},
        {"C:\\\x95\x5C\\DATA",     OK,  SHIFT_JIS},
        {"C:\\\x95\x5C\\DATA",     NO,  SINGLE_BYTE},
        // a lead byte at the very end
        {"C:\\PENTAK\x95",         OK,  SHIFT_JIS},
    };
    // clang-format on
    for (const Row& row : rows) {
        expectChecked(row);
    }
}

TEST(DirectoryCheck, OnlyTheFirst259CharactersAreChecked) {
    const std::string valid = "C:\\" + std::string(256, 'X');
    ASSERT_EQ(valid.size(), 259u);
    expectChecked({valid + "?", OK, SINGLE_BYTE});
    expectChecked({valid.substr(0, 258) + "??", NO, SINGLE_BYTE});
}

// A NUL would end the text for a check that stops at it, while the file would carry what
// follows; no directory holds one.
TEST(DirectoryCheck, ANulAnywhereRejects) {
    using namespace std::string_literals;
    expectChecked({"C:\\PENTAK\0\\..\\*?|<>"s, NO, SINGLE_BYTE});
    expectChecked({"C:\\PENTAK\0"s, NO, SINGLE_BYTE});
    expectChecked({"\0C:\\PENTAK"s, NO, SINGLE_BYTE});
}

TEST(DirectoryCheck, FocusMovesOnlyAfterTheBoxIsClosed) {
    FakeWindowSystem window;
    window.control(EF_FILE_DIRECTORY).text = "A:\\PENTAK";
    window.setFocus(CB_PRODUCT);
    std::vector<ControlId> focusWhileShown;
    window.messageBoxHandler = [&](const test::ShownBox&) {
        focusWhileShown.push_back(window.focus());
        return MBID_OK;
    };

    EXPECT_EQ(checkFileDirectory(window, SINGLE_BYTE), DIRECTORY_REJECTED);
    EXPECT_EQ(focusWhileShown, std::vector<ControlId>{CB_PRODUCT});
    EXPECT_EQ(window.focus(), EF_FILE_DIRECTORY);
}

}  // namespace
}  // namespace kx7
