#pragma once

// Where the tool's bytes go: standard output, one file, or a batch of files in a directory.
// Each returns nothing when all went well, else one sentence for the user.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kx7 {

std::string writeStandardOutput(std::string_view bytes);

// A new name, or with replace an existing file, which is never left partly written. A name
// of an open descriptor (/dev/stdout, /dev/fd/N) is written through it, as standard output
// is, whether or not it may be replaced. secret: the bytes hold a password, and the file is
// its owner's alone (mode 0600; a replaced file keeps its owner's bits only).
std::string writeFile(const std::string& path, std::string_view bytes, bool replace,
                      bool secret = false);

// What stands in the way of the file `file` of a batch, as a sentence.
struct BatchNameProblem {
    std::size_t file = 0;
    std::string message;
    bool sameFile = false;  // an earlier name of the batch leads to the same file
};

// Every problem with the batch's names in the directory, found before anything is written;
// one without a file is about the directory itself (file is then names.size()).
std::vector<BatchNameProblem> checkBatchNames(const std::string& directory,
                                              std::span<const std::string_view> names,
                                              bool replace);

// What a batch does to a file of its own.
enum class FileChange : std::uint8_t { Created, Changed, Unchanged };

// What writing each file of `names` into `directory` would do: a file already there that
// holds the bytes compose gives (and, where secret says they hold a password, is its owner's
// alone) is Unchanged, and the batch leaves it as it is. A directory that cannot be opened
// makes every file Created, for the batch's own check to refuse.
std::vector<FileChange> compareBatch(const std::string& directory,
                                     std::span<const std::string_view> names,
                                     const std::function<bool(std::size_t, std::string&)>& compose,
                                     const std::function<bool(std::size_t)>& secret);

struct BatchWrite {
    std::string failure;  // empty when every file was written
    int signal = 0;       // the signal that interrupted the batch, which was undone
};

// Every file or none: nothing is under a file's name until every file is written and on the
// disk (one sync for the batch), and a failure or a signal undoes it all. Without replace, a
// name that exists fails the batch. compose gives a file's bytes, and secret whether they
// hold a password (the file is then its owner's alone, as with writeFile); steps, when given,
// counts the work done as the file layer's batch does: twice a file; interrupted tells a
// signal that asks the batch to stop.
BatchWrite writeBatch(const std::string& directory, std::span<const std::string_view> names,
                      const std::function<bool(std::size_t, std::string&)>& compose,
                      const std::function<bool(std::size_t)>& secret, bool replace,
                      const std::function<int()>& interrupted,
                      std::atomic<std::size_t>* steps = nullptr);

// Every problem with files named by paths of their own that are to be replaced where they
// are, as writeFiles would meet it, found before anything is written.
std::vector<BatchNameProblem> checkFileNames(std::span<const std::string_view> paths);

// The same for files named by paths of their own, in any folders, each replaced where it is
// (its links followed), as saveFiles of the file layer does. When compose cannot give a
// file's bytes, cannotCompose words why, as the start of the sentence; secret as for
// writeBatch.
BatchWrite writeFiles(std::span<const std::string_view> paths,
                      const std::function<bool(std::size_t, std::string&)>& compose,
                      const std::function<bool(std::size_t)>& secret,
                      const std::function<std::string(std::size_t)>& cannotCompose,
                      const std::function<int()>& interrupted);

// The system's description of an error number, in English whatever the locale.
std::string errorText(int error);

}  // namespace kx7
