#include "tool/response_input.h"

#include <unistd.h>

#include <cstring>

#include "files/read_file.h"

namespace kx7 {
namespace {

// The largest response file is a few kilobytes. The limit keeps a device that never ends from
// hanging a command, and the findings of a large file of nonsense (some hundred bytes each)
// within a small memory.
constexpr std::size_t LARGEST_FILE = 1024 * 1024;

}  // namespace

ResponseInput readResponseInput(const std::string& name) {
    const files::ReadOptions options{.limit = LARGEST_FILE};
    files::ReadResult read = name == STANDARD_INPUT ? files::readDescriptor(STDIN_FILENO, options)
                                                    : files::readFile(name, options);
    ResponseInput input{std::move(read.bytes), read.mode, {}};
    if (read.tooLarge) {
        input.error = "larger than 1 MiB, which no response file is";
    } else if (!read.ok()) {
        input.error = std::strerror(read.error);
    }
    return input;
}

}  // namespace kx7
