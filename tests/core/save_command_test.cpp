/*
 * Runs SaveCommand end to end against the fake window system and a real temporary directory from
 * SaveFixture. run shows a file dialog, asks before replacing an existing file, writes the
 * response file and reports failures. Each test queues answers for the file dialog and message
 * box, then checks the dialogs shown, the box texts, the file's content and mode against written_,
 * and responsePath, which carries a declined name into the next run's dialog. The later tests use
 * special files and an unprivileged user so that opening or writing fails, and they leave the rest
 * of the check to the fixture's expectFailedOnceThenSavedAgain.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "dialog/save_command.h"
#include "tests/support/save_fixture.h"

namespace kx7 {
namespace {

namespace fs = std::filesystem;
using test::chooseProduct;
using test::contentOf;
using test::FakeWindowSystem;
using test::modeOf;
using test::OVERWRITE_TEXT;
using test::writeFile;

const std::string TITLE = "ORV KX7 Create Installation Response File";

class SaveCommand : public test::SaveFixture {};

TEST_F(SaveCommand, NewNameIsWrittenAsChosenAndTheNextDialogStartsEmpty) {
    // std::nullopt is a cancelled dialog; the second run's dialog still starts empty because the
    // successful save left responsePath empty.
    window_.fileDialogAnswers = {path("response"), std::nullopt};

    save_.run(window_);

    ASSERT_EQ(window_.fileDialogs.size(), 1u);
    const FileDialogRequest& request = window_.fileDialogs[0];
    EXPECT_EQ(request.flags, 0xA01u);
    EXPECT_EQ(request.title, TITLE);
    EXPECT_EQ(request.initialName, "");
    EXPECT_TRUE(window_.boxes.empty());
    EXPECT_EQ(contentOf(path("response")), written_);
    // The directory holds just this one file, so the name was used exactly as chosen.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
        << "no extension is added";
    EXPECT_EQ(save_.responsePath(), "");

    save_.run(window_);
    EXPECT_EQ(initialNames(), (std::vector<std::string>{"", ""}));
}

// A 150-character directory plus a 150-character file name makes a path of over 300 characters,
// and it must be written in full.
TEST_F(SaveCommand, LongNameIsNeverCut) {
    const std::string sub = path(std::string(150, 'd'));
    fs::create_directory(sub);
    const std::string name = sub + "/" + std::string(150, 'f');
    window_.fileDialogAnswers = {name};

    save_.run(window_);

    EXPECT_TRUE(window_.boxes.empty());
    EXPECT_EQ(contentOf(name), written_);
}

TEST_F(SaveCommand, ExistingFileIsReplacedAfterYes) {
    struct Row {
        mode_t before;
        mode_t after;  // the owner may read and write; the group's and others' bits stay
    };
    // clang-format off
    // mode before  mode after
    const Row rows[] = {
        {0640,        0640},
        {0444,        0644},
        {0454,        0654},
        {0400,        0600},
        {0000,        0600},
        {0200,        0600},
    };
    // clang-format on
    for (const Row& row : rows) {
        // Each row gets a fresh window and SaveCommand, so no declined name carries over. The
        // content must equal written_ exactly, so none of the 5000 old bytes may remain.
        SCOPED_TRACE(testing::Message() << "mode " << std::oct << row.before);
        const std::string name = path("old.rsp");
        writeFile(name, std::string(5000, 'x'), row.before);
        FakeWindowSystem window;
        kx7::SaveCommand save{kx7::CodeSet()};
        chooseProduct(window);
        window.fileDialogAnswers = {name};
        window.messageBoxAnswers = {MBID_YES};

        save.run(window);

        ASSERT_EQ(window.boxes.size(), 1u);
        EXPECT_EQ(window.boxes[0].text, OVERWRITE_TEXT);
        EXPECT_EQ(window.boxes[0].style, 0x4014);
        EXPECT_EQ(contentOf(name), written_);
        // The owner's read and write bits are added, so 0444 becomes 0644 and 0000 becomes 0600.
        EXPECT_EQ(modeOf(name), row.after);
        EXPECT_EQ(save.responsePath(), "");
    }
}

// No, or a question that could not be shown, brings the file dialog back with the name.
TEST_F(SaveCommand, AnythingButYesOffersTheNameAgain) {
    for (bool questionShown : {true, false}) {
        SCOPED_TRACE(questionShown ? "answered No" : "question not shown");
        const std::string declined = path("keep.rsp");
        const std::string other = path("other.rsp");
        writeFile(declined, "kept", 0644);
        FakeWindowSystem window;
        chooseProduct(window);
        if (questionShown) {
            window.messageBoxAnswers = {MBID_NO};
        } else {
            // An empty override for the confirm message keeps the question from being shown; that
            // case sounds one alarm and, like No, brings the dialog back.
            window.messageOverrides[MSG_CONFIRM_OVERWRITE] = "";
        }
        window.fileDialogAnswers = {declined, other};

        kx7::SaveCommand(kx7::CodeSet()).run(window);

        EXPECT_EQ(window.fileDialogs.size(), 2u);
        EXPECT_EQ(window.fileDialogs.back().initialName, declined);
        EXPECT_EQ(contentOf(declined), "kept");
        EXPECT_EQ(contentOf(other), written_);
        EXPECT_EQ(window.alarms, questionShown ? 0 : 1);
        // other is removed, so the next pass finds no file there and is not asked about it.
        fs::remove(other);
    }
}

// Each No brings the dialog back with the same name, so the initial names run "", name, name, and
// the question is asked three times before Yes.
TEST_F(SaveCommand, NoTwiceThenYes) {
    const std::string name = path("old.rsp");
    writeFile(name, "old", 0644);
    window_.fileDialogAnswers = {name, name, name};
    window_.messageBoxAnswers = {MBID_NO, MBID_NO, MBID_YES};

    save_.run(window_);

    EXPECT_EQ(initialNames(), (std::vector<std::string>{"", name, name}));
    EXPECT_EQ(boxTexts(), (std::vector<std::string>(3, OVERWRITE_TEXT)));
    EXPECT_EQ(contentOf(name), written_);
    EXPECT_EQ(save_.responsePath(), "");
}

// Cancelling after No ends the run but keeps the declined name in responsePath; the next run's
// dialog starts with it, and its own cancel leaves it there.
TEST_F(SaveCommand, NoThenCancelKeepsTheDeclinedNameForTheNextSave) {
    const std::string name = path("old.rsp");
    writeFile(name, "old", 0644);
    window_.fileDialogAnswers = {name, std::nullopt, std::nullopt};
    window_.messageBoxAnswers = {MBID_NO};

    save_.run(window_);
    EXPECT_EQ(save_.responsePath(), name);
    save_.run(window_);

    EXPECT_EQ(initialNames(), (std::vector<std::string>{"", name, name}));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{OVERWRITE_TEXT});
    EXPECT_EQ(contentOf(name), "old");
    EXPECT_EQ(save_.responsePath(), name);
}

// A directory gets no overwrite question: the single OK only closes the error box, and nothing is
// created inside the directory.
TEST_F(SaveCommand, DirectoryIsNotAskedAboutAndFailsToOpen) {
    const std::string name = path("sub");
    fs::create_directory(name);
    window_.fileDialogAnswers = {name};
    window_.messageBoxAnswers = {MBID_OK};

    save_.run(window_);

    EXPECT_TRUE(fs::is_empty(name));
    expectFailedOnceThenSavedAgain(name, false);
}

// /dev/full exists and may be written, so the question comes; the full device refuses the
// content when the file is closed, and that is reported once.
TEST_F(SaveCommand, FullDiskIsReportedOnce) {
    const std::string name = "/dev/full";
    if (!fs::exists(name)) {
        GTEST_SKIP() << "no " << name;
    }
    const mode_t mode = modeOf(name);
    window_.fileDialogAnswers = {name};
    // Yes answers the overwrite question and OK closes the error box.
    window_.messageBoxAnswers = {MBID_YES, MBID_OK};

    save_.run(window_);

    EXPECT_EQ(modeOf(name), mode);
    expectFailedOnceThenSavedAgain(name, true);
}

// A named pipe is never replaced by a file, and nobody reading it must not freeze the
// dialog: the open without blocking fails (ENXIO, as the file layer's table shows) and the
// save says so.
TEST_F(SaveCommand, PipeWithoutAReaderFailsAtOnce) {
    const std::string name = path("pipe");
    ASSERT_EQ(mkfifo(name.c_str(), 0644), 0);
    window_.fileDialogAnswers = {name};
    window_.messageBoxAnswers = {MBID_YES, MBID_OK};

    save_.run(window_);

    // The pipe is still a pipe afterwards, not a file that replaced it.
    EXPECT_TRUE(fs::is_fifo(name));
    expectFailedOnceThenSavedAgain(name, true);
}

// Root may write anything, so these run as an unprivileged user (run_unprivileged.sh makes
// CTest start them so, with a fixture that user cannot change).
class SaveCommandUnprivileged : public SaveCommand {
  protected:
    // A fatal failure or a skip in SetUp keeps the test body from running. When
    // KX7_REQUIRE_UNPRIVILEGED is set, running as root fails instead of skipping.
    void SetUp() override {
        SaveCommand::SetUp();
        required_ = std::getenv("KX7_REQUIRE_UNPRIVILEGED") != nullptr;
        if (geteuid() == 0) {
            if (required_) {
                FAIL() << "still running as root";
            }
            GTEST_SKIP() << "root ignores permissions";
        }
        const char* fixture = std::getenv("KX7_UNPRIVILEGED_FIXTURE");
        // KX7_UNPRIVILEGED_FIXTURE names a prepared directory; without it the test's own directory
        // is used.
        fixture_ = fixture ? fixture : dir_;
    }

    bool required_ = false;
    std::string fixture_;
};

TEST_F(SaveCommandUnprivileged, NameInADirectoryThatMayNotBeWritten) {
    // The locked directory is made only when the fixture lacks it, with owner read and execute but
    // no write, so creating new.rsp inside it fails.
    const std::string locked = fixture_ + "/locked";
    if (!fs::exists(locked)) {
        fs::create_directory(locked);
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    }
    const std::string name = locked + "/new.rsp";
    window_.fileDialogAnswers = {name};
    window_.messageBoxAnswers = {MBID_OK};

    save_.run(window_);

    EXPECT_FALSE(fs::exists(name));
    expectFailedOnceThenSavedAgain(name, false);
}

// Making the file writable fails unnoticed, and the open that follows reports the name.
TEST_F(SaveCommandUnprivileged, ReadOnlyFileOfAnotherUser) {
    // This case needs a file owned by another user in the prepared fixture; it cannot be made
    // here.
    const std::string name = fixture_ + "/foreign.rsp";
    if (!fs::exists(name)) {
        if (required_) {
            FAIL() << "no " << name;
        }
        GTEST_SKIP() << "needs a read-only file of another user";
    }
    const std::string before = contentOf(name);
    const mode_t mode = modeOf(name);
    window_.fileDialogAnswers = {name};
    window_.messageBoxAnswers = {MBID_YES, MBID_OK};

    save_.run(window_);

    // Both the content and the mode stay as they were, because the failed attempt to make the file
    // writable is not reported on its own.
    EXPECT_EQ(contentOf(name), before);
    EXPECT_EQ(modeOf(name), mode);
    expectFailedOnceThenSavedAgain(name, true);
}

}  // namespace
}  // namespace kx7
