#pragma once

// Saving many files into one directory, all or nothing at the level of files: every file is
// written in full under a temporary name first, the lot is flushed to the disk with one
// sync, and only then do the files take their names. Used by the tool's batches.

#include <atomic>
#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "files/file_result.h"
#include "files/save_file.h"

namespace kx7::files {

struct BatchFile {
    std::string_view name;  // a plain file name inside the directory
    std::string_view bytes;
};

struct BatchResult {
    static constexpr std::size_t NO_FILE = std::numeric_limits<std::size_t>::max();

    FileResult result;
    // The file that the failure concerns, by its place in the batch; NO_FILE when it concerns
    // the directory.
    std::size_t failed = NO_FILE;
    // How many files are under their names with their new bytes: all of them when the result
    // is done, none after a failure before the renames.
    std::size_t renamed = 0;

    bool ok() const { return result.ok(); }
};

// Writes every file of `files` into `directory`, in four steps:
//
// 1. Checks every name before anything is written: a plain name (not empty, no '/', not "."
//    or "..", no NUL byte) that no other file of the batch has (EINVAL otherwise); where the
//    name exists, Existing::Keep fails with EEXIST, a directory with EISDIR and a FIFO,
//    socket or device with FileStep::Kind.
// 2. Writes each file to a new temporary file in the directory (a leading dot). A failure
//    removes every temporary file: nothing was renamed and no name changed.
// 3. Flushes the whole file system of the directory to the disk, once (syncfs).
// 4. Renames every temporary file to its name, then flushes the directory once.
//
// Names are always taken inside the directory, through its descriptor: a symbolic link under
// a name is replaced as a name, never followed out of the directory, and a file with other
// hard links gets a new file under this name only (its other names keep the old bytes).
// A replaced file keeps its permission bits, with the owner's read and write bits added, and
// its owner and group where the process may change them, as with saveFile.
//
// A rename that fails in step 4 stops the batch. With Existing::Keep the files renamed so
// far are removed again, since their names were new; with Existing::Replace they stay, whole
// and flushed, and `renamed` tells how many there are. Either way no temporary file is left.
//
// `steps`, when given, counts the work done so far, for a progress display on another
// thread: one step when a file is written (step 2) and one when it takes its name (step 4),
// so a batch ends at twice its number of files.
BatchResult saveBatch(const std::string& directory, std::span<const BatchFile> files,
                      Existing existing, std::atomic<std::size_t>* steps = nullptr);

}  // namespace kx7::files
