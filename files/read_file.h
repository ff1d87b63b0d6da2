#pragma once

// Reading a whole file, or standard input, into memory with a bound, for every input the
// tool reads.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kx7::files {

struct ReadOptions {
    std::size_t limit = 0;  // the most bytes the input may hold
    // Asked when a signal interrupts the open or a read; true ends the read with EINTR.
    std::function<bool()> stop{};
    // When given, each block is handed to it as it is read, and none is kept in the result's
    // bytes: an input of any size takes the memory of one block.
    std::function<void(std::string_view)> blocks{};
};

struct ReadResult {
    std::string bytes;
    std::optional<std::uint32_t> mode;  // the permission bits, of a regular file only
    int error = 0;                      // errno of the failure; 0 when all was read
    bool tooLarge = false;              // more than the limit (error is EFBIG)

    bool ok() const { return error == 0; }
};

// Reads `path` to its end as cat reads it: a FIFO's open waits for a writer, and a FIFO,
// terminal or device is read until it ends, however long that takes. A directory fails with
// EISDIR; an input of more than `limit` bytes stops there, with nothing of it kept.
ReadResult readFile(const std::string& path, const ReadOptions& options);

// The same for a descriptor that is open already, such as standard input; one that was left
// non-blocking is waited for.
ReadResult readDescriptor(int fd, const ReadOptions& options);

// Every name that the directory (a descriptor) holds, handed to `each` in turn; false when
// the directory cannot be read to its end.
bool forEachName(int directory, const std::function<void(std::string_view)>& each);

// Which of `names` the directory holds, from one reading of it: 1 for each name it holds, or
// for every name when it cannot be read to its end. Every name it holds goes to `each` too.
std::vector<char> presentNames(int directory, std::span<const std::string_view> names,
                               const std::function<void(std::string_view)>& each = {});

// What a file that would be written under `name` in `directory` (a descriptor) finds there.
enum class Present : std::uint8_t {
    Nothing,    // no such name, or a symbolic link that leads nowhere
    Same,       // a regular file that holds the bytes already
    Different,  // anything else: other bytes, another kind of file, one it cannot read
};

// Compares the file under `name` (links followed) with the bytes that `compose` gives,
// asked only when a regular file of some size is there; the file is read a block at a time,
// and never waited for. ownerOnly: the bytes hold a secret, and a file that its group or
// others may use is Different, whatever it holds.
Present comparePresent(int directory, const std::string& name,
                       const std::function<bool(std::string&)>& compose, bool ownerOnly);

}  // namespace kx7::files
