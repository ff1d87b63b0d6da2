// Many files saved into one directory, all or nothing. The cases that need a full file system
// or immutable files run as separate CTest tests (tests/CMakeLists.txt); run alone they skip.

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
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

struct File {
    std::string_view name;
    std::string_view bytes;
};

void expectResult(const BatchResult& result, FileResult expected, std::size_t failed,
                  std::size_t takenBack = 0) {
    EXPECT_EQ(result.result, expected);
    EXPECT_EQ(result.failed, failed);
    EXPECT_EQ(result.takenBack, takenBack);
    EXPECT_EQ(result.notTakenBack, 0u);
}

// The names in a directory with their bytes ("-> target" for a link).
std::vector<std::pair<std::string, std::string>> contentsOf(const std::string& dir) {
    std::vector<std::pair<std::string, std::string>> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        found.emplace_back(name, entry.is_symlink()
                                     ? "-> " + fs::read_symlink(entry.path()).string()
                                     : (entry.is_regular_file() ? contentOf(entry.path()) : ""));
    }
    std::ranges::sort(found);
    return found;
}

class Batch : public FileFixture {
  protected:
    // Saves `files`, composing each file's bytes when the batch asks for them.
    BatchResult save(const std::string& dir, std::span<const File> files, Existing existing,
                     std::function<int()> interrupted = {}) {
        std::vector<std::string_view> names;
        for (const File& file : files) {
            names.push_back(file.name);
        }
        BatchOptions options;
        options.existing = existing;
        options.interrupted = std::move(interrupted);
        return saveBatch(
            dir, names,
            [&](std::size_t i, std::string& bytes) {
                EXPECT_TRUE(bytes.empty());
                bytes = files[i].bytes;
                return true;
            },
            options);
    }

    // Three files of about 3 KB each, as a batch of response files would be.
    const std::string first_ = textOf('1', 70);
    const std::string second_ = textOf('2', 75);
    const std::string third_ = textOf('3', 80);
};

TEST_F(Batch, WritesEveryFileByteForByte) {
    writeFile(path("unrelated.txt"), old_, 0600);
    const File files[] = {{"b.rsp", second_}, {"a.rsp", first_}, {"c.rsp", third_}};

    expectResult(save(dir_, files, Existing::Keep), {}, NO_FILE);

    EXPECT_EQ(
        contentsOf(dir_),
        (std::vector<std::pair<std::string, std::string>>{
            {"a.rsp", first_}, {"b.rsp", second_}, {"c.rsp", third_}, {"unrelated.txt", old_}}));
    EXPECT_EQ(modeOf(path("a.rsp")), 0644) << "0666 under the umask";
}

TEST_F(Batch, ReplacesExistingFilesOnlyWhenAllowed) {
    writeFile(path("b.rsp"), old_, 0444);
    const File files[] = {{"a.rsp", first_}, {"b.rsp", second_}};
    const auto before = contentsOf(dir_);

    expectResult(save(dir_, files, Existing::Keep), {FileStep::Inspect, EEXIST}, 1);
    EXPECT_EQ(contentsOf(dir_), before);
    EXPECT_EQ(modeOf(path("b.rsp")), 0444);

    expectResult(save(dir_, files, Existing::Replace), {}, NO_FILE);
    EXPECT_EQ(contentsOf(dir_), (std::vector<std::pair<std::string, std::string>>{
                                    {"a.rsp", first_}, {"b.rsp", second_}}));
    EXPECT_EQ(modeOf(path("b.rsp")), 0644) << "the old mode with the owner's read and write";
}

TEST_F(Batch, FindsAnExistingNameAmongManyOtherFiles) {
    for (int i = 0; i < 300; ++i) {
        writeFile(path("other" + std::to_string(i)), "", 0644);
    }
    writeFile(path("taken.rsp"), old_, 0644);
    const File files[] = {{"a.rsp", first_}, {"taken.rsp", second_}};

    expectResult(save(dir_, files, Existing::Keep), {FileStep::Inspect, EEXIST}, 1);
    EXPECT_EQ(contentOf(path("taken.rsp")), old_);
    EXPECT_EQ(names().size(), 301u);
}

