// One file saved on real file systems. The cases that need a full file system or immutable
// files run as separate CTest tests through what sets those up (tests/CMakeLists.txt); run
// alone they skip.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "files/save_file.h"
#include "tests/files/file_fixture.h"

namespace kx7::files::test {
namespace {

namespace fs = std::filesystem;
constexpr FileResult DONE{};

// What is at the name before the save.
enum class Before {
    Nothing,
    File,          // the old bytes, mode 0640
    Link,          // a symbolic link to a file beside it
    LinkChain,     // a link into a subdirectory, and from there a link back to the file
    DanglingLink,  // a link to a name that does not exist
    HardLink,      // a file with a second name, mode 0444
    Directory,
    Fifo,           // nobody reads it
    LinkLoop,       // two links that name each other
    MissingParent,  // the name is in a directory that does not exist
    TrailingSlash,  // the name ends in '/'
};

enum class After {
    NewBytes,   // the name (or what it links to) holds exactly the new bytes
    Unchanged,  // nothing under the directory changed
};

struct KindRow {
    std::string_view test;
    Before before;
    Existing existing;
    FileResult result;
    After after;
};

// clang-format off
//  test                  before                  existing          result                             after
constexpr KindRow KINDS[] = {
    {"NewName",           Before::Nothing,        Existing::Replace, DONE,                              After::NewBytes},
    {"ExistingFile",      Before::File,           Existing::Replace, DONE,                              After::NewBytes},
    {"SymbolicLink",      Before::Link,           Existing::Replace, DONE,                              After::NewBytes},
    {"ChainOfLinks",      Before::LinkChain,      Existing::Replace, DONE,                              After::NewBytes},
    {"DanglingLink",      Before::DanglingLink,   Existing::Replace, DONE,                              After::NewBytes},
    {"HardLink",          Before::HardLink,       Existing::Replace, DONE,                              After::NewBytes},
    {"Directory",         Before::Directory,      Existing::Replace, {FileStep::Inspect, EISDIR},       After::Unchanged},
    {"FifoWithoutReader", Before::Fifo,           Existing::Replace, {FileStep::Open, ENXIO},           After::Unchanged},
    {"LinkLoop",          Before::LinkLoop,       Existing::Replace, {FileStep::Inspect, ELOOP},        After::Unchanged},
    {"MissingDirectory",  Before::MissingParent,  Existing::Replace, {FileStep::Create, ENOENT},        After::Unchanged},
    {"TrailingSlash",     Before::TrailingSlash,  Existing::Replace, {FileStep::Inspect, EISDIR},       After::Unchanged},
    {"KeepNewName",       Before::Nothing,        Existing::Keep,    DONE,                              After::NewBytes},
    {"KeepExistingFile",  Before::File,           Existing::Keep,    {FileStep::Inspect, EEXIST},       After::Unchanged},
    {"KeepDanglingLink",  Before::DanglingLink,   Existing::Keep,    {FileStep::Inspect, EEXIST},       After::Unchanged},
    {"KeepHardLink",      Before::HardLink,       Existing::Keep,    {FileStep::Inspect, EEXIST},       After::Unchanged},
};
// clang-format on
static_assert(std::ranges::all_of(KINDS,
                                  [](const KindRow& row) {
                                      return row.result.ok() == (row.after == After::NewBytes);
                                  }),
              "a save either writes the new bytes or changes nothing");

class SaveKind : public FileFixture, public ::testing::WithParamInterface<KindRow> {
  protected:
    // Sets the row's name up and returns it.
    std::string prepare(Before before) {
        const std::string name = path("r.rsp");
        switch (before) {
            case Before::Nothing:
                break;
            case Before::File:
                writeFile(name, old_, 0640);
                break;
            case Before::Link:
            case Before::DanglingLink:
                if (before == Before::Link) {
                    writeFile(path("target.rsp"), old_, 0640);
                }
                fs::create_symlink("target.rsp", name);
                break;
            case Before::LinkChain:
                writeFile(path("target.rsp"), old_, 0640);
                fs::create_directory(path("sub"));
                fs::create_symlink("../target.rsp", path("sub/middle"));
                fs::create_symlink("sub/middle", name);
                break;
            case Before::HardLink:
                writeFile(name, old_, 0444);
                fs::create_hard_link(name, path("other.rsp"));
                break;
            case Before::Directory:
                fs::create_directory(name);
                break;
            case Before::Fifo:
                EXPECT_EQ(mkfifo(name.c_str(), 0644), 0);
                break;
            case Before::LinkLoop:
                fs::create_symlink("loop.rsp", name);
                fs::create_symlink("r.rsp", path("loop.rsp"));
                break;
            case Before::MissingParent:
                return path("missing/r.rsp");
            case Before::TrailingSlash:
                return name + "/";
        }
        return name;
    }

