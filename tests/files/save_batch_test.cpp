// Many files saved into one directory, all or nothing. The cases that need a full file system
// or immutable files run as separate CTest tests (tests/CMakeLists.txt); run alone they skip.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/save_batch.h"
#include "tests/files/file_fixture.h"

namespace kx7::files::test {
namespace {

namespace fs = std::filesystem;
constexpr std::size_t NO_FILE = BatchResult::NO_FILE;

void expectResult(const BatchResult& result, FileResult expected, std::size_t failed,
                  std::size_t renamed) {
    EXPECT_EQ(result.result, expected);
    EXPECT_EQ(result.failed, failed);
    EXPECT_EQ(result.renamed, renamed);
}

// The names in a directory with their bytes.
std::vector<std::pair<std::string, std::string>> contentsOf(const std::string& dir) {
    std::vector<std::pair<std::string, std::string>> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        found.emplace_back(
            name, entry.is_regular_file() && !entry.is_symlink() ? contentOf(entry.path()) : "");
    }
    std::ranges::sort(found);
    return found;
}

class Batch : public FileFixture {
  protected:
    // Three files of about 3 KB each, as a batch of response files would be.
    const std::string first_ = textOf('1', 70);
    const std::string second_ = textOf('2', 75);
    const std::string third_ = textOf('3', 80);
};

TEST_F(Batch, WritesEveryFileByteForByte) {
    writeFile(path("unrelated.txt"), old_, 0600);
    const BatchFile files[] = {{"b.rsp", second_}, {"a.rsp", first_}, {"c.rsp", third_}};

    expectResult(saveBatch(dir_, files, Existing::Keep), {}, NO_FILE, 3);

    EXPECT_EQ(
        contentsOf(dir_),
        (std::vector<std::pair<std::string, std::string>>{
            {"a.rsp", first_}, {"b.rsp", second_}, {"c.rsp", third_}, {"unrelated.txt", old_}}));
    EXPECT_EQ(modeOf(path("a.rsp")), 0644) << "0666 under the umask";
}

TEST_F(Batch, ReplacesExistingFilesOnlyWhenAllowed) {
    writeFile(path("b.rsp"), old_, 0444);
    const BatchFile files[] = {{"a.rsp", first_}, {"b.rsp", second_}};
    const auto before = contentsOf(dir_);

    expectResult(saveBatch(dir_, files, Existing::Keep), {FileStep::Inspect, EEXIST}, 1, 0);
    EXPECT_EQ(contentsOf(dir_), before);
    EXPECT_EQ(modeOf(path("b.rsp")), 0444);

    expectResult(saveBatch(dir_, files, Existing::Replace), {}, NO_FILE, 2);
    EXPECT_EQ(contentsOf(dir_), (std::vector<std::pair<std::string, std::string>>{
                                    {"a.rsp", first_}, {"b.rsp", second_}}));
    EXPECT_EQ(modeOf(path("b.rsp")), 0644) << "the old mode with the owner's read and write";
}

// A directory with many more entries than the batch has files is not read whole; its names
// are found all the same.
TEST_F(Batch, FindsAnExistingNameAmongManyOtherFiles) {
    for (int i = 0; i < 300; ++i) {
        writeFile(path("other" + std::to_string(i)), "", 0644);
    }
    writeFile(path("taken.rsp"), old_, 0644);
    const BatchFile files[] = {{"a.rsp", first_}, {"taken.rsp", second_}};

    expectResult(saveBatch(dir_, files, Existing::Keep), {FileStep::Inspect, EEXIST}, 1, 0);
    EXPECT_EQ(contentOf(path("taken.rsp")), old_);
    EXPECT_EQ(names().size(), 301u);
}

// A link under a name is replaced as a name, never followed out of the directory; a file
// with other hard links gets a new file under this name only.
TEST_F(Batch, LinksAreReplacedAsNames) {
    const std::string outside = path("outside.rsp");
    writeFile(outside, old_, 0644);
    fs::create_directory(path("out"));
    fs::create_symlink("../outside.rsp", path("out/link.rsp"));
    writeFile(path("out/linked.rsp"), old_, 0644);
    fs::create_hard_link(path("out/linked.rsp"), path("second-name.rsp"));
    const BatchFile files[] = {{"link.rsp", first_}, {"linked.rsp", second_}};

    expectResult(saveBatch(path("out"), files, Existing::Replace), {}, NO_FILE, 2);

    EXPECT_TRUE(S_ISREG(statusOf(path("out/link.rsp")).st_mode));
    EXPECT_EQ(contentOf(path("out/link.rsp")), first_);
    EXPECT_EQ(contentOf(outside), old_);
    EXPECT_EQ(contentOf(path("out/linked.rsp")), second_);
    EXPECT_EQ(contentOf(path("second-name.rsp")), old_);
}

// Refused before a byte is written: the batch's names, and what is already under them.
TEST_F(Batch, IsRefusedBeforeAnythingIsWritten) {
    fs::create_directory(path("taken-by-directory"));
    ASSERT_EQ(mkfifo(path("taken-by-fifo").c_str(), 0644), 0);
    writeFile(path("taken.rsp"), old_, 0644);
    struct Row {
        std::string_view name;  // the second of two files, after "a.rsp"
        Existing existing;
        FileResult result;
    };
    using namespace std::string_view_literals;
    const std::string tooLong(300, 'n');
    // clang-format off
    const Row rows[] = {
        {"",                   Existing::Replace, {FileStep::Inspect, EINVAL}},
        {".",                  Existing::Replace, {FileStep::Inspect, EINVAL}},
        {"..",                 Existing::Replace, {FileStep::Inspect, EINVAL}},
        {"sub/b.rsp",          Existing::Replace, {FileStep::Inspect, EINVAL}},
        {"/tmp/b.rsp",         Existing::Replace, {FileStep::Inspect, EINVAL}},
        {"b\0.rsp"sv,          Existing::Replace, {FileStep::Inspect, EINVAL}},
        {"a.rsp",              Existing::Replace, {FileStep::Inspect, EINVAL}},
        {tooLong,              Existing::Replace, {FileStep::Inspect, ENAMETOOLONG}},
        {"taken-by-directory", Existing::Replace, {FileStep::Inspect, EISDIR}},
        {"taken-by-fifo",      Existing::Replace, {FileStep::Kind, 0}},
        {"taken.rsp",          Existing::Keep,    {FileStep::Inspect, EEXIST}},
    };
    // clang-format on
    const auto before = contentsOf(dir_);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name));
        const BatchFile files[] = {{"a.rsp", first_}, {row.name, second_}};
        expectResult(saveBatch(dir_, files, row.existing), row.result, 1, 0);
        EXPECT_EQ(contentsOf(dir_), before);
    }
    const BatchFile files[] = {{"a.rsp", first_}};
    expectResult(saveBatch(path("missing"), files, Existing::Replace), {FileStep::Open, ENOENT},
                 NO_FILE, 0);
}

