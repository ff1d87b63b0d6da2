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
    NoFile,     // nothing was created
    Empty,      // created, and not one byte reached it
    Prefix,     // the start of the file, cut short
    Unchanged,  // the file, its content and its mode as they were
};

struct FaultRow {
    std::string_view test;
    Condition condition;
    std::string_view name;  // in the directory that the condition gives
    bool exists;            // the overwrite question comes, and is answered Yes
    Left left;
};

// clang-format off
//  test                       condition                   name                exists  left
constexpr FaultRow FAULTS[] = {
    {"MissingParent",          Condition::None,            "missing/new.rsp",  false,  Left::NoFile},
    {"FullFileSystem",         Condition::FullFileSystem,  "new.rsp",          false,  Left::Empty},
    {"FileSizeLimit",          Condition::FileSizeLimit,   "new.rsp",          false,  Left::Prefix},
    {"ImmutableReadOnlyFile",  Condition::Immutable,       "readonly.rsp",     true,   Left::Unchanged},
    {"ImmutableWritableFile",  Condition::Immutable,       "writable.rsp",     true,   Left::Unchanged},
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
};

TEST_P(SaveFault, IsReportedOnceAndTheNextSaveWorks) {
    const FaultRow& row = GetParam();
    std::string missing;
    const std::optional<std::string> place = placeOf(row.condition, missing);
    if (!place) {
        GTEST_SKIP() << "needs " << missing;
    }
    const std::string name = *place + "/" + std::string(row.name);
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
        case Left::Empty:
            EXPECT_TRUE(fs::exists(name));
            EXPECT_EQ(contentOf(name), "");
            break;
        case Left::Prefix: {
            const std::string content = contentOf(name);
            EXPECT_LT(content.size(), written_.size());
            EXPECT_TRUE(written_.starts_with(content));
            break;
        }
        case Left::Unchanged:
            EXPECT_EQ(contentOf(name), contentBefore);
            EXPECT_EQ(modeOf(name), modeBefore);
            break;
    }
    expectFailedOnceThenSavedAgain(name, row.exists);
}

INSTANTIATE_TEST_SUITE_P(Faults, SaveFault, ::testing::ValuesIn(FAULTS),
                         [](const ::testing::TestParamInfo<FaultRow>& info) {
                             return std::string(info.param.test);
                         });

}  // namespace
}  // namespace kx7::test
