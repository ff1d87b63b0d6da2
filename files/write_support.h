#pragma once

// What the single save and the batch share; not part of the layer's interface.

#include <sys/stat.h>

#include <chrono>
#include <string>
#include <string_view>
#include <utility>

#include "files/file_result.h"

namespace kx7::files::detail {

// A file descriptor closed when it goes out of scope, unless close() was called.
class Descriptor {
  public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // The result of close(2), so that a failure reported only at the close is seen.
    int close();

  private:
    int fd_ = -1;
};

inline FileResult failed(FileStep step, int error) {
    return {step, error};
}

// Unless the program handles them itself, SIGXFSZ and SIGPIPE are ignored for the whole
// process, once: a write past the file size limit then fails with EFBIG, and a write to a
// pipe whose reader went away with EPIPE, instead of ending the program.
void ignoreWriteSignals();

// How many different temporary names a create tries before it gives up.
inline constexpr int TEMPORARY_NAME_TRIES = 100;

// Writes every byte. A descriptor that is not ready (a pipe, a terminal, opened without
// blocking) is waited for, but no longer than stallLimit without a byte getting through
// (for ever with NO_STALL_LIMIT); then the write fails with EAGAIN. Returns 0 or the errno
// of the failed write.
int writeAll(int fd, std::string_view bytes, std::chrono::milliseconds stallLimit);

// Gives the new file `fd` what the old file had: its owner and group where the process may
// change them (root), then its permission bits with the owner's read and write bits added;
// with ownerOnly, the owner's bits alone (a file that holds a secret). The owner goes first,
// since changing it clears the set-user-ID and set-group-ID bits.
FileResult takeOverOwnerAndMode(int fd, const struct stat& old, bool ownerOnly = false);

// The permission bits of a file that holds a secret, from the bits it had: the owner's, with
// read and write; none of the group's or others', nor set-user-ID, set-group-ID or sticky.
constexpr mode_t ownerOnlyMode(mode_t mode) {
    return (mode & S_IRWXU) | S_IRUSR | S_IWUSR;
}

// Writes into the existing file itself, for the names that a new file must not replace or
// cannot: a FIFO, socket or device, a file with other hard links, a file in a directory that
// refuses new files or their renames. `known` is the status the name had. Unlike a replace,
// a regular file written this way can lose its old bytes when the write fails part way;
// reserving the space of the new bytes before the first old byte is overwritten leaves only a
// failure of the disk itself to do that. A failure gives back the mode that the open changed.
// With ownerOnly a regular file first loses the group's and others' bits (ownerOnlyMode), or
// the write fails (FileStep::OwnerOnly) before any byte.
FileResult writeInPlace(const std::string& path, const struct stat& known, std::string_view bytes,
                        std::chrono::milliseconds stallLimit, bool ownerOnly = false);

}  // namespace kx7::files::detail
