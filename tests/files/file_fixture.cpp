/*
 * Gives the file-layer tests a printable FileResult, readers that record what a save left on disk,
 * and a fixture that makes a fresh directory under /tmp for each test and deletes it afterwards.
 * SetUp sets the umask to 022 and keeps the old one, which TearDown puts back before it restores
 * owner access to every directory and removes the tree. runUnprivileged forks, drops to user and
 * group 65534 when root, runs the save in the child and sends its FileResult back through a pipe.
 */
#include "tests/files/file_fixture.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kx7::files {

std::ostream& operator<<(std::ostream& out, const FileResult& result) {
    // Indexed by the FileStep value, so the order must follow the enum's; the static_assert only
    // checks the count.
    static constexpr std::array STEPS = {
        "Done",    "Inspect", "FollowLink", "Kind",          "Create",      "Open",
        "Reserve", "Write",   "Truncate",   "Owner",         "Permissions", "OwnerOnly",
        "Sync",    "Close",   "Rename",     "DirectorySync", "Interrupted"};
    static_assert(STEPS.size() == static_cast<std::size_t>(FileStep::Interrupted) + 1);
    out << STEPS[static_cast<std::size_t>(result.step)];
    if (result.error != 0) {
        out << " (" << errorText(result) << ")";
    }
    return out;
}

namespace test {

namespace fs = std::filesystem;

struct stat statusOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status;
}

std::map<std::string, std::string> snapshotOf(const std::string& dir) {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = entry.path().string();
        const struct stat status = statusOf(name);
        // Inode and mode are part of the entry, so a file that was renamed over or chmodded shows
        // as changed even when its bytes match.
        std::string what = std::to_string(status.st_ino) + " " + std::to_string(status.st_mode);
        if (S_ISLNK(status.st_mode)) {
            what += " -> " + fs::read_symlink(entry.path()).string();
        } else if (S_ISREG(status.st_mode)) {
            const std::string content = contentOf(name);
            what += " " + std::to_string(content.size()) + " bytes, hash " +
                    std::to_string(std::hash<std::string>()(content));
        }
        // Keys are relative to dir but keep the leading slash, e.g. "/b/x.rsp" for dir +
        // "/b/x.rsp".
        found[name.substr(dir.size())] = what;
    }
    return found;
}

std::string textOf(char mark, int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        // Line i is mark, " line ", i, 30 marks and CR LF: 40 bytes for i below 10 and 41 up to
        // 99, so 100 lines make 4090 bytes.
        text +=
            std::string(1, mark) + " line " + std::to_string(i) + std::string(30, mark) + "\r\n";
    }
    return text;
}

bool isRoot() {
    return geteuid() == 0;
}

FileResult runUnprivileged(const std::function<FileResult()>& save) {
    int channel[2];
    if (pipe(channel) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        constexpr uid_t NOBODY = 65534;
        if (isRoot() && (setgroups(0, nullptr) != 0 || setresgid(NOBODY, NOBODY, NOBODY) != 0 ||
                         setresuid(NOBODY, NOBODY, NOBODY) != 0)) {
            // Exits without writing, so the parent's read gets nothing and its status check fails
            // the test.
            _exit(3);
        }
        const FileResult result = save();
        // Sent as raw bytes; both processes run the same program, so the layout matches.
        const bool sent = write(channel[1], &result, sizeof result) == sizeof result;
        _exit(sent ? 0 : 4);
    }
    // Without this the parent's read could block forever when the child exits without writing;
    // with it the read sees end of file.
    close(channel[1]);
    FileResult result{};
    const bool received = read(channel[0], &result, sizeof result) == sizeof result;
    close(channel[0]);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the unprivileged child ended with status " << status;
    EXPECT_TRUE(received);
    return result;
}

void FileFixture::SetUp() {
    std::string pattern = "/tmp/kx7fXXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // Reachable by the unprivileged user of runUnprivileged.
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    // Files created with 0666 then come out as 0644, as the tests expect.
    umask_ = umask(022);
}

void FileFixture::TearDown() {
    umask(umask_);
    // Directories made read-only by a test are opened again first.
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
        // symlink_status keeps links to directories from being followed; owner access is added
        // before the iterator descends into the entry.
        if (entry.symlink_status().type() == fs::file_type::directory) {
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        }
    }
    fs::remove_all(dir_);
}

std::vector<std::string> FileFixture::names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        found.push_back(entry.path().filename().string());
    }
    std::ranges::sort(found);
    return found;
}

std::vector<std::string> FileFixture::hiddenNames() const {
    std::vector<std::string> found = names();
    std::erase_if(found, [](const std::string& name) { return !name.starts_with('.'); });
    return found;
}

}  // namespace test
}  // namespace kx7::files