// Links as the single save takes them: a symbolic link is followed and its target replaced,
// wherever it lies; a file with other hard links is written in place, so that every name
// sees the new bytes.
TEST_F(Batch, LinksAreTakenAsTheSingleSaveTakesThem) {
    fs::create_directory(path("out"));
    fs::create_directory(path("elsewhere"));
    writeFile(path("elsewhere/target.rsp"), old_, 0640);
    fs::create_symlink("../elsewhere/target.rsp", path("out/link.rsp"));
    fs::create_symlink("../elsewhere/new.rsp", path("out/dangling.rsp"));
    writeFile(path("out/linked.rsp"), old_, 0644);
    fs::create_hard_link(path("out/linked.rsp"), path("elsewhere/second-name.rsp"));
    const ino_t inode = statusOf(path("out/linked.rsp")).st_ino;
    const File files[] = {{"link.rsp", first_}, {"linked.rsp", second_}, {"dangling.rsp", third_}};

    expectResult(save(path("out"), files, Existing::Replace), {}, NO_FILE);

    EXPECT_EQ(contentsOf(path("out")), (std::vector<std::pair<std::string, std::string>>{
                                           {"dangling.rsp", "-> ../elsewhere/new.rsp"},
                                           {"link.rsp", "-> ../elsewhere/target.rsp"},
                                           {"linked.rsp", second_}}));
    EXPECT_EQ(contentsOf(path("elsewhere")),
              (std::vector<std::pair<std::string, std::string>>{
                  {"new.rsp", third_}, {"second-name.rsp", second_}, {"target.rsp", first_}}));
    EXPECT_EQ(modeOf(path("elsewhere/target.rsp")), 0640);
    EXPECT_EQ(statusOf(path("out/linked.rsp")).st_ino, inode) << "written in place";
}

