#pragma once

// Saving one file so that the old one is never lost: the new bytes are written and flushed
// to the disk in a new file beside it, which then takes the name. Used by the dialog's Save
// command and by the tool's -o.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_result.h"

namespace kx7::files {

// What a save does with a name that exists already.
enum class Existing {
    Replace,  // the answer to the overwrite question was Yes
    Keep,     // the name must be new: an existing one fails with EEXIST and stays as it is
};

// A stall limit that waits for a pipe or terminal as long as it takes, as cat does.
inline constexpr std::chrono::milliseconds NO_STALL_LIMIT = std::chrono::milliseconds::max();

struct SaveOptions {
    Existing existing = Existing::Replace;
    // How long a pipe, socket or device may take no byte before the save gives up (EAGAIN).
    std::chrono::milliseconds stallLimit{5000};
    // The bytes hold a secret (a password): no one but the file's owner may read them at any
    // moment. The new file is made with mode 0600 (less the umask) and keeps it: a file it
    // replaces gives it its owner and group but none of the group's and others' permission
    // bits. A file written in place loses those bits before its first byte is written, and
    // where they cannot be taken (another user's file) the save fails (FileStep::OwnerOnly)
    // with nothing written. A descriptor, FIFO, socket or device is written as it is.
    bool ownerOnly = false;
    // For tests: runs when the new file is complete and on the disk, just before it takes a
    // name.
    std::function<void()> beforeNaming{};
};

// Puts `bytes`, exactly as given, at `path`.
//
// A new name, or a regular file with a single link: the bytes are written to a new file in
// the same directory and flushed to the disk; then the file takes the name. Where the file
// system offers unnamed files (ext4, tmpfs, xfs, btrfs), the new file has no name until
// then: a new name is linked to it directly, and an existing file is replaced by linking it
// under a hidden temporary name (a leading dot) and renaming that over the name, so that a
// killed save leaves the old file or the new one, and a hidden file only when killed between
// those two calls. Elsewhere the new file is made under the hidden name from the start. Any
// failure leaves the old file as it was, bytes and mode, and no new file. The file takes the
// old one's permission bits with the owner's read and write bits added, and its owner and
// group where the process may change them; a new name gets the mode that creating it under
// the umask gives (0666 less the umask).
//
// A symbolic link is followed, also a chain of them and a dangling one: its target is
// replaced and the link stays a link; but a link in a sticky directory that others may write
// into (as /tmp) is followed only when it belongs to this user or to the directory's owner
// (FileStep::FollowLink otherwise). A name that stands for an open descriptor of this
// process (/dev/stdout, /dev/fd/N, /proc/self/fd/N, or a link to one) is written through
// that descriptor at its offset, as a shell's redirection would, whatever `existing` says.
// A file with more than one hard link is written in place, so that every name sees the new
// bytes; so is a file whose directory refuses a new file, or refuses to let one replace it
// (a sticky directory), where the file itself may be written. That is the one case in which
// a failure, part way through the write, can cost old bytes. A FIFO, socket or device is
// written in place too, never replaced by a regular file, and opened without blocking: a
// FIFO that nobody reads fails at once (ENXIO). A directory fails (EISDIR) and nothing is
// created.
//
// With Existing::Keep the name is never followed and must not exist; an existing one, or one
// that appears while the bytes are written, fails with EEXIST (EISDIR for a directory, or a
// link to one) and is left alone.
FileResult saveFile(const std::string& path, std::string_view bytes,
                    const SaveOptions& options = {});

// Writes every byte to the open descriptor `fd`, at its offset, waiting for a pipe or a
// terminal that is not ready no longer than `stallLimit` without progress (EAGAIN then).
FileResult writeToDescriptor(int fd, std::string_view bytes, std::chrono::milliseconds stallLimit);

// What the overwrite question needs to know about an existing name (a symbolic link is
// followed).
struct FileStatus {
    bool directory = false;
};

// The status of an existing name; nothing when the name does not exist or its status cannot
// be read.
std::optional<FileStatus> queryFileStatus(const std::string& path);

}  // namespace kx7::files