    // What holds the new bytes when the name is a link.
    std::string finalTarget(Before before) const {
        return before == Before::Link || before == Before::LinkChain ||
                       before == Before::DanglingLink
                   ? path("target.rsp")
                   : path("r.rsp");
    }
};

TEST_P(SaveKind, WritesTheNewBytesOrChangesNothing) {
    const KindRow& row = GetParam();
    const std::string name = prepare(row.before);
    const auto before = snapshotOf(dir_);
    const ino_t oldInode = row.before == Before::HardLink ? statusOf(name).st_ino : 0;

    EXPECT_EQ(saveFile(name, new_, {.existing = row.existing}), row.result);

    EXPECT_EQ(hiddenNames(), std::vector<std::string>()) << "no temporary file is left";
    if (row.after == After::Unchanged) {
        EXPECT_EQ(snapshotOf(dir_), before);
        return;
    }
    const std::string target = finalTarget(row.before);
    EXPECT_EQ(contentOf(target), new_);
    EXPECT_TRUE(S_ISREG(statusOf(target).st_mode));
    switch (row.before) {
        case Before::Link:
        case Before::DanglingLink:
        case Before::LinkChain:
            EXPECT_EQ(fs::read_symlink(path("r.rsp")),
                      row.before == Before::LinkChain ? "sub/middle" : "target.rsp");
            break;
        case Before::HardLink:
            EXPECT_EQ(statusOf(name).st_ino, oldInode) << "written in place";
            EXPECT_EQ(contentOf(path("other.rsp")), new_);
            EXPECT_EQ(modeOf(name), 0644);
            break;
        default:
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SaveKind, ::testing::ValuesIn(KINDS),
                         [](const ::testing::TestParamInfo<KindRow>& info) {
                             return std::string(info.param.test);
                         });

class Save : public FileFixture {};

TEST_F(Save, ReplacedFileTakesTheOldModeWithOwnerReadAndWrite) {
    struct Row {
        std::optional<mode_t> before;  // nothing: a new name
        mode_t mask;                   // the umask
        mode_t after;
    };
    // clang-format off
    //  before     umask  after
    const Row rows[] = {
        {0640,      022,   0640},
        {0444,      022,   0644},
        {0000,      022,   0600},
        {0755,      077,   0755},
        {02660,     022,   02660},
        {std::nullopt, 022, 0644},
        {std::nullopt, 027, 0640},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << std::oct << row.before.value_or(07777)
                                        << ", umask " << row.mask);
        const std::string name = path("mode.rsp");
        fs::remove(name);
        if (row.before) {
            writeFile(name, old_, *row.before);
        }
        const ino_t oldInode = row.before ? statusOf(name).st_ino : 0;
        umask(row.mask);

        EXPECT_EQ(saveFile(name, new_), DONE);

        EXPECT_EQ(contentOf(name), new_);
        EXPECT_EQ(modeOf(name), row.after);
        EXPECT_NE(statusOf(name).st_ino, oldInode) << "a new file took the name";
    }
}

// A file that holds a secret keeps only its owner's permission bits, read and write added,
// whether it is new, replaced or written in place (a second hard link).
TEST_F(Save, AFileForItsOwnerAloneKeepsOnlyTheOwnersBits) {
    struct Row {
        std::optional<mode_t> before;  // nothing: a new name
        bool linked;                   // another hard link: written in place
        mode_t after;
    };
    // clang-format off
    //  before        linked  after
    const Row rows[] = {
        {std::nullopt, false,  0600},
        {0644,         false,  0600},
        {0755,         false,  0700},
        {02664,        false,  0600},
        {0444,         false,  0600},
        {0644,         true,   0600},
        {0750,         true,   0700},
    };
    // clang-format on
    umask(022);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << std::oct << row.before.value_or(07777)
                                        << (row.linked ? ", linked" : ""));
        const std::string name = path("secret.rsp");
        fs::remove(name);
        fs::remove(path("second-name"));
        if (row.before) {
            writeFile(name, old_, *row.before);
        }
        if (row.linked) {
            fs::create_hard_link(name, path("second-name"));
        }