// Refused before a byte is written: the batch's names, and what is already under them.
TEST_F(Batch, IsRefusedBeforeAnythingIsWritten) {
    fs::create_directory(path("taken-by-directory"));
    ASSERT_EQ(mkfifo(path("taken-by-fifo").c_str(), 0644), 0);
    writeFile(path("taken.rsp"), old_, 0644);
    fs::create_symlink("taken.rsp", path("link-to-taken.rsp"));
    fs::create_symlink("taken-by-directory", path("link-to-directory"));
    fs::create_symlink("/dev/stdout", path("link-to-output"));
    // A link in a sticky directory that others may write, of neither this user nor the
    // directory's owner; only root can give a link away.
    fs::create_directory(path("shared"));
    ASSERT_EQ(chmod(path("shared").c_str(), 01777), 0);
    fs::create_symlink("../taken.rsp", path("shared/planted.rsp"));
    fs::create_symlink("shared/planted.rsp", path("via-shared.rsp"));
    const bool foreignLink =
        isRoot() && lchown(path("shared/planted.rsp").c_str(), 65534, 65534) == 0;
    struct Row {
        std::string_view name;  // the second of two files, after "a.rsp"
        Existing existing;
        FileResult result;
        std::size_t sameAs = NO_FILE;
    };
    using namespace std::string_view_literals;
    const std::string tooLong(300, 'n');
    // clang-format off
    std::vector<Row> rows = {
        {"",                   Existing::Replace, {FileStep::Inspect, EINVAL}},
        {".",                  Existing::Replace, {FileStep::Inspect, EINVAL}},
        {"..",                 Existing::Replace, {FileStep::Inspect, EINVAL}},
        {"sub/b.rsp",          Existing::Replace, {FileStep::Inspect, EINVAL}},
        {"/tmp/b.rsp",         Existing::Replace, {FileStep::Inspect, EINVAL}},
        {"b\0.rsp"sv,          Existing::Replace, {FileStep::Inspect, EINVAL}},
        {"a.rsp",              Existing::Replace, {FileStep::Inspect, EINVAL}, 0},
        {tooLong,              Existing::Replace, {FileStep::Inspect, ENAMETOOLONG}},
        {"taken-by-directory", Existing::Replace, {FileStep::Inspect, EISDIR}},
        {"link-to-directory",  Existing::Replace, {FileStep::Inspect, EISDIR}},
        {"taken-by-fifo",      Existing::Replace, {FileStep::Kind, 0}},
        {"link-to-output",     Existing::Replace, {FileStep::Kind, 0}},
        {"taken.rsp",          Existing::Keep,    {FileStep::Inspect, EEXIST}},
        {"link-to-taken.rsp",  Existing::Keep,    {FileStep::Inspect, EEXIST}},
    };
    // clang-format on
    if (foreignLink) {
        rows.push_back({"via-shared.rsp", Existing::Replace, {FileStep::FollowLink, EACCES}});
    }
    const auto before = snapshotOf(dir_);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name));
        const std::string_view names[] = {"a.rsp", row.name};
        const std::vector<BatchProblem> problems = inspectBatch(dir_, names, row.existing);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].file, 1u);
        EXPECT_EQ(problems[0].result, row.result);
        EXPECT_EQ(problems[0].sameAs, row.sameAs);
        const File files[] = {{"a.rsp", first_}, {row.name, second_}};
        expectResult(save(dir_, files, row.existing), row.result, 1);
        EXPECT_EQ(snapshotOf(dir_), before);
    }
    // Two names that lead to one file: a link and the file, and a link to a new name and
    // that name.
    const std::string_view same[] = {"taken.rsp", "link-to-taken.rsp", "new.rsp", "link-to-new"};
    fs::create_symlink("new.rsp", path("link-to-new"));
    const std::vector<BatchProblem> problems = inspectBatch(dir_, same, Existing::Replace);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].file, 1u);
    EXPECT_EQ(problems[0].sameAs, 0u);
    EXPECT_EQ(problems[1].file, 3u);
    EXPECT_EQ(problems[1].sameAs, 2u);

    const std::vector<BatchProblem> missing = inspectBatch(path("missing"), same, Existing::Keep);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].file, NO_FILE);
    EXPECT_EQ(missing[0].result, (FileResult{FileStep::Open, ENOENT}));
}

// A batch stopped at each question it asks whether to stop, in turn: while its files are
// written, once they are on the disk, and while they take their names one by one. Each
// time the directory is exactly as before: the files it replaced and the one it wrote in
// place are their old selves, bytes, mode and inode, no new name stays and no hidden name.
// Asked once more than that, it has finished and stops no more.
TEST_F(Batch, AnInterruptedBatchIsUndoneAtEveryStep) {
    writeFile(path("replaced.rsp"), old_, 0640);
    writeFile(path("read-only.rsp"), old_, 0444);
    writeFile(path("linked.rsp"), old_, 0600);
    fs::create_hard_link(path("linked.rsp"), path("second-name"));
    const File files[] = {{"new.rsp", first_},
                          {"replaced.rsp", second_},
                          {"linked.rsp", third_},
                          {"read-only.rsp", first_},
                          {"other.rsp", second_}};
    const auto before = snapshotOf(dir_);
    int questions = 0;
    for (int stopAt = 1;; ++stopAt) {
        SCOPED_TRACE("stopped at question " + std::to_string(stopAt));
        questions = 0;
        const BatchResult result = save(dir_, files, Existing::Replace,
                                        [&] { return ++questions == stopAt ? SIGTERM : 0; });
        if (result.ok()) {
            break;
        }
        EXPECT_EQ(result.result, (FileResult{FileStep::Interrupted, EINTR}));
        EXPECT_EQ(result.signal, SIGTERM);
        EXPECT_EQ(result.notTakenBack, 0u);
        EXPECT_EQ(snapshotOf(dir_), before);
        ASSERT_LT(stopAt, 20);
    }
    EXPECT_EQ(questions, 2 * 5 + 2) << "once before the batch, twice a file, once at the end";
    EXPECT_EQ(contentOf(path("second-name")), third_);
    EXPECT_EQ(hiddenNames(), std::vector<std::string>{});
}