// The second file meets the file size limit: the first, already written under its temporary
// name, goes again, and the file that the batch would have replaced keeps its bytes.
TEST_F(Batch, FailurePartWayLeavesNoFileBehind) {
    writeFile(path("c.rsp"), old_, 0640);
    const std::string big = textOf('b', 200);
    const BatchFile files[] = {{"a.rsp", first_}, {"b.rsp", big}, {"c.rsp", third_}};
    const auto before = contentsOf(dir_);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit lowered{big.size() - 1, limit.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);

    const BatchResult result = saveBatch(dir_, files, Existing::Replace);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);

    expectResult(result, {FileStep::Write, EFBIG}, 1, 0);
    EXPECT_EQ(contentsOf(dir_), before);
    expectResult(saveBatch(dir_, files, Existing::Replace), {}, NO_FILE, 3);
}

std::optional<std::string> fromEnvironment(const char* variable) {
    if (const char* value = std::getenv(variable)) {
        return value;
    }
    return std::nullopt;
}

class BatchOnFullFileSystem : public Batch {};

// A 4 KiB file system holds the first file and not the second.
TEST_F(BatchOnFullFileSystem, LeavesNoFileBehind) {
    const std::optional<std::string> full = fromEnvironment("KX7_FULL_DIR");
    if (!full) {
        GTEST_SKIP() << "needs a full file system in KX7_FULL_DIR";
    }
    for (const auto& entry : fs::directory_iterator(*full)) {
        fs::remove_all(entry.path());
    }
    const BatchFile files[] = {{"a.rsp", first_}, {"b.rsp", second_}, {"c.rsp", third_}};

    const BatchResult result = saveBatch(*full, files, Existing::Keep);

    expectResult(result, {FileStep::Write, ENOSPC}, 1, 0);
    EXPECT_TRUE(fs::is_empty(*full));
    expectResult(saveBatch(dir_, files, Existing::Keep), {}, NO_FILE, 3);
}

class BatchWithImmutableTarget : public Batch {};

// The rename over an immutable file fails after the first file took its name: that one stays,
// whole, as the result says, and nothing else changes.
TEST_F(BatchWithImmutableTarget, StopsAtTheRefusedRename) {
    const std::optional<std::string> immutable = fromEnvironment("KX7_IMMUTABLE_DIR");
    if (!immutable) {
        GTEST_SKIP() << "needs immutable files in KX7_IMMUTABLE_DIR";
    }
    const BatchFile files[] = {
        {"first.rsp", first_}, {"writable.rsp", second_}, {"last.rsp", third_}};
    const auto before = contentsOf(*immutable);

    const BatchResult result = saveBatch(*immutable, files, Existing::Replace);

    expectResult(result, {FileStep::Rename, EPERM}, 1, 1);
    auto expected = before;
    expected.emplace_back("first.rsp", first_);
    std::ranges::sort(expected);
    EXPECT_EQ(contentsOf(*immutable), expected);
    fs::remove(*immutable + "/first.rsp");
}

}  // namespace
}  // namespace kx7::files::test
