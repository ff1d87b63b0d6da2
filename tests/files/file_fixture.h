#pragma once

// What the tests of the file layer share: a fresh directory per test, and ways to read back
// what a save left there.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "files/file_result.h"
#include "tests/support/file_contents.h"

namespace kx7::files {

// So that a failed expectation shows the step by name.
std::ostream& operator<<(std::ostream& out, const FileResult& result);

namespace test {

using kx7::test::contentOf;
using kx7::test::modeOf;
using kx7::test::writeFile;

struct stat statusOf(const std::string& path);  // the name itself, links not followed
// Everything under a directory that a save could change: per name, its kind, inode, mode and
// bytes (their hash) or link target.
std::map<std::string, std::string> snapshotOf(const std::string& dir);
// A response-file-like text of `lines` CR LF lines, each starting with `mark`.
std::string textOf(char mark, int lines);

// Runs `save` in a child process as user and group 65534 when this process is root, as it
// is otherwise, and gives back its result. A root whose child cannot drop its privileges
// fails the test.
FileResult runUnprivileged(const std::function<FileResult()>& save);
bool isRoot();

class FileFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // The names in the directory, sorted.
    std::vector<std::string> names() const;
    // Names with the leading dot of a temporary file.
    std::vector<std::string> hiddenNames() const;

    std::string dir_;
    mode_t umask_ = 0;
    const std::string old_ = textOf('o', 100);  // 4 KB
    const std::string new_ = textOf('n', 60);   // smaller, so that no old tail may remain
};

}  // namespace test
}  // namespace kx7::files
