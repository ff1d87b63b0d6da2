/*
 * Drives writeResponseFile against a fake window system. choose fills the product combo box, the
 * component list, the directory field and the check boxes as the dialog would, then clears the
 * fake's call record, so each test sees only what the writer reads. The writer reads each control
 * through the fake and writes lines to a stream. FailingStream keeps the bytes, counts the writes
 * and can fail a chosen one, while RecordingStream adds its writes to the call record so the order
 * of reads and writes can be checked. Output is compared with the golden files; the fixture sets
 * ResponsePath before each test so a failed write can be seen to clear it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "catalogue/products.h"
#include "dialog/response_path.h"
#include "resources/text_resources.h"
#include "response/response_writer.h"
#include "tests/support/failing_stream.h"
#include "tests/support/fake_window_system.h"

namespace kx7 {
namespace {

using test::Call;
using test::sameCalls;
using test::Via;

// Reads in binary so CR LF stays intact; it defaults to the file for CONSOLE_EXAMPLE.
std::string golden(const char* name = "console-example.rsp") {
    std::ifstream file(std::string(KX7_TEST_DATA_DIR "/") + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The first `count` lines of text, each with its CR LF.
std::string firstLines(const std::string& text, int count) {
    std::size_t end = 0;
    for (int i = 0; i < count; ++i) {
        end = text.find("\r\n", end) + 2;
    }
    return text.substr(0, end);
}

std::vector<std::string> lines(const std::string& bytes) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = bytes.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "the file ends in CR LF";
        out.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

// Unlike ResponseChoices, the components here are positions in the list box, not texts; the writer
// reads the texts from the list itself.
struct Choices {
    int productRow;
    std::vector<int> components;  // list indexes, in the order the user selects them
    std::string directory;
    bool updateConfig;
    bool saveBackup;
};

// "++ConsoleProd++" with both its components, as the dialog starts.
const Choices CONSOLE_EXAMPLE{3, {0, 1}, "C:\\PENTAK", true, false};

// A stream that puts its writes into the fake's record of calls, one line per write.
class RecordingStream : public StringStream {
  public:
    // Holds a reference to the fake's call vector, so the fake must outlive this stream.
    explicit RecordingStream(std::vector<Call>& calls) : calls_(calls) {}

  protected:
    // Records only the text before the first CR, so the record of a write shows its first line
    // without the line end, and a write holding more lines shows only the first. The bytes are
    // then passed on, so they are still kept.
    bool writeBytes(std::string_view bytes) override {
        calls_.push_back({Via::Call, 0, "write", std::string(bytes.substr(0, bytes.find('\r')))});
        return StringStream::writeBytes(bytes);
    }

  private:
    std::vector<Call>& calls_;
};

// Loads the string resource with this id, the way the dialog makes its item texts, so the items
// match what the writer later loads.
std::string text(std::uint32_t id) {
    return loadText(stringTable(), static_cast<ResourceId>(id), TEXT_BUFFER);
}

// Fills the controls as the dialog does: the products sorted with their rows as handles,
// the chosen product's components in table order. The record of calls starts after it.
void choose(test::FakeWindowSystem& fake, const Choices& choices) {
    // Items are inserted sorted by text, so an item's index differs from its table row; the row is
    // stored as the item's handle, and the writer reads the handle to find the product.
    for (int row = 0; row < PRODUCT_COUNT; ++row) {
        int index =
            fake.insertItem(CB_PRODUCT, LIT_SORTASCENDING, text(ProductTable[row].displayStringId));
        fake.setItemHandle(CB_PRODUCT, index, row);
    }
    // Only the item whose handle equals the chosen row is selected; if no item has that handle, no
    // product is selected.
    for (auto& item : fake.control(CB_PRODUCT).items) {
        item.selected = item.handle == static_cast<std::uint32_t>(choices.productRow);
    }
    // Components are added in table order, filtered by the product's mask, so list index i is that
    // product's i-th component.
    for (const ComponentEntry& c : ComponentTable) {
        if (c.bit & ProductTable[choices.productRow].componentMask) {
            fake.insertItem(LB_COMPONENTS, LIT_END, text(c.stringId));
        }
    }
    // Items are selected in the given order; the writer still writes them in list order, as a case
    // below shows.
    for (int index : choices.components) {
        fake.userSelect(LB_COMPONENTS, index);
    }
    fake.control(EF_FILE_DIRECTORY).text = choices.directory;
    fake.control(CK_UPDATE_CONFIG).checked = choices.updateConfig;
    fake.control(CK_SAVE_BACKUP).checked = choices.saveBackup;
    // After this the call record starts with the writer's first query.
    fake.calls.clear();
}

class WriteResponseFile : public ::testing::Test {
  protected:
    // ResponsePath is set before every test so that success can be seen to leave it alone and
    // failure to clear it.
    void SetUp() override { ResponsePath = "C:\\OUT\\CONSOLE.RSP"; }
    // Clearing it keeps one test's path from reaching the next.
    void TearDown() override { ResponsePath.clear(); }
};

TEST_F(WriteResponseFile, GivesTheConsoleExampleByteForByte) {
    test::FakeWindowSystem fake;
    test::FailingStream stream;
    const std::string expected = golden();
    // Size and line count guard against a changed golden file before the byte comparison.
    ASSERT_EQ(expected.size(), 914u);
    ASSERT_EQ(lines(expected).size(), 32u);

    choose(fake, CONSOLE_EXAMPLE);
    EXPECT_TRUE(writeResponseFile(fake, stream));
    EXPECT_EQ(stream.bytes(), expected);
    EXPECT_TRUE(fake.boxes.empty());
    EXPECT_EQ(ResponsePath, "C:\\OUT\\CONSOLE.RSP");
    EXPECT_EQ(stream.finishCalls(), 0) << "the caller closes the stream";
}

// The largest file: "++HubProd++" with all nine of its components and nearly every parameter.
TEST_F(WriteResponseFile, GivesTheLargestFileByteForByte) {
    test::FakeWindowSystem fake;
    test::FailingStream stream;
    const std::string expected = golden("hub-everything.rsp");
    ASSERT_EQ(lines(expected).size(), 93u);

    choose(fake, {0, {0, 1, 2, 3, 4, 5, 6, 7, 8}, "C:\\PENTAK", true, false});
    EXPECT_TRUE(writeResponseFile(fake, stream));
    EXPECT_EQ(stream.bytes(), expected);
    // The two empty lines go out with the line before them, one after the header and one after
    // SAVEBACKUP, so 93 lines take 91 writes.
    EXPECT_EQ(stream.writeCalls(), 93 - 2) << "one write for each line, two for the empty ones";
}

TEST_F(WriteResponseFile, ReadsEachChoiceJustBeforeItsLine) {
    test::FakeWindowSystem fake;
    choose(fake, {3, {1}, "C:\\PENTAK", true, false});
    RecordingStream recording(fake.calls);
    // Each control is read just before the line it feeds. The list is asked for its next selection
    // starting from -1, then from the last index found, and only after that query comes up empty
    // is OVERWRITE written.
    EXPECT_TRUE(writeResponseFile(fake, recording));

    // clang-format off
    // The list is sorted, so "++ConsoleProd++" (row 3) is item 0.
    const std::vector<Call> head{
        {Via::Send, CB_PRODUCT,        "LM_QUERYSELECTION",   "-1"},
        {Via::Send, CB_PRODUCT,        "LM_QUERYITEMTEXT",    "0, 100"},
        {Via::Call, 0,                 "write",               "* ++ConsoleProd++"},
        {Via::Call, EF_FILE_DIRECTORY, "WinQueryDlgItemText", "260"},
        {Via::Call, 0,                 "write",               "FILE              = C:\\PENTAK"},
        {Via::Send, CB_PRODUCT,        "LM_QUERYITEMHANDLE",  "0"},
        {Via::Call, 0,                 "WinLoadString",       "413, 100"},
        {Via::Call, 0,                 "write",               "COMP              = ++ConsoleComp++"},
        {Via::Send, LB_COMPONENTS,     "LM_QUERYSELECTION",   "-1"},
        {Via::Send, LB_COMPONENTS,     "LM_QUERYITEMTEXT",    "1, 100"},
        {Via::Call, 0,                 "write",               "COMP              = ++GuideComp++"},
        {Via::Send, LB_COMPONENTS,     "LM_QUERYSELECTION",   "1"},
        {Via::Call, 0,                 "write",               "OVERWRITE         = YES"},
        {Via::Send, CK_UPDATE_CONFIG,  "BM_QUERYCHECK",       ""},
        {Via::Call, 0,                 "write",               "CFGUPDATE         = AUTO"},
        {Via::Send, CK_SAVE_BACKUP,    "BM_QUERYCHECK",       ""},
        {Via::Call, 0,                 "write",               "SAVEBACKUP        = NO"},
        {Via::Call, 0,                 "WinLoadString",       "401, 16"},
    };
    // clang-format on
    ASSERT_GE(fake.calls.size(), head.size());
    EXPECT_TRUE(sameCalls(head, {fake.calls.begin(), fake.calls.begin() + head.size()}));
    std::vector<Call> rest(fake.calls.begin() + head.size(), fake.calls.end());
    // After the one string loaded before the parameters, nothing more is read: the remaining 22
    // records are all writes of comment lines, one for each parameter.
    EXPECT_EQ(rest.size(), 22u);
    for (const Call& call : rest) {
        EXPECT_EQ(call.what, "write");
        EXPECT_EQ(call.args.substr(0, 1), "*");
    }
}

// With no items the selection query finds nothing, and the writer returns true without writing,
// showing a box or clearing ResponsePath.
TEST_F(WriteResponseFile, WithoutAProductWritesAndShowsNothing) {
    test::FakeWindowSystem fake;
    test::FailingStream stream;
    EXPECT_TRUE(writeResponseFile(fake, stream));
    EXPECT_EQ(stream.bytes(), "");
    EXPECT_EQ(stream.writeCalls(), 0);
    EXPECT_TRUE(fake.boxes.empty());
    EXPECT_TRUE(sameCalls({{Via::Send, CB_PRODUCT, "LM_QUERYSELECTION", "-1"}}, fake.calls));
    EXPECT_EQ(ResponsePath, "C:\\OUT\\CONSOLE.RSP");
}

TEST_F(WriteResponseFile, KeywordLinesFollowTheChoices) {
    struct Case {
        const char* name;
        Choices choices;
        std::vector<std::string> keywordLines;  // up to the empty line before the parameters
    };
    // clang-format off
    const Case cases[] = {
        {"no component",
         {3, {}, "C:\\PENTAK", true, false},
         {"* ++ConsoleProd++",
          "",
          "FILE              = C:\\PENTAK",
          "COMP              = ++ConsoleComp++",
          "OVERWRITE         = YES",
          "CFGUPDATE         = AUTO",
          "SAVEBACKUP        = NO",
          ""}},
        {"components in list order, whatever the order selected; options reversed",
         {0, {5, 1, 3}, "D:\\HUB", false, true},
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
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeWindowSystem fake;
        test::FailingStream stream;
        choose(fake, c.choices);
        EXPECT_TRUE(writeResponseFile(fake, stream));
        auto written = lines(stream.bytes());
        ASSERT_GT(written.size(), c.keywordLines.size());
        EXPECT_EQ(
            std::vector<std::string>(written.begin(), written.begin() + c.keywordLines.size()),
            c.keywordLines);
        // The line after the block's closing empty line is already a parameter comment.
        EXPECT_EQ(written[c.keywordLines.size()].substr(0, 1), "*");
    }
}

// Adds a length cut to the composition cases: longest has 259 characters and anything after it is
// lost. Because the cut comes before the final-backslash rule, longest followed by a backslash
// gives longest, and nothing more is removed from it.
TEST_F(WriteResponseFile, DirectoryField) {
    struct Case {
        std::string field;
        std::string fileLine;  // empty: no FILE line
    };
    // clang-format off
    const std::string longest = "C:\\" + std::string(256, 'D');
    //  field                       FILE line
    const Case cases[] = {
        {"C:\\PENTAK",              "FILE              = C:\\PENTAK"},
        {"   C:\\PENTAK  ",         "FILE              = C:\\PENTAK  "},
        {"C:\\PENTAK\\",            "FILE              = C:\\PENTAK"},
        {"C:\\PENTAK\\\\",          "FILE              = C:\\PENTAK\\"},
        {"C:\\PENTAK\\ ",           "FILE              = C:\\PENTAK\\ "},
        {"  C:\\",                  "FILE              = C:"},
        {"",                        ""},
        {longest + "\\",            "FILE              = " + longest},  // the cut comes first
        {longest + "XYZ",           "FILE              = " + longest},
    };
    // clang-format on
    for (const Case& c : cases) {
        test::FakeWindowSystem fake;
        test::FailingStream stream;
        choose(fake, {3, {}, c.field, true, false});
        EXPECT_TRUE(writeResponseFile(fake, stream));
        auto written = lines(stream.bytes());
        ASSERT_GT(written.size(), 3u);
        if (c.fileLine.empty()) {
            // An empty field writes no FILE line, so the product's COMP line is the third line.
            EXPECT_EQ(written[2], "COMP              = ++ConsoleComp++") << c.field;
        } else {
            EXPECT_EQ(written[2], c.fileLine) << c.field;
        }
    }
}

// failAt counts writes from 1. Because the header write and the SAVEBACKUP write each carry an
// empty line, the kept line count runs ahead after them: a failure at write 9 keeps 10 lines. The
// bytes of the failing write are never kept.
TEST_F(WriteResponseFile, AFailedWriteStopsAtOnceAndReportsTheFileOnce) {
    struct Case {
        const char* line;
        int failAt;       // the write that fails
        int linesKept;    // of the example
        Call lastBefore;  // the last thing read before the failed write
    };
    // clang-format off
    const Case cases[] = {
        // line               failAt  kept  last thing read
        {"header",            1,      0,    {Via::Send, CB_PRODUCT,        "LM_QUERYITEMTEXT",    "0, 100"}},
        {"FILE",              2,      2,    {Via::Call, EF_FILE_DIRECTORY, "WinQueryDlgItemText", "260"}},
        {"product COMP",      3,      3,    {Via::Call, 0,                 "WinLoadString",       "413, 100"}},
        {"second component",  5,      5,    {Via::Send, LB_COMPONENTS,     "LM_QUERYITEMTEXT",    "1, 100"}},
        {"OVERWRITE",         6,      6,    {Via::Send, LB_COMPONENTS,     "LM_QUERYSELECTION",   "1"}},
        {"SAVEBACKUP",        8,      8,    {Via::Send, CK_SAVE_BACKUP,    "BM_QUERYCHECK",       ""}},
        {"first parameter",   9,      10,   {Via::Call, 0,                 "WinLoadString",       "401, 16"}},
        {"last parameter",    30,     31,   {Via::Call, 0,                 "WinLoadString",       "401, 16"}},
    };
    // clang-format on
    const std::string expected = golden();
    const std::string message =
        "VPQ0002E: Error saving file C:\\OUT\\CONSOLE.RSP. Try a different name.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        test::FakeWindowSystem fake;
        test::FailingStream stream;
        // Reset for each case, because every failure clears it.
        ResponsePath = "C:\\OUT\\CONSOLE.RSP";
        choose(fake, CONSOLE_EXAMPLE);
        stream.failAtWrite = c.failAt;
        // The one answer closes the error box.
        fake.messageBoxAnswers = {MBID_OK};

        // The writer returns false as soon as a write fails and writes nothing more, so writeCalls
        // equals failAt.
        EXPECT_FALSE(writeResponseFile(fake, stream));
        EXPECT_EQ(stream.bytes(), firstLines(expected, c.linesKept));
        EXPECT_EQ(stream.writeCalls(), c.failAt);
        // The last four calls show that nothing is read after the failed write: the message and
        // the title are loaded and a single box is shown.
        ASSERT_GE(fake.calls.size(), 4u);
        // clang-format off
        EXPECT_TRUE(sameCalls(
            {
                c.lastBefore,
                {Via::Call, 0, "WinLoadMessage", "513, 100"},
                {Via::Call, 0, "WinLoadString",  "400, 100"},
                {Via::Call, 0, "WinMessageBox",  "desktop, 0x4040, " + message},
            },
            {fake.calls.end() - 4, fake.calls.end()}));
        // clang-format on
        ASSERT_EQ(fake.boxes.size(), 1u);
        EXPECT_EQ(fake.boxes[0].text, message);
        // The error box comes without an alarm, and the failure clears ResponsePath while leaving
        // the stream open.
        EXPECT_EQ(fake.alarms, 0);
        EXPECT_EQ(ResponsePath, "");
        EXPECT_EQ(stream.finishCalls(), 0);
    }
}

TEST_F(WriteResponseFile, AProductRowOutsideTheTableGivesNoComponentAndNoParameter) {
    test::FakeWindowSystem fake;
    test::FailingStream stream;
    choose(fake, CONSOLE_EXAMPLE);
    // Item 0 is the selected product; its handle is changed after choose, so the writer looks up
    // row 99 while the list still holds two selected components.
    fake.control(CB_PRODUCT).items[0].handle = 99;
    EXPECT_TRUE(writeResponseFile(fake, stream));
    auto written = lines(stream.bytes());
    // Header, empty line, FILE, an empty product COMP, two component COMPs, three option lines and
    // the closing empty line make ten, and no parameter follows.
    ASSERT_EQ(written.size(), 10u);
    EXPECT_EQ(written[3], "COMP              = ");
    EXPECT_EQ(written[9], "");
}

}  // namespace
}  // namespace kx7
