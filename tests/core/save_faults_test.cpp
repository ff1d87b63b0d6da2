// Saves that the file system refuses, each through the Save command and a real file. Some
// faults need what a test cannot set up for itself; CTest runs those rows through what sets
// them up (tests/CMakeLists.txt), and run alone they are skipped.
//
// Other faults of this kind are in save_command_test.cpp, with the same final check: a name
// that is a directory (DirectoryIsNotAskedAboutAndFailsToOpen), a full device
// (FullDiskIsReportedOnce) and permission denied for a user who is not root
// (SaveCommandUnprivileged.*).

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "dialog/save_command.h"
#include "tests/support/save_fixture.h"

namespace kx7::test {
namespace {

namespace fs = std::filesystem;

enum class Condition {
    None,            // the test's own directory
    FullFileSystem,  // KX7_FULL_DIR: a file system without a free byte
    FileSizeLimit,   // the test's own directory, under a file size limit below the file's size
    Immutable,       // KX7_IMMUTABLE_DIR: files that even root cannot change
};

enum class Left {
    NoFile,     // nothing under the name
    Unchanged,  // the old file, its content and its mode as they were
};

struct FaultRow {
    std::string_view test;
    Condition condition;
    std::string_view name;  // in the directory that the condition gives
    bool exists;            // the overwrite question comes, and is answered Yes
    mode_t mode;            // of the good file the test puts there first; 0: the wrapper's
    Left left;
};

// A good response file, as an earlier save left it: bigger than the file size limit and
// than what is free on the full file system.
constexpr std::size_t GOOD_FILE_SIZE = 835;

// clang-format off
//  test                         condition                   name                exists  mode   left
constexpr FaultRow FAULTS[] = {
    {"MissingParent",            Condition::None,            "missing/new.rsp",  false,  0,     Left::NoFile},
    {"FullFileSystem",           Condition::FullFileSystem,  "new.rsp",          false,  0,     Left::NoFile},
    {"FullFileSystemOverwrite",  Condition::FullFileSystem,  "good.rsp",         true,   0444,  Left::Unchanged},
    {"FileSizeLimit",            Condition::FileSizeLimit,   "new.rsp",          false,  0,     Left::NoFile},
    {"FileSizeLimitOverwrite",   Condition::FileSizeLimit,   "good.rsp",         true,   0640,  Left::Unchanged},
    {"ImmutableReadOnlyFile",    Condition::Immutable,       "readonly.rsp",     true,   0,     Left::Unchanged},
    {"ImmutableWritableFile",    Condition::Immutable,       "writable.rsp",     true,   0,     Left::Unchanged},
};
// clang-format on
static_assert(std::ranges::all_of(FAULTS,
                                  [](const FaultRow& row) {
                                      return row.exists == (row.left == Left::Unchanged);
                                  }),
              "only an existing file has a content and a mode to keep");

class SaveFault : public SaveFixture, public ::testing::WithParamInterface<FaultRow> {
  protected:
    // The directory in which the row's fault is in place; nothing when it is not.
    std::optional<std::string> placeOf(Condition condition, std::string& missing) const {
        switch (condition) {
            case Condition::None:
                return dir_;
            case Condition::FullFileSystem:
                return fromEnvironment("KX7_FULL_DIR", "a full file system", missing);
            case Condition::FileSizeLimit:
                if (fileSizeLimit().rlim_cur >= written_.size()) {
                    missing = "a file size limit below " + std::to_string(written_.size()) +
                              " bytes (prlimit --fsize=64:)";
                    return std::nullopt;
                }
                return dir_;
            case Condition::Immutable:
                return fromEnvironment("KX7_IMMUTABLE_DIR", "immutable files", missing);
        }
        return std::nullopt;
    }

    static std::optional<std::string> fromEnvironment(const char* variable, const char* what,
                                                      std::string& missing) {
        if (const char* value = std::getenv(variable)) {
            return value;
        }
        missing = std::string(what) + " in " + variable;
        return std::nullopt;
    }

    static rlimit fileSizeLimit() {
        rlimit limit{};
        EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
        return limit;
    }

    // The fault that the whole process meets is taken away before the next save.
    static void lift(Condition condition) {
        if (condition == Condition::FileSizeLimit) {
            rlimit limit = fileSizeLimit();
            limit.rlim_cur = limit.rlim_max;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        }
    }

    // Puts a good file at name while the fault is out of the way: the full file system gets
    // its room back for it and is filled up again, the file size limit is lifted and set again.
    static void placeGoodFile(const FaultRow& row, const std::string& dir,
                              const std::string& name) {
        const std::string good = goodFileContent();
        if (row.condition == Condition::FullFileSystem) {
            fs::remove(dir + "/filler");
            writeFile(name, good, row.mode);
            std::ofstream filler(dir + "/filler", std::ios::binary);
            filler << std::string(16384, '\0');
        } else {
            const rlimit limited = fileSizeLimit();
            lift(row.condition);
            writeFile(name, good, row.mode);
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        }
    }

    static std::string goodFileContent() {
        std::string content;
        while (content.size() + 10 <= GOOD_FILE_SIZE) {
            content += "*GOOD = 1\r\n";
        }
        content.resize(GOOD_FILE_SIZE, 'g');
        return content;
    }

    // Nothing of a save is left beside the file: its temporary files are hidden and removed.
    static void expectNoTemporaryFile(const std::string& dir) {
        for (const auto& entry : fs::directory_iterator(dir)) {
            EXPECT_FALSE(entry.path().filename().string().starts_with('.')) << entry.path();
        }
    }
};

TEST_P(SaveFault, IsReportedOnceAndTheNextSaveWorks) {
    const FaultRow& row = GetParam();
    std::string missing;
    const std::optional<std::string> place = placeOf(row.condition, missing);
    if (!place) {
        GTEST_SKIP() << "needs " << missing;
    }
    const std::string name = *place + "/" + std::string(row.name);
    if (row.mode != 0) {
        placeGoodFile(row, *place, name);
    }
    ASSERT_EQ(fs::exists(name), row.exists) << name;
    const std::string contentBefore = row.exists ? contentOf(name) : std::string();
    const mode_t modeBefore = row.exists ? modeOf(name) : 0;
    window_.fileDialogAnswers = {name};
    window_.messageBoxAnswers = {MBID_YES, MBID_OK};
    if (!row.exists) {
        window_.messageBoxAnswers.pop_front();
    }

    save_.run(window_);
    lift(row.condition);

    switch (row.left) {
        case Left::NoFile:
            EXPECT_FALSE(fs::exists(name));
            break;
        case Left::Unchanged:
            EXPECT_EQ(contentOf(name), contentBefore);
            EXPECT_EQ(modeOf(name), modeBefore);
            break;
    }
    if (fs::exists(*place)) {
        expectNoTemporaryFile(*place);
    }
    expectFailedOnceThenSavedAgain(name, row.exists);
}

INSTANTIATE_TEST_SUITE_P(Faults, SaveFault, ::testing::ValuesIn(FAULTS),
                         [](const ::testing::TestParamInfo<FaultRow>& info) {
                             return std::string(info.param.test);
                         });

}  // namespace
}  // namespace kx7::test
