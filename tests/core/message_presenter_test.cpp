/*
 * Tests showMessage. It loads the message text, sounds the alarm when asked, then loads the title
 * and shows a box whose caption is the title less its first four bytes. It returns the pressed
 * button as a signed 16-bit value. The fake supplies texts by id, with per-id overrides, and
 * answers boxes from a queue. composeSaveFailedText is also checked on its own. It splits the
 * loaded text into tokens at runs of '%' and '1' characters, then joins the first token, the file
 * name and the second token.
 */
#include <gtest/gtest.h>

#include <string>

#include "dialog/message_presenter.h"
#include "tests/support/call_sequence.h"

namespace kx7 {
namespace {

using test::Call;
using test::Via;

constexpr const char* CAPTION = "KX7 Create Installation Response File";
constexpr const char* BAD_DIRECTORY_TEXT =
    "VPQ0001E: Invalid File directory entry. Enter a fully qualified OS/2 path name.";
constexpr const char* SAVE_FAILED_HEAD = "VPQ0002E: Error saving file ";
constexpr const char* SAVE_FAILED_TAIL = ". Try a different name.";

class ShowMessage : public ::testing::Test {
  protected:
    test::FakeWindowSystem fake_;
};

TEST_F(ShowMessage, ShowsTheMessageWithTheTitleLessItsFirstFourBytesAsCaption) {
    fake_.messageBoxAnswers = {MBID_OK};
    EXPECT_EQ(showMessage(fake_, HWND_DESKTOP, MSG_BAD_DIRECTORY, ERROR_STYLE, false), MBID_OK);

    ASSERT_EQ(fake_.boxes.size(), 1u);
    EXPECT_EQ(fake_.boxes[0].owner, HWND_DESKTOP);
    EXPECT_EQ(fake_.boxes[0].text, BAD_DIRECTORY_TEXT);
    EXPECT_EQ(fake_.boxes[0].caption, CAPTION);
    EXPECT_EQ(fake_.boxes[0].windowId, 0);
    EXPECT_EQ(fake_.boxes[0].style, 0x4040);
    EXPECT_EQ(fake_.alarms, 0);
}

// MBID_ERROR comes back as -1, the 16-bit answer read as signed.
TEST_F(ShowMessage, ReturnsTheButtonAsASignedSixteenBitValue) {
    struct Case {
        std::uint16_t answer;
        std::int16_t result;
    };
    // clang-format off
    //  answer       result
    const Case cases[] = {
        {MBID_YES,   6},
        {MBID_NO,    7},
        {MBID_ERROR, -1},
    };
    // clang-format on
    for (const Case& c : cases) {
        fake_.messageBoxAnswers = {c.answer};
        EXPECT_EQ(showMessage(fake_, HWND_DESKTOP, MSG_CONFIRM_OVERWRITE, QUESTION_STYLE, false),
                  c.result);
        EXPECT_EQ(fake_.boxes.back().text, "VPQ0004E: Do you want to overwrite the file?");
        EXPECT_EQ(fake_.boxes.back().style, 0x4014);
    }
}

TEST_F(ShowMessage, SaveFailedShowsTheWholeFileNameUnchanged) {
    struct Case {
        std::string name;
        std::size_t length;  // of the shown text
    };
    // clang-format off
    const Case cases[] = {
        {"C:\\OUT\\A1%.RSP",                          65},
        {"C:\\" + std::string(41, 'N') + ".RSP",      99},  // fills 99 characters exactly
        {"C:\\" + std::string(193, '1') + ".RSP",     251},
        {"%1",                                         53},
    };
    // clang-format on
    for (const Case& c : cases) {
        fake_.messageBoxAnswers = {MBID_OK};
        EXPECT_EQ(showMessage(fake_, HWND_DESKTOP, MSG_SAVE_FAILED, ERROR_STYLE, false, c.name),
                  MBID_OK);
        // The name is inserted once and is not itself searched for the mark. The head is 28
        // characters and the tail 23, so the name "%1" gives 51 + 2 = 53.
        EXPECT_EQ(fake_.boxes.back().text, SAVE_FAILED_HEAD + c.name + SAVE_FAILED_TAIL);
        EXPECT_EQ(fake_.boxes.back().text.size(), c.length) << c.name;
    }
}

TEST_F(ShowMessage, AOneInTheMessageHeadSplitsTheTextThere) {
    fake_.messageOverrides[MSG_SAVE_FAILED] =
        "VPQ0001E: Error saving file %1. Try a different name.";
    fake_.messageBoxAnswers = {MBID_OK};
    showMessage(fake_, HWND_DESKTOP, MSG_SAVE_FAILED, ERROR_STYLE, false, "C:\\X.RSP");
    // The first '1' is in the message number, so the tokens are "VPQ000", "E: Error saving file "
    // and the rest. Only the first two are kept, with the name between them.
    EXPECT_EQ(fake_.boxes.back().text, "VPQ000C:\\X.RSPE: Error saving file ");
}

TEST_F(ShowMessage, AMessageWithoutTextSoundsTheAlarmOnceAndShowsNoBox) {
    struct Case {
        ResourceId id;
        bool alarm;
    };
    // clang-format off
    //  id                  alarm
    const Case cases[] = {
        {516,               false},
        {516,               true},
        {MSG_SAVE_FAILED,   true},  // made empty below
    };
    // clang-format on
    fake_.messageOverrides[MSG_SAVE_FAILED] = "";
    // Even with the alarm flag false, a message without text sounds the alarm and returns -1. No
    // title is loaded and no box is shown.
    for (const Case& c : cases) {
        fake_.calls.clear();
        EXPECT_EQ(showMessage(fake_, HWND_DESKTOP, c.id, ERROR_STYLE, c.alarm), -1);
        // clang-format off
        EXPECT_TRUE(sameCalls(
            {
                {Via::Call, 0, "loadMessage", std::to_string(c.id) + ", 100"},
                {Via::Call, 0, "alarm",       ""},
            },
            fake_.calls));
        // clang-format on
    }
    EXPECT_TRUE(fake_.boxes.empty());
}

TEST_F(ShowMessage, TheAlarmSoundsOnceJustBeforeTheBox) {
    fake_.messageBoxAnswers = {MBID_OK};
    // The order shows that the alarm follows the message load and comes before the title load and
    // the box.
    showMessage(fake_, HWND_DESKTOP, MSG_BAD_DIRECTORY, ERROR_STYLE, true);
    // clang-format off
    EXPECT_TRUE(sameCalls(
        {
            {Via::Call, 0, "loadMessage", "512, 100"},
            {Via::Call, 0, "alarm",       ""},
            {Via::Call, 0, "loadString",  "400, 100"},
            {Via::Call, 0, "messageBox",  std::string("desktop, 0x4040, ") + BAD_DIRECTORY_TEXT},
        },
        fake_.calls));
    // clang-format on
}

TEST_F(ShowMessage, TheCaptionDropsFourBytesWhateverTheyAre) {
    struct Case {
        const char* title;
        const char* caption;
    };
    // clang-format off
    //  title          caption
    const Case cases[] = {
        {"ABCDE F",    "E F"},
        {"ABCD",       ""},
        {"AB",         ""},
        {"",           ""},  // no string 400 at all
    };
    // clang-format on
    for (const Case& c : cases) {
        // A title of four bytes or fewer gives an empty caption, as does a missing title string.
        fake_.stringOverrides[IDS_TITLE] = c.title;
        fake_.messageBoxAnswers = {MBID_OK};
        showMessage(fake_, HWND_DESKTOP, MSG_BAD_DIRECTORY, ERROR_STYLE, false);
        EXPECT_EQ(fake_.boxes.back().caption, c.caption) << c.title;
    }
}

TEST(ComposeSaveFailedText, SplitsAtTheFirstRunOfPercentAndOneCharacters) {
    struct Case {
        const char* loaded;
        const char* composed;  // with the name "N"
    };
    // clang-format off
    //  loaded                  composed
    const Case cases[] = {
        {"head %1 tail",        "head N tail"},
        {"%1%head%%11tail%1x",  "headNtail"},
        {"head1tail",           "headNtail"},
        {"no mark",             "no markN"},
        {"%1%1",                "N"},
        {"",                    "N"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Worked case: in "%1%head%%11tail%1x", the runs "%1%", "%%11" and "%1" leave the tokens
        // "head", "tail" and "x". Joining the first two around "N" gives "headNtail". With no
        // token, the result is the name alone. With one token, the name follows it.
        EXPECT_EQ(composeSaveFailedText(c.loaded, "N"), c.composed) << c.loaded;
    }
}

}  // namespace
}  // namespace kx7
