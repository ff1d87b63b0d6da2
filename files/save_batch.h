#pragma once

// Saving many files into one directory all or nothing: every file is written in full beside
// its name first, the lot is flushed to the disk with one sync, and only then do the files
// take their names, keeping the old files aside until the last one has; a failure or an
// interruption at any point puts every name back as it was. Used by the tool's batches.

#include <atomic>
#include <cstddef>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_result.h"
#include "files/save_file.h"

namespace kx7::files {

inline constexpr std::size_t NO_FILE = std::numeric_limits<std::size_t>::max();

// Something that stands in the way of a file of the batch, found before anything is written.
struct BatchProblem {
    std::size_t file = NO_FILE;  // by its place in the batch; NO_FILE: the directory itself
    FileResult result;
    // When two names lead to one file (links, or hard links written in place): the first of
    // them; result is then {Inspect, EINVAL}.
    std::size_t sameAs = NO_FILE;
};

struct BatchResult {
    FileResult result;
    // The file that the failure concerns, by its place in the batch; NO_FILE when it concerns
    // the directory or none.
    std::size_t failed = NO_FILE;
    int signal = 0;  // the signal that interrupted the batch (FileStep::Interrupted)
    // How many files had taken their names when the batch failed and were given back: their
    // names are as before the batch.
    std::size_t takenBack = 0;
    // How many the undoing could not give back (the disk refused that too): their old files,
    // or old bytes, stay under their hidden names, which no later batch removes. The first of
    // them by its place in the batch.
    std::size_t notTakenBack = 0;
    std::size_t firstNotTakenBack = NO_FILE;

    bool ok() const { return result.ok(); }
};

// Composes the bytes of file `file` into `bytes`, which is empty. Asked once for each file,
// and a second time for a file written in place when its turn comes: it must give the same
// bytes each time. Only one file's bytes are held at a time. False when it cannot give them:
// the batch then fails at that file (FileStep::Compose) and is undone.
using ComposeFile = std::function<bool(std::size_t file, std::string& bytes)>;

struct BatchOptions {
    Existing existing = Existing::Keep;
    // Asked between the steps of the batch: the number of a signal that asks it to stop, or
    // 0. Once it is not 0, the batch is undone and ends with FileStep::Interrupted.
    std::function<int()> interrupted{};
    // Counts the work done so far, for a progress display on another thread: one step when a
    // file is written and one when it takes its name, so a batch ends at twice its number of
    // files.
    std::atomic<std::size_t>* steps = nullptr;
    // Whether a file holds a secret, asked before it is written: it is then made, kept and
    // written in place as saveFile does with SaveOptions::ownerOnly (its hidden file, too, is
    // its owner's alone from the start). None: no file holds one.
    std::function<bool(std::size_t file)> ownerOnly{};
};

// Every problem that stands in the way of writing the files `names` into `directory`: a name
// that is not a plain file name (EINVAL: empty, "." or "..", a '/' or a NUL byte) or is too
// long (ENAMETOOLONG), a name given twice (EINVAL, sameAs the first); where the name exists,
// Existing::Keep refuses it (EEXIST), a directory fails with EISDIR and a FIFO, socket or
// device with FileStep::Kind. What a name stands for follows the single save's rules
// (saveFile): a symbolic link is followed to the file it leads to, which is replaced there,
// except out of a sticky directory that others may write (FileStep::FollowLink); a file with
// other hard links, or in a directory that does not let a new file replace it, is written in
// place, and must be writable; two names that lead to one file are refused. Empty when the
// batch may be written.
std::vector<BatchProblem> inspectBatch(const std::string& directory,
                                       std::span<const std::string_view> names, Existing existing);

// Writes every file of `names` into `directory`:
//
// 1. Inspects the names as inspectBatch does, and fails at the first problem before anything
//    is written.
// 2. Removes what a batch killed before its end left in the directory (see below).
// 3. Writes each file in turn beside the name it is to take, under a hidden temporary name,
//    with the old file's permission bits (the owner's read and write bits added) and its
//    owner and group where the process may change them, as saveFile does. A file to be
//    written in place has its old bytes copied aside instead.
// 4. Flushes the file systems of those files to the disk, once each (syncfs).
// 5. Gives every file its name: a new name is renamed to it, never replacing one that
//    appeared meanwhile; an existing file is exchanged with it, so that the old file waits
//    under the hidden name; a file written in place is written now, and flushed. Then the
//    directories are flushed, and the old files, the copies and the hidden names go.
//
// A failure, or a signal that `options.interrupted` reports, at any point before the end of
// step 5 undoes the batch: no temporary file stays, no new name stays and every file it
// replaced or wrote in place is its old self again. The result then tells how many files
// had taken their names and were taken back.
//
// The hidden names are ".kx7resp-" and sixteen hexadecimal digits that name the batch, then
// "." and the file's place in the batch (and ".old" for the copies): no user's file is taken
// for one. The batch holds a lock on the file named by the prefix alone while it runs, in
// each directory where it makes such names. A batch killed outright (SIGKILL) leaves them;
// the next batch into the same directory finds their lock free and removes them, whatever
// they hold. Each name then holds its old file or its new one, whole, except a file that
// was being written in place when the kill came, as with saveFile.
BatchResult saveBatch(const std::string& directory, std::span<const std::string_view> names,
                      const ComposeFile& compose, const BatchOptions& options);

// The same for files named by paths of their own, in any folders: each path is looked at as a
// name of the output directory is, its links followed where files may be replaced; a path
// that is empty fails with ENOENT. The batch's hidden names lie beside each file, a copy of a
// file written in place beside it where its folder takes a new file and in the first of the
// batch's folders that does otherwise, and what a killed batch left in any of those folders
// is removed.
std::vector<BatchProblem> inspectFiles(std::span<const std::string_view> paths, Existing existing);
BatchResult saveFiles(std::span<const std::string_view> paths, const ComposeFile& compose,
                      const BatchOptions& options);

}  // namespace kx7::files
