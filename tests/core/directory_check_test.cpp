#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/directory_check.h"
#include "response/code_set.h"
#include "tests/support/call_sequence.h"

namespace kx7 {
namespace {

using test::Call;
using test::FakeWindowSystem;
using test::Via;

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
// rejection message 512 in the error style, then the focus on the field.
void expectChecked(const Row& row) {
    SCOPED_TRACE("entry \"" + row.text + "\"");
    FakeWindowSystem window;
    window.control(EF_FILE_DIRECTORY).text = row.text;
    window.messageBoxAnswers = {MBID_OK};

    EXPECT_EQ(checkFileDirectory(window, row.codeSet), row.expected);

    EXPECT_EQ(window.control(EF_FILE_DIRECTORY).text, row.text);
    // clang-format off
    // via        target             what                   args                 marks
    std::vector<Call> expected = {
        {Via::Call, EF_FILE_DIRECTORY, "WinQueryDlgItemText", "260"},
    };
    const std::vector<Call> rejected = {
        {Via::Call, 0,                 "WinLoadMessage",      "",                  test::ANY_ARGS | test::OPTIONAL_CALL},
        {Via::Call, 0,                 "WinLoadString",       "",                  test::ANY_ARGS | test::OPTIONAL_CALL},
        {Via::Call, 0,                 "WinMessageBox",       std::string("desktop, 0x4040, ") + BAD_DIRECTORY_TEXT},
        {Via::Call, EF_FILE_DIRECTORY, "WinSetFocus",         ""},
    };
    // clang-format on
    if (row.expected == DIRECTORY_REJECTED) {
        expected.insert(expected.end(), rejected.begin(), rejected.end());
    }
    EXPECT_TRUE(test::sameCalls(expected, window.calls));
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
