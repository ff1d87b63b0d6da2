#pragma once

// Saving one file so that the old one is never lost: the new bytes go to a new temporary file
// beside it, reach the disk, and the temporary file is then renamed over the name. Used by
// the dialog's Save command and by the tool's -o.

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

struct SaveOptions {
    Existing existing = Existing::Replace;
    // How long a pipe, socket or device may take no byte before the save gives up (EAGAIN).
    std::chrono::milliseconds stallLimit{5000};
    // For tests: runs when the temporary file is complete and closed, just before the rename.
    std::function<void()> beforeRename{};
};

// Puts `bytes`, exactly as given, at `path`.
//
// A new name, or a regular file with a single link: a temporary file in the same directory
// (a leading dot, created exclusively), every byte written and flushed to the disk, then
// renamed over the name; any failure removes the temporary file and leaves the old file as
// it was, bytes and mode. The file takes the old one's permission bits with the owner's read
// and write bits added, and its owner and group where the process may change them; a new
// name gets the mode that creating it under the umask gives (0666 less the umask).
//
// A symbolic link is followed, also a chain of them and a dangling one: its target is
// replaced and the link stays a link. A file with more than one hard link is written in
// place, so that every name sees the new bytes; so is a file whose directory refuses a new
// file, or refuses to let one replace it (a sticky directory), where the file itself may be
// written. That is the one case in which a failure, part way through the write, can cost
// old bytes. A FIFO, socket or device is written in place too, never replaced by a regular
// file, and opened without blocking: a FIFO that nobody reads fails at once (ENXIO). A
// directory fails (EISDIR) and nothing is created.
//
// With Existing::Keep the name is never followed and must not exist; an existing one, or one
// that appears while the bytes are written, fails with EEXIST and is left alone.
FileResult saveFile(const std::string& path, std::string_view bytes,
                    const SaveOptions& options = {});

// What the overwrite question needs to know about an existing name (a symbolic link is
// followed).
struct FileStatus {
    bool directory = false;
    bool ownerMayWrite = false;  // the owner-write permission bit
};

// The status of an existing name; nothing when the name does not exist or its status cannot
// be read.
std::optional<FileStatus> queryFileStatus(const std::string& path);

}  // namespace kx7::files
