/*
 * Reads and writes real files for tests, reporting failures through gtest.
 */
#include "tests/support/file_contents.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace kx7::test {

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A non-fatal check, so a file that cannot be opened still returns, with empty content.
    EXPECT_TRUE(in.is_open()) << path;
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const std::string& path, const std::string& content, mode_t mode) {
    std::ofstream(path, std::ios::binary) << content;
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

mode_t modeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    // Keeps the setuid, setgid and sticky bits with the permissions; a failed stat gives 0 from
    // the zeroed struct.
    return status.st_mode & 07777;
}

}  // namespace kx7::test
