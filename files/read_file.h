#pragma once

// Reading a whole file, or standard input, into memory with a bound, for every input the
// tool reads.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kx7::files {

struct ReadOptions {
    std::size_t limit = 0;  // the most bytes the input may hold
    // Asked when a signal interrupts the open or a read; true ends the read with EINTR.
    std::function<bool()> stop{};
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

}  // namespace kx7::files
