#include <gtest/gtest.h>

#include "dialog/startup.h"
#include "tests/support/fake_window_system.h"

namespace kx7::test {
namespace {

// Records start-up's calls into the fake's call list, so one table shows their order.
class RecordingPlatform : public Platform {
  public:
    explicit RecordingPlatform(FakeWindowSystem& fake) : fake_(fake) {}

    std::optional<std::string> executable = "/opt/kx7/bin/kx7resp";
    bool helpAvailable = true;
    HelpInit helpInit;
    SwitchEntry switchEntry{};

    Desktop& initialize() override { return note("WinInitialize"), fake_; }
    void createMessageQueue() override { note("WinCreateMsgQueue"); }
    std::optional<std::string> executablePath() override {
        return note("DosQueryModuleName"), executable;
    }
    bool createHelpInstance(const HelpInit& init) override {
        note("WinCreateHelpInstance", init.libraryPath);
        helpInit = init;
        return helpAvailable;
    }
    DialogWindow& loadDialog(DialogProcedure procedure) override {
        note("WinLoadDlg");
        fake_.load(procedure);
        return fake_;
    }
    void addSwitchEntry(const SwitchEntry& entry) override {
        note("WinAddSwitchEntry");
        switchEntry = entry;
    }
    void associateHelpInstance() override { note("WinAssociateHelpInstance"); }
    void processDialog() override {
        note("WinProcessDlg");
        fake_.pump();
        fake_.userClick(PB_EXIT);
    }
    void destroyHelpInstance() override { note("WinDestroyHelpInstance"); }
    void destroyMessageQueue() override { note("WinDestroyMsgQueue"); }
    void terminate() override { note("WinTerminate"); }

  private:
    void note(const char* what, std::string args = {}) {
        fake_.calls.push_back({Via::Call, 0, what, std::move(args)});
    }
    FakeWindowSystem& fake_;
};

std::vector<Call> startupCalls(const std::vector<Call>& calls) {
    std::vector<Call> out;
    for (const auto& call : calls) {
        if (call.what.rfind("Win", 0) == 0 || call.what.rfind("Dos", 0) == 0) {
            if (call.what != "WinLoadString" || call.args == "400, 100") {
                out.push_back(call);
            }
        }
    }
    return out;
}

TEST(Startup, SetsUpRunsTheDialogAndTearsDownInReverse) {
    FakeWindowSystem fake;
    RecordingPlatform platform(fake);
    EXPECT_EQ(runProgram(platform), 0);
    const std::vector<Call> expected = {
        {Via::Call, 0, "WinInitialize", ""},
        {Via::Call, 0, "WinCreateMsgQueue", ""},
        {Via::Call, 0, "DosQueryModuleName", ""},
        {Via::Call, 0, "WinLoadString", "400, 100"},
        {Via::Call, 0, "WinCreateHelpInstance", "/opt/kx7/bin/KX7RESP.HLP"},
        {Via::Call, 0, "WinLoadDlg", ""},
        {Via::Call, 0, "WinAddSwitchEntry", ""},
        {Via::Call, 0, "WinAssociateHelpInstance", ""},
        {Via::Call, 0, "WinProcessDlg", ""},
        {Via::Call, DLG_RESPONSE, "WinDefDlgProc", "WM_CLOSE"},
        {Via::Call, 0, "WinDestroyHelpInstance", ""},
        {Via::Call, 0, "WinDestroyMsgQueue", ""},
        {Via::Call, 0, "WinTerminate", ""},
    };
    EXPECT_TRUE(sameCalls(expected, startupCalls(fake.calls)));
    EXPECT_EQ(platform.helpInit.helpTable, HELP_TABLE_MAIN);
    EXPECT_EQ(platform.helpInit.windowTitle, "ORV KX7 Create Installation Response File");
    EXPECT_FALSE(platform.helpInit.showPanelIds);
    EXPECT_TRUE(platform.switchEntry.visible && platform.switchEntry.jumpable);
    EXPECT_TRUE(fake.ended());
}

TEST(Startup, WithoutAHelpInstanceTheDialogStillRunsAndNothingIsShown) {
    FakeWindowSystem fake;
    RecordingPlatform platform(fake);
    platform.helpAvailable = false;
    EXPECT_EQ(runProgram(platform), 0);
    for (const auto& call : fake.calls) {
        EXPECT_NE(call.what, "WinAssociateHelpInstance");
        EXPECT_NE(call.what, "WinDestroyHelpInstance");
    }
    EXPECT_TRUE(fake.boxes.empty());
    EXPECT_TRUE(fake.ended());
}

TEST(Startup, HelpLibraryLiesBesideTheExecutable) {
    // A directory longer than the old 260-byte buffer could hold is kept whole.
    const std::string deep = "/opt/" + std::string(300, 'd') + "/";
    struct Case {
        std::optional<std::string> executable;
        std::string expected;
    };
    const Case cases[] = {
        {"/opt/apps/kx7resp", "/opt/apps/KX7RESP.HLP"},
        {"/kx7resp", "/KX7RESP.HLP"},
        {"kx7resp", "KX7RESP.HLP"},
        {std::nullopt, "KX7RESP.HLP"},
        {deep + "kx7resp", deep + "KX7RESP.HLP"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(helpLibraryPathFor(c.executable), c.expected);
    }
}

}  // namespace
}  // namespace kx7::test