// A batch killed outright leaves its hidden names, whatever its step; the next batch into the
// directory removes them, but never those of a batch that still runs (holds its lock).
TEST_F(Batch, TheNextBatchRemovesWhatAKilledOneLeft) {
    writeFile(path("replaced.rsp"), old_, 0640);
    const File files[] = {{"new.rsp", first_}, {"replaced.rsp", second_}, {"third.rsp", third_}};
    // Another batch at work: its lock held by this process.
    writeFile(path(".kx7resp-0123456789abcdef"), "", 0600);
    writeFile(path(".kx7resp-0123456789abcdef.0"), first_, 0600);
    const int running = open(path(".kx7resp-0123456789abcdef").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(running, 0);
    ASSERT_EQ(flock(running, LOCK_EX), 0);
    // Names like a batch's that are not.
    writeFile(path(".kx7resp-notabatch.0"), "", 0600);
    writeFile(path(".kx7resp-0123456789abcdef.x"), "", 0600);

    // While the files are written, once they are on the disk, after the first rename.
    for (const int killAt : {3, 5, 7}) {
        SCOPED_TRACE("killed at question " + std::to_string(killAt));
        const pid_t child = fork();
        if (child == 0) {
            int questions = 0;
            save(dir_, files, Existing::Replace, [&] {
                if (++questions == killAt) {
                    raise(SIGKILL);
                }
                return 0;
            });
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_GT(hiddenNames().size(), 4u) << "the killed batch's hidden names";

        expectResult(save(dir_, files, Existing::Replace), {}, NO_FILE);
        EXPECT_EQ(hiddenNames(), (std::vector<std::string>{
                                     ".kx7resp-0123456789abcdef", ".kx7resp-0123456789abcdef.0",
                                     ".kx7resp-0123456789abcdef.x", ".kx7resp-notabatch.0"}));
        EXPECT_EQ(contentOf(path("replaced.rsp")), second_);
    }
    close(running);
}

// The second file meets the file size limit: the first, already written under its hidden
// name, goes again, and the file that the batch would have replaced keeps its bytes.
TEST_F(Batch, FailurePartWayLeavesNoFileBehind) {
    writeFile(path("c.rsp"), old_, 0640);
    const std::string big = textOf('b', 200);
    const File files[] = {{"a.rsp", first_}, {"b.rsp", big}, {"c.rsp", third_}};
    const auto before = snapshotOf(dir_);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit lowered{big.size() - 1, limit.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);

    const BatchResult result = save(dir_, files, Existing::Replace);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);

    expectResult(result, {FileStep::Write, EFBIG}, 1);
    EXPECT_EQ(snapshotOf(dir_), before);
    expectResult(save(dir_, files, Existing::Replace), {}, NO_FILE);
}

// Files named by paths of their own, in several folders: each replaced where it is, its link
// followed and its other hard link kept; a compose that cannot give a file's bytes undoes the
// batch; what a killed batch left in any of the folders goes.
TEST_F(Batch, FilesInFoldersOfTheirOwnAreWrittenAllOrNothing) {
    fs::create_directory(path("a"));
    fs::create_directory(path("b"));
    writeFile(path("a/one.rsp"), old_, 0640);
    writeFile(path("b/two.rsp"), old_, 0600);
    fs::create_hard_link(path("b/two.rsp"), path("a/two-again"));
    writeFile(path("b/target.rsp"), old_, 0644);
    fs::create_symlink("../b/target.rsp", path("a/link.rsp"));
    writeFile(path("b/.kx7resp-0123456789abcdef"), "", 0600);
    writeFile(path("b/.kx7resp-0123456789abcdef.3"), first_, 0600);
    const std::string one = path("a/one.rsp");
    const std::string two = path("b/two.rsp");
    const std::string link = path("a/link.rsp");
    const std::string_view paths[] = {one, two, link};
    const std::string* bytes[] = {&first_, &second_, &third_};
    const auto compose = [&](std::size_t failAt) {
        return [&, failAt](std::size_t i, std::string& out) {
            out = *bytes[i];
            return i != failAt;
        };
    };

    const auto before = snapshotOf(dir_);
    const BatchResult failed = saveFiles(paths, compose(2), {.existing = Existing::Replace});
    expectResult(failed, {FileStep::Compose, 0}, 2);
    auto expected = before;
    EXPECT_EQ(expected.erase("/b/.kx7resp-0123456789abcdef"), 1u);
    EXPECT_EQ(expected.erase("/b/.kx7resp-0123456789abcdef.3"), 1u);
    EXPECT_EQ(snapshotOf(dir_), expected) << "every file as it was; what a dead batch left gone";

    expectResult(saveFiles(paths, compose(NO_FILE), {.existing = Existing::Replace}), {}, NO_FILE);
    EXPECT_EQ(contentOf(one), first_);
    EXPECT_EQ(modeOf(one), 0640);
    EXPECT_EQ(contentOf(path("a/two-again")), second_) << "written in place";
    EXPECT_EQ(contentOf(path("b/target.rsp")), third_);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contentsOf(path("b")), (std::vector<std::pair<std::string, std::string>>{
                                         {"target.rsp", third_}, {"two.rsp", second_}}));

    // The same file twice, a directory and an empty path are refused before anything.
    const std::string folder = path("b");
    const std::string again = path("a/../a/one.rsp");
    const std::string_view refused[] = {one, again, folder, ""};
    const std::vector<BatchProblem> problems = inspectFiles(refused, Existing::Replace);
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0].file, 1u);
    EXPECT_EQ(problems[0].sameAs, 0u);
    EXPECT_EQ(problems[1].file, 2u);
    EXPECT_EQ(problems[1].result, (FileResult{FileStep::Inspect, EISDIR}));
    EXPECT_EQ(problems[2].file, 3u);
    EXPECT_EQ(problems[2].result, (FileResult{FileStep::Inspect, ENOENT}));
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
    const File files[] = {{"a.rsp", first_}, {"b.rsp", second_}, {"c.rsp", third_}};

    const BatchResult result = save(*full, files, Existing::Keep);

    expectResult(result, {FileStep::Write, ENOSPC}, 1);
    EXPECT_TRUE(fs::is_empty(*full));
    expectResult(save(dir_, files, Existing::Keep), {}, NO_FILE);
}

class BatchWithImmutableTarget : public Batch {};

// The exchange with an immutable file is refused after the first file took its name: that one
// is taken back, and nothing changes.
TEST_F(BatchWithImmutableTarget, IsUndoneAtTheRefusedRename) {
    const std::optional<std::string> immutable = fromEnvironment("KX7_IMMUTABLE_DIR");
    if (!immutable) {
        GTEST_SKIP() << "needs immutable files in KX7_IMMUTABLE_DIR";
    }
    const File files[] = {{"first.rsp", first_}, {"writable.rsp", second_}, {"last.rsp", third_}};
    const auto before = contentsOf(*immutable);

    const BatchResult result = save(*immutable, files, Existing::Replace);

    expectResult(result, {FileStep::Rename, EPERM}, 1, 1);
    EXPECT_EQ(contentsOf(*immutable), before);
}

}  // namespace
}  // namespace kx7::files::test
