#pragma once

// Reading back and setting up real files in tests.

#include <sys/types.h>

#include <string>

namespace kx7::test {

// The file's bytes; a file that cannot be opened fails the test.
std::string contentOf(const std::string& path);
void writeFile(const std::string& path, const std::string& content, mode_t mode);
// The permission bits, symbolic links followed.
mode_t modeOf(const std::string& path);

}  // namespace kx7::test