        EXPECT_EQ(saveFile(name, new_, {.ownerOnly = true}), DONE);

        EXPECT_EQ(contentOf(name), new_);
        EXPECT_EQ(modeOf(name), row.after);
    }
}

TEST_F(Save, ReplacedFileKeepsItsOwnerAndGroup) {
    if (!isRoot()) {
        GTEST_SKIP() << "only root may give a file to another user";
    }
    const std::string name = path("owned.rsp");
    writeFile(name, old_, 0640);
    ASSERT_EQ(chown(name.c_str(), 65534, 65534), 0);

    EXPECT_EQ(saveFile(name, new_), DONE);

    const struct stat status = statusOf(name);
    EXPECT_EQ(status.st_uid, 65534u);
    EXPECT_EQ(status.st_gid, 65534u);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_F(Save, DevicesAreWrittenInPlace) {
    EXPECT_EQ(saveFile("/dev/full", new_), (FileResult{FileStep::Write, ENOSPC}));
    EXPECT_EQ(saveFile("/dev/null", new_), DONE);
    EXPECT_TRUE(S_ISCHR(statusOf("/dev/null").st_mode));
}

// A reader of a FIFO that goes away, or stops reading, ends the save with a failure; the
// process lives on (SIGPIPE is ignored). The save waits for a reader that leaves as long as
// it takes, and gives up on one that stops reading once the stall limit has passed: here at
// once.
TEST_F(Save, FifoReaderThatLeavesOrStopsReadingFailsTheSave) {
    const std::string name = path("fifo");
    ASSERT_EQ(mkfifo(name.c_str(), 0644), 0);
    const std::string large(4 << 20, 'x');  // far more than a pipe holds

    for (const bool leaves : {true, false}) {
        SCOPED_TRACE(leaves ? "the reader leaves" : "the reader stops reading");
        const int reader = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        std::thread readerThread([&] {
            if (!leaves) {
                return;
            }
            pollfd ready{reader, POLLIN, 0};
            EXPECT_EQ(poll(&ready, 1, -1), 1);
            char some[4096];
            EXPECT_GT(read(reader, some, sizeof some), 0);
            close(reader);
        });

        const FileResult result =
            saveFile(name, large,
                     {.stallLimit = leaves ? NO_STALL_LIMIT : std::chrono::milliseconds::zero()});

        readerThread.join();
        EXPECT_EQ(result, (FileResult{FileStep::Write, leaves ? EPIPE : EAGAIN}));
        if (!leaves) {
            close(reader);
        }
        EXPECT_TRUE(S_ISFIFO(statusOf(name).st_mode));
    }
}

// The process's file size limit, below the size of the new bytes: the replaced file, and one
// written in place, keep their old bytes, and the next save works once the limit is lifted.
TEST_F(Save, FileSizeLimitLeavesTheOldFile) {
    const std::string big = textOf('b', 200);
    const std::string replaced = path("replaced.rsp");
    const std::string linked = path("linked.rsp");
    writeFile(replaced, old_, 0444);
    writeFile(linked, old_, 0640);
    fs::create_hard_link(linked, path("second-name.rsp"));
    const auto before = snapshotOf(dir_);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit lowered{old_.size() + 100, limit.rlim_max};
    ASSERT_LT(lowered.rlim_cur, big.size());
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);

    const FileResult replacing = saveFile(replaced, big);
    const FileResult inPlace = saveFile(linked, big);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);

    EXPECT_EQ(replacing, (FileResult{FileStep::Write, EFBIG}));
    EXPECT_EQ(inPlace, (FileResult{FileStep::Reserve, EFBIG}));
    EXPECT_EQ(snapshotOf(dir_), before);
    EXPECT_EQ(saveFile(path("next.rsp"), big), DONE);
    EXPECT_EQ(contentOf(path("next.rsp")), big);
}

