/*
 * Drives MainDialog through a FakeWindowSystem that records each call the dialog makes and how it
 * came: dispatched, sent, posted or called directly. The fake holds posted messages until pump
 * delivers them. Tests either compare the recorded calls with an expected sequence, or act as the
 * user (select, type, click) and check the controls afterwards. The fixture's start loads the
 * procedure and pumps once. This puts the component list, filled only when the posted selection
 * arrives, in place before a test acts.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dialog/main_dialog.h"
#include "tests/support/call_sequence.h"

namespace kx7::test {
namespace {

// The control id recorded for direct calls that target no control, such as loadString.
constexpr std::uint16_t DESKTOP = 0;

class MainDialogTest : public ::testing::Test {
  protected:
    void start() {
        fake_.load(dialog_.procedure());
        fake_.pump();
    }
    bool send(const DialogMessage& message) { return dialog_.procedure(fake_, message); }

    FakeWindowSystem fake_;
    MainDialog dialog_{CodeSet()};
};

TEST_F(MainDialogTest, InitialisationInsertsSortedProductsAndPostsItsThreeMessages) {
    // Only loaded, not pumped, so the recorded calls are just those made while handling
    // InitDialog.
    fake_.load(dialog_.procedure());
    // Sorted insertion moves earlier items, so each handle is set at the index just answered.
    const std::vector<Call> expected = {
        {Via::Dispatch, DLG_RESPONSE, "InitDialog", ""},
        {Via::Call, DESKTOP, "loadString", "402, 100"},
        {Via::Send, CB_PRODUCT, "insertItem", "-2, ++HubProd++"},
        {Via::Send, CB_PRODUCT, "setItemHandle", "0, 0"},
        {Via::Call, DESKTOP, "loadString", "403, 100"},
        {Via::Send, CB_PRODUCT, "insertItem", "-2, ++LoneProd++"},
        {Via::Send, CB_PRODUCT, "setItemHandle", "1, 1"},
        {Via::Call, DESKTOP, "loadString", "404, 100"},
        {Via::Send, CB_PRODUCT, "insertItem", "-2, ++KitProd++"},
        {Via::Send, CB_PRODUCT, "setItemHandle", "1, 2"},
        {Via::Call, DESKTOP, "loadString", "405, 100"},
        {Via::Send, CB_PRODUCT, "insertItem", "-2, ++ConsoleProd++"},
        {Via::Send, CB_PRODUCT, "setItemHandle", "0, 3"},
        {Via::Call, DESKTOP, "loadString", "406, 100"},
        {Via::Send, CB_PRODUCT, "insertItem", "-2, ++GateLoneProd++"},
        {Via::Send, CB_PRODUCT, "setItemHandle", "1, 4"},
        {Via::Call, DESKTOP, "loadString", "407, 100"},
        {Via::Send, CB_PRODUCT, "insertItem", "-2, ++GateFleetProd++"},
        {Via::Send, CB_PRODUCT, "setItemHandle", "1, 5"},
        {Via::Call, DESKTOP, "loadString", "408, 100"},
        {Via::Send, CB_PRODUCT, "insertItem", "-2, ++ReachProd++"},
        {Via::Send, CB_PRODUCT, "setItemHandle", "6, 6"},
        {Via::Post, CB_PRODUCT, "SelectItem", "0, 1"},
        {Via::Post, EF_FILE_DIRECTORY, "SetTextLimit", "260"},
        {Via::Post, CK_UPDATE_CONFIG, "SetCheck", "1"},
    };
    // Handles are the product rows 0 to 6 in load order, while indexes follow the text order.
    // ++KitProd++ sorts between ++HubProd++ and ++LoneProd++, so it is answered index 1 and takes
    // handle 2. ++ConsoleProd++ sorts first, so it gets index 0 and handle 3. The three posts come
    // after every insertion.
    EXPECT_TRUE(sameCalls(expected, fake_.calls));
    EXPECT_TRUE(fake_.itemTexts(LB_COMPONENTS).empty())
        << "nothing fills the components before the loop runs";

    // After clearing, pumping records only what the posted messages cause. The notification reads
    // item 0's handle and refills the components with that product's two strings.
    fake_.calls.clear();
    fake_.pump();
    const std::vector<Call> afterLoop = {
        {Via::Dispatch, DLG_RESPONSE, "ControlNotify", "750, 4"},
        {Via::Send, CB_PRODUCT, "querySelection", "-1"},
        {Via::Send, CB_PRODUCT, "queryItemHandle", "0"},
        {Via::Send, LB_COMPONENTS, "deleteAll", ""},
        {Via::Call, DESKTOP, "loadString", "420, 100"},
        {Via::Send, LB_COMPONENTS, "insertItem", "-1, ++LensComp++"},
        {Via::Call, DESKTOP, "loadString", "424, 100"},
        {Via::Send, LB_COMPONENTS, "insertItem", "-1, ++GuideComp++"},
    };
    EXPECT_TRUE(sameCalls(afterLoop, fake_.calls));
}

TEST_F(MainDialogTest, StartsWithTheFirstProductByTextAndTheDefaultOptions) {
    start();
    EXPECT_EQ(
        fake_.itemTexts(CB_PRODUCT),
        (std::vector<std::string>{"++ConsoleProd++", "++GateFleetProd++", "++GateLoneProd++",
                                  "++HubProd++", "++KitProd++", "++LoneProd++", "++ReachProd++"}));
    EXPECT_EQ(fake_.selectedIndexes(CB_PRODUCT), std::vector<int>{0});
    // Item 0 carries handle 3, so the row number stayed with its text through the sorted
    // insertion.
    EXPECT_EQ(fake_.control(CB_PRODUCT).items[0].handle, 3u);
    EXPECT_EQ(fake_.itemTexts(LB_COMPONENTS),
              (std::vector<std::string>{"++LensComp++", "++GuideComp++"}));
    EXPECT_TRUE(fake_.selectedIndexes(LB_COMPONENTS).empty());
    EXPECT_TRUE(fake_.control(CK_UPDATE_CONFIG).checked);
    EXPECT_FALSE(fake_.control(CK_SAVE_BACKUP).checked);
    EXPECT_EQ(fake_.control(EF_FILE_DIRECTORY).text, "C:\\PENTAK");
    EXPECT_EQ(fake_.control(EF_FILE_DIRECTORY).textLimit, 260);
    EXPECT_FALSE(fake_.ended());
}

TEST_F(MainDialogTest, ChoosingAProductListsItsComponentsUnselected) {
    start();
    // A component is selected first so the test can show that changing product clears the
    // selection.
    fake_.userSelect(LB_COMPONENTS, 1);
    fake_.userSelect(CB_PRODUCT, 3);  // ++HubProd++
    EXPECT_EQ(
        fake_.itemTexts(LB_COMPONENTS),
        (std::vector<std::string>{"++ToolboxComp++", "++GaugeComp++", "++LensComp++",
                                  "++DeskComp++", "++GuideComp++", "++CodeSetAComp++",
                                  "++CodeSetBComp++", "++CodeSetCComp++", "++CodeSetDComp++"}));
    EXPECT_TRUE(fake_.selectedIndexes(LB_COMPONENTS).empty());
}

TEST_F(MainDialogTest, ARefusedProductIsSkippedAndTheRestKeepTheirRows) {
    // The first product inserted is refused, which would have taken row 0. The other six must each
    // keep their own row rather than shift down into it.
    fake_.refusedItems = {"++HubProd++"};
    start();
    EXPECT_EQ(fake_.itemTexts(CB_PRODUCT).size(), 6u);
    for (const auto& item : fake_.control(CB_PRODUCT).items) {
        EXPECT_NE(item.handle, 0u) << item.text << " took the refused product's row";
    }
}

TEST_F(MainDialogTest, OnlyProductSelectionsChangeTheComponentList) {
    start();
    fake_.calls.clear();
    // A component-list selection and a product notification with a code other than CBN_LBSELECT
    // are both answered as handled, but neither makes any call.
    EXPECT_TRUE(send(ControlNotify{LB_COMPONENTS, CBN_LBSELECT}));
    EXPECT_TRUE(send(ControlNotify{CB_PRODUCT, 1}));
    EXPECT_TRUE(fake_.calls.empty());

    // With every product deselected, the notification finds no selection and leaves the two
    // components as they were.
    for (auto& item : fake_.control(CB_PRODUCT).items) {
        item.selected = false;
    }
    EXPECT_TRUE(send(ControlNotify{CB_PRODUCT, CBN_LBSELECT}));
    EXPECT_EQ(fake_.itemTexts(LB_COMPONENTS).size(), 2u)
        << "nothing selected leaves the list as it was";
}

TEST_F(MainDialogTest, CommandsOtherThanSaveAndExitDoNothingAndCancelDoesNotClose) {
    start();
    fake_.calls.clear();
    // Each command is reported as handled, yet produces no call even after the queue is pumped.
    for (std::uint16_t id : {DID_OK, DID_CANCEL, PB_HELP, std::uint16_t{9999}}) {
        EXPECT_TRUE(send(Command{id}));
    }
    fake_.pump();
    EXPECT_TRUE(fake_.calls.empty());
    EXPECT_FALSE(fake_.ended());
}

TEST_F(MainDialogTest, ExitPostsCloseWhichTheDefaultProcedureEnds) {
    start();
    EXPECT_TRUE(send(Command{PB_EXIT}));
    EXPECT_FALSE(fake_.ended()) << "posted: the close comes after the command";
    fake_.pump();
    EXPECT_TRUE(fake_.ended());
    // Exit ends the dialog without asking: no message box is shown.
    EXPECT_TRUE(fake_.boxes.empty());
}

// Enter pressed at once after Exit reaches the procedure before the posted close does: the
// window is going away, so it must not start a save.
TEST_F(MainDialogTest, NoCommandIsTakenOnceExitHasBeenPressed) {
    start();
    EXPECT_TRUE(send(Command{PB_EXIT}));
    EXPECT_TRUE(send(Command{PB_SAVE}));
    EXPECT_TRUE(send(Command{PB_EXIT}));
    // Neither the Save nor the second Exit sent after the first Exit opens a file dialog or a box.
    fake_.pump();
    EXPECT_TRUE(fake_.ended());
    EXPECT_TRUE(fake_.fileDialogs.empty());
    EXPECT_TRUE(fake_.boxes.empty());
}

TEST_F(MainDialogTest, HelpGoesToTheDefaultProcedure) {
    start();
    // The help request records the control focused before the click, not the Help button.
    fake_.setFocus(LB_COMPONENTS);
    fake_.userClick(PB_HELP);
    ASSERT_EQ(fake_.helpRequests.size(), 1u);
    EXPECT_EQ(fake_.helpRequests[0].control, LB_COMPONENTS);
}

TEST_F(MainDialogTest, SaveWithARejectedDirectoryShowsItsMessageAndAsksForNoFile) {
    start();
    // This directory is rejected. The queued answer dismisses the one box expected. Focus then
    // returns to the entry field, no file dialog opens, and the typed text is kept.
    fake_.userType(EF_FILE_DIRECTORY, "A:\\PENTAK");
    fake_.messageBoxAnswers = {MBID_OK};
    fake_.userClick(PB_SAVE);
    ASSERT_EQ(fake_.boxes.size(), 1u);
    EXPECT_EQ(fake_.boxes[0].text.substr(0, 9), "VPQ0001E:");
    EXPECT_EQ(fake_.focus(), EF_FILE_DIRECTORY);
    EXPECT_TRUE(fake_.fileDialogs.empty());
    EXPECT_EQ(fake_.control(EF_FILE_DIRECTORY).text, "A:\\PENTAK");
    EXPECT_FALSE(fake_.ended());
}

// The Enter key reaches the procedure as the default button's command: the same save.
TEST_F(MainDialogTest, SaveThroughTheProcedureWritesTheChosenFileAndKeepsEveryChoice) {
    // mkdtemp replaces the trailing XXXXXX in place, so dir then names the folder it created.
    std::string dir = std::filesystem::temp_directory_path() / "kx7dlgXXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string file = dir + "/console.rsp";
    start();
    fake_.userSelect(LB_COMPONENTS, 1);
    // Selecting 1 then 0 leaves both selected, as the later check for {0, 1} shows.
    fake_.userSelect(LB_COMPONENTS, 0);
    fake_.fileDialogAnswers = {file};
    // userCommand delivers PB_SAVE straight to the procedure, as Enter does. The queued name
    // answers the file dialog.
    fake_.userCommand(PB_SAVE);

    std::ifstream written(file, std::ios::binary);
    std::ifstream golden(KX7_TEST_DATA_DIR "/console-example.rsp", std::ios::binary);
    std::stringstream writtenBytes, goldenBytes;
    writtenBytes << written.rdbuf();
    goldenBytes << golden.rdbuf();
    // Compared byte for byte with the golden file, so line ends and every character must match.
    EXPECT_EQ(writtenBytes.str(), goldenBytes.str());
    EXPECT_TRUE(fake_.boxes.empty());
    // After a successful save, the save command keeps no response path.
    EXPECT_TRUE(dialog_.saveCommand().responsePath().empty());
    EXPECT_EQ(fake_.selectedIndexes(LB_COMPONENTS), (std::vector<int>{0, 1}));
    EXPECT_EQ(fake_.selectedIndexes(CB_PRODUCT), std::vector<int>{0});
    EXPECT_FALSE(fake_.ended());
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kx7::test
