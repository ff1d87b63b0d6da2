#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/response_choices.h"
#include "dialog/save_command.h"
#include "tests/support/call_sequence.h"
#include "tests/support/save_fixture.h"

namespace kx7::test {
namespace {

// The controls as the dialog leaves them: the product list sorted with the rows as handles,
// "++ConsoleProd++" (row 3) chosen, its second component selected.
void fillConsole(FakeWindowSystem& fake) {
    fake.control(CB_PRODUCT).items = {{"++ConsoleProd++", 3, true}, {"++HubProd++", 0, false}};
    fake.control(LB_COMPONENTS).items = {{"++LensComp++", 0, false}, {"++GuideComp++", 0, true}};
    fake.control(EF_FILE_DIRECTORY).text = "C:\\PENTAK";
    fake.control(CK_UPDATE_CONFIG).checked = true;
}

TEST(ReadResponseChoices, ReadsEachControlOnceInTheWritersOrder) {
    FakeWindowSystem fake;
    fillConsole(fake);

    const std::optional<ResponseChoices> choices = readResponseChoices(fake);

    ASSERT_TRUE(choices.has_value());
    EXPECT_EQ(*choices, (ResponseChoices{
                            3, "++ConsoleProd++", "C:\\PENTAK", {"++GuideComp++"}, true, false}));
    // clang-format off
    // The list is sorted, so "++ConsoleProd++" (row 3) is item 0.
    EXPECT_TRUE(sameCalls({
        {Via::Send, CB_PRODUCT,        "querySelection",   "-1"},
        {Via::Send, CB_PRODUCT,        "queryItemText",    "0, 100"},
        {Via::Call, EF_FILE_DIRECTORY, "queryText", "260"},
        {Via::Send, CB_PRODUCT,        "queryItemHandle",  "0"},
        {Via::Send, LB_COMPONENTS,     "querySelection",   "-1"},
        {Via::Send, LB_COMPONENTS,     "queryItemText",    "1, 100"},
        {Via::Send, LB_COMPONENTS,     "querySelection",   "1"},
        {Via::Send, CK_UPDATE_CONFIG,  "queryCheck",       ""},
        {Via::Send, CK_SAVE_BACKUP,    "queryCheck",       ""},
    }, fake.calls));
    // clang-format on
}

TEST(ReadResponseChoices, NothingWithoutAProduct) {
    FakeWindowSystem fake;
    fillConsole(fake);
    fake.control(CB_PRODUCT).items[0].selected = false;
    EXPECT_EQ(readResponseChoices(fake), std::nullopt);
    EXPECT_TRUE(sameCalls({{Via::Send, CB_PRODUCT, "querySelection", "-1"}}, fake.calls));
}

// Texts come as the controls' buffers hold them: 99 bytes of an item, 259 of the directory.
TEST(ReadResponseChoices, TextsAreCutAsTheBuffersCutThem) {
    FakeWindowSystem fake;
    fillConsole(fake);
    fake.control(CB_PRODUCT).items[0].text = std::string(150, 'P');
    fake.control(LB_COMPONENTS).items[1].text = std::string(150, 'C');
    fake.control(EF_FILE_DIRECTORY).textLimit = 400;
    fake.userType(EF_FILE_DIRECTORY, "C:\\" + std::string(300, 'D'));

    const std::optional<ResponseChoices> choices = readResponseChoices(fake);

    ASSERT_TRUE(choices.has_value());
    EXPECT_EQ(choices->productText, std::string(99, 'P'));
    EXPECT_EQ(choices->components, std::vector<std::string>{std::string(99, 'C')});
    EXPECT_EQ(choices->directory, "C:\\" + std::string(256, 'D'));
}

class WriteResponseFile : public SaveFixture {};

// The file exists and is empty, as a file opened for writing and left alone would be.
TEST_F(WriteResponseFile, WithoutAProductWritesAnEmptyFileAndShowsNothing) {
    window_.control(CB_PRODUCT).items[0].selected = false;
    writeFile(path("old.rsp"), "old bytes", 0644);
    EXPECT_TRUE(writeResponseFile(window_, path("old.rsp"), CodeSet()));
    EXPECT_EQ(contentOf(path("old.rsp")), "");
    EXPECT_TRUE(window_.boxes.empty());
}

TEST_F(WriteResponseFile, WritesTheChoicesAsComposed) {
    EXPECT_TRUE(writeResponseFile(window_, path("new.rsp"), CodeSet()));
    EXPECT_EQ(contentOf(path("new.rsp")), written_);
    EXPECT_TRUE(window_.boxes.empty());
}

}  // namespace
}  // namespace kx7::test
