/*
 * Checks the program's start-up routine, runProgram, against a platform that records each call it
 * receives in order and hands all dialog work to an in-memory window system. The first test
 * compares the whole call sequence, the help data and the switch entry passed along. The second
 * takes the help instance away and checks that the later help calls vanish and no message box
 * appears. The third checks how the help library path is built from the executable path.
 */
#include <gtest/gtest.h>

#include "dialog/startup.h"
#include "tests/support/call_sequence.h"

namespace kx7::test {
namespace {

// Records start-up's calls to the platform in order; the dialog runs on the in-memory window
// system.
class RecordingPlatform : public Platform {
  public:
    // The fake is held by reference, so it must outlive this platform; each test declares the fake
    // before the platform for that reason.
    explicit RecordingPlatform(FakeWindowSystem& fake) : fake_(fake) {}

    // Returned by executablePath; the first test expects the help library
    // /opt/kx7/bin/KX7RESP.HLP, which is this directory with KX7RESP.HLP in place of the
    // executable's name.
    std::optional<std::string> executable = "/opt/kx7/bin/kx7resp";
    // What createHelpInstance returns; setting it to false is how the second test runs start-up
    // without help.
    bool helpAvailable = true;
    HelpInit helpInit;
    SwitchEntry switchEntry{};
    std::vector<Call> calls;  // the platform's own; the dialog's go to the fake

    // The comma operator records the call first and then returns the fake, so every override notes
    // its call before it does anything else.
    Desktop& initialize() override { return note("initialize"), fake_; }
    void createMessageQueue() override { note("createMessageQueue"); }
    std::optional<std::string> executablePath() override {
        return note("executablePath"), executable;
    }
    bool createHelpInstance(const HelpInit& init) override {
        note("createHelpInstance", init.libraryPath);
        helpInit = init;
        return helpAvailable;
    }
    DialogWindow& loadDialog(DialogProcedure procedure, const CodeSet&) override {
        note("loadDialog");
        fake_.load(std::move(procedure));
        return fake_;
    }
    void addSwitchEntry(const SwitchEntry& entry) override {
        note("addSwitchEntry");
        switchEntry = entry;
    }
    void associateHelpInstance() override { note("associateHelpInstance"); }
    // Stands in for the modal loop: runs the fake's pump and then clicks PB_EXIT, so runProgram
    // returns without a real user; the first test's last check expects this click to end the loop.
    void processDialog() override {
        note("processDialog");
        fake_.pump();
        fake_.userClick(PB_EXIT);
    }
    void destroyHelpInstance() override { note("destroyHelpInstance"); }
    void destroyMessageQueue() override { note("destroyMessageQueue"); }
    void terminate() override { note("terminate"); }

  private:
    // Every platform call is stored as Via::Call with 0 in its second field, the same shape as the
    // expected list in the first test.
    void note(const char* what, std::string args = {}) {
        calls.push_back({Via::Call, 0, what, std::move(args)});
    }
    FakeWindowSystem& fake_;
};

TEST(Startup, SetsUpRunsTheDialogAndTearsDownInReverse) {
    FakeWindowSystem fake;
    RecordingPlatform platform(fake);
    // A full run of set-up, dialog and tear-down returns 0.
    EXPECT_EQ(runProgram(platform, CodeSet()), 0);
    const std::vector<Call> expected = {
        {Via::Call, 0, "initialize", ""},
        {Via::Call, 0, "createMessageQueue", ""},
        {Via::Call, 0, "executablePath", ""},
        {Via::Call, 0, "createHelpInstance", "/opt/kx7/bin/KX7RESP.HLP"},
        {Via::Call, 0, "loadDialog", ""},
        {Via::Call, 0, "addSwitchEntry", ""},
        {Via::Call, 0, "associateHelpInstance", ""},
        {Via::Call, 0, "processDialog", ""},
        {Via::Call, 0, "destroyHelpInstance", ""},
        {Via::Call, 0, "destroyMessageQueue", ""},
        {Via::Call, 0, "terminate", ""},
    };
    EXPECT_TRUE(sameCalls(expected, platform.calls));
    EXPECT_EQ(platform.helpInit.windowTitle, "ORV KX7 Create Installation Response File");
    EXPECT_TRUE(platform.switchEntry.visible);
    EXPECT_EQ(platform.switchEntry.title, "");
    EXPECT_TRUE(fake.ended()) << "the modal loop ended through the default procedure's close";
}

TEST(Startup, WithoutAHelpInstanceTheDialogStillRunsAndNothingIsShown) {
    FakeWindowSystem fake;
    RecordingPlatform platform(fake);
    platform.helpAvailable = false;
    EXPECT_EQ(runProgram(platform, CodeSet()), 0);
    // The loop checks only that the two help calls that need a live instance are absent;
    // createHelpInstance itself is still expected to be asked.
    for (const auto& call : platform.calls) {
        EXPECT_NE(call.what, "associateHelpInstance");
        EXPECT_NE(call.what, "destroyHelpInstance");
    }
    // No box at all means the missing help is not reported to the user.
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
    // In each case the executable's own name is replaced by KX7RESP.HLP: an absolute path keeps
    // its directory, a file at the root keeps the slash, and a bare name or no path at all gives
    // the bare library name.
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