// A save stopped, and then killed, when its new file is complete and on the disk but has no
// name yet: the old file stays whole under its name, and the killed save leaves nothing
// beside it (the file system of the test's directory offers unnamed files).
TEST_F(Save, KilledBeforeItsFileIsNamedLeavesOnlyTheOldFile) {
    const std::string name = path("kept.rsp");
    writeFile(name, old_, 0644);
    const ino_t oldInode = statusOf(name).st_ino;

    const pid_t child = fork();
    if (child == 0) {
        const FileResult result = saveFile(name, new_, {.beforeNaming = [] { raise(SIGSTOP); }});
        _exit(result.ok() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    const bool stopped = WIFSTOPPED(status);
    const std::vector<std::string> whileStopped = names();
    const std::string contentWhileStopped = contentOf(name);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    ASSERT_EQ(waitpid(child, &status, 0), child);

    EXPECT_TRUE(stopped);
    EXPECT_EQ(whileStopped, std::vector<std::string>{"kept.rsp"});
    EXPECT_EQ(contentWhileStopped, old_);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(contentOf(name), old_);
    EXPECT_EQ(statusOf(name).st_ino, oldInode);
    EXPECT_EQ(names(), std::vector<std::string>{"kept.rsp"});
}

// Two processes save different bytes to one name, over and over, while this one reads it:
// every read, and the end, finds one of the files whole.
TEST_F(Save, ConcurrentSavesLeaveOneWholeFile) {
    const std::string name = path("shared.rsp");
    const std::string first = textOf('a', 40);
    const std::string second = textOf('b', 90);
    writeFile(name, first, 0644);
    constexpr int SAVES = 100;
    pid_t writers[2];
    for (int i = 0; i < 2; ++i) {
        writers[i] = fork();
        if (writers[i] == 0) {
            for (int n = 0; n < SAVES; ++n) {
                if (!saveFile(name, i == 0 ? first : second).ok()) {
                    _exit(1);
                }
            }
            _exit(0);
        }
    }
    int reads = 0;
    int torn = 0;
    for (int running = 2; running > 0;) {
        const std::string seen = contentOf(name);
        ++reads;
        torn += seen != first && seen != second;
        for (pid_t& writer : writers) {
            int status = 0;
            if (writer > 0 && waitpid(writer, &status, WNOHANG) == writer) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                writer = 0;
                --running;
            }
        }
    }
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    const std::string last = contentOf(name);
    EXPECT_TRUE(last == first || last == second);
    EXPECT_EQ(names(), std::vector<std::string>{"shared.rsp"});
}

// A sticky directory that everybody may write into (as /tmp) lets user 65534 make a new file
// but not rename it over root's file, which that user may write: the file is written in place.
TEST_F(Save, UnprivilegedUserInAStickyDirectory) {
    if (!isRoot()) {
        GTEST_SKIP() << "only root can give the file to another user than the one saving";
    }
    const std::string sticky = path("sticky");
    fs::create_directory(sticky);
    ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
    const std::string shared = sticky + "/shared.rsp";
    writeFile(shared, old_, 0666);
    const ino_t inode = statusOf(shared).st_ino;

    EXPECT_EQ(runUnprivileged([&] { return saveFile(shared, new_); }), DONE);

    EXPECT_EQ(contentOf(shared), new_);
    EXPECT_EQ(statusOf(shared).st_ino, inode);
    EXPECT_EQ(statusOf(shared).st_uid, 0u);
    EXPECT_EQ(std::distance(fs::directory_iterator(sticky), fs::directory_iterator()), 1)
        << "no temporary file is left";
}

// Permissions that root never meets, as user 65534, in a directory that refuses new files:
// a file there that this user may write, or make writable as its owner, is written in place;
// a read-only file of another user (root's, so only when this test runs as root) and a new
// name fail and change nothing.
TEST_F(Save, UnprivilegedUserInADirectoryThatRefusesNewFiles) {
    const std::string locked = path("locked");
    fs::create_directory(locked);
    const std::string writable = locked + "/writable.rsp";
    const std::string ownReadOnly = locked + "/own-read-only.rsp";
    const std::string foreign = locked + "/foreign.rsp";
    writeFile(writable, old_, 0644);
    writeFile(ownReadOnly, old_, 0444);
    if (isRoot()) {
        writeFile(foreign, old_, 0444);
        ASSERT_EQ(chown(writable.c_str(), 65534, 65534), 0);
        ASSERT_EQ(chown(ownReadOnly.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    const ino_t inode = statusOf(writable).st_ino;

    for (const std::string& name : {writable, ownReadOnly}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(runUnprivileged([&] { return saveFile(name, new_); }), DONE);
        EXPECT_EQ(contentOf(name), new_);
        EXPECT_EQ(modeOf(name), 0644);
    }
    EXPECT_EQ(statusOf(writable).st_ino, inode) << "written in place";

    const auto before = snapshotOf(dir_);
    if (isRoot()) {
        EXPECT_EQ(runUnprivileged([&] { return saveFile(foreign, new_); }),
                  (FileResult{FileStep::Create, EACCES}));
    }
    EXPECT_EQ(runUnprivileged([&] { return saveFile(locked + "/new.rsp", new_); }),
              (FileResult{FileStep::Create, EACCES}));
    EXPECT_EQ(snapshotOf(dir_), before);
}

TEST_F(Save, StatusForTheOverwriteQuestion) {
    writeFile(path("writable"), "", 0644);
    writeFile(path("read-only"), "", 0444);
    fs::create_directory(path("dir"));
    fs::create_symlink("read-only", path("link"));
    struct Row {
        std::string_view name;
        std::optional<FileStatus> status;
    };
    // clang-format off
    const Row rows[] = {
        {"missing",   std::nullopt},
        {"writable",  FileStatus{false}},
        {"read-only", FileStatus{false}},
        {"dir",       FileStatus{true}},
        {"link",      FileStatus{false}},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<FileStatus> status = queryFileStatus(path(std::string(row.name)));
        ASSERT_EQ(status.has_value(), row.status.has_value());
        if (status) {
            EXPECT_EQ(status->directory, row.status->directory);
        }
    }
}

TEST(FileResultText, IsTheSystemsPhraseInEnglish) {
    EXPECT_EQ(errorText({FileStep::Write, ENOSPC}), "No space left on device");
    EXPECT_EQ(errorText({FileStep::Open, ENXIO}), "No such device or address");
    EXPECT_EQ(errorText({FileStep::Kind, 0}), "Not a regular file");
    EXPECT_EQ(errorText({}), "");
}

// Faults that CTest sets up (tests/CMakeLists.txt); the old file keeps its bytes and mode,
// the failure is told once, and the next save to a good name works.

std::optional<std::string> fromEnvironment(const char* variable) {
    if (const char* value = std::getenv(variable)) {
        return value;
    }
    return std::nullopt;
}

class SaveOnFullFileSystem : public FileFixture {};

TEST_F(SaveOnFullFileSystem, LeavesTheOldFile) {
    const std::optional<std::string> full = fromEnvironment("KX7_FULL_DIR");
    if (!full) {
        GTEST_SKIP() << "needs a full file system in KX7_FULL_DIR";
    }
    fs::remove_all(*full + "/filler");
    const std::string name = *full + "/good.rsp";
    writeFile(name, textOf('o', 20), 0444);  // 800 bytes, one page of a 4 KiB file system
    {
        std::ofstream filler(*full + "/filler", std::ios::binary);
        filler << std::string(8192, '\0');
    }
    const std::string before = contentOf(name);

    EXPECT_EQ(saveFile(name, textOf('n', 80)), (FileResult{FileStep::Write, ENOSPC}));

    EXPECT_EQ(contentOf(name), before);
    EXPECT_EQ(modeOf(name), 0444);
    EXPECT_EQ(fs::directory_entry(*full + "/good.rsp").file_size(), before.size());
    for (const auto& entry : fs::directory_iterator(*full)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with('.')) << entry.path();
    }
    EXPECT_EQ(saveFile(path("next.rsp"), new_), DONE);
}

class SaveWithImmutableTarget : public FileFixture,
                                public ::testing::WithParamInterface<std::string_view> {};

// The rename over a file that even root may not change is refused.
TEST_P(SaveWithImmutableTarget, LeavesTheOldFile) {
    const std::optional<std::string> immutable = fromEnvironment("KX7_IMMUTABLE_DIR");
    if (!immutable) {
        GTEST_SKIP() << "needs immutable files in KX7_IMMUTABLE_DIR";
    }
    const std::string name = *immutable + "/" + std::string(GetParam());
    const std::string content = contentOf(name);
    const mode_t mode = modeOf(name);

    EXPECT_EQ(saveFile(name, new_), (FileResult{FileStep::Rename, EPERM}));

    EXPECT_EQ(contentOf(name), content);
    EXPECT_EQ(modeOf(name), mode);
    for (const auto& entry : fs::directory_iterator(*immutable)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with('.')) << entry.path();
    }
    EXPECT_EQ(saveFile(path("next.rsp"), new_), DONE);
}

INSTANTIATE_TEST_SUITE_P(Files, SaveWithImmutableTarget,
                         ::testing::Values("readonly.rsp", "writable.rsp"),
                         [](const ::testing::TestParamInfo<std::string_view>& info) {
                             return info.param == "readonly.rsp" ? "ReadOnly" : "Writable";
                         });

}  // namespace
}  // namespace kx7::files::test
