/*
 * Turns the file layer's results into one sentence for the user and calls its single-file, batch
 * and in-place saves with the tool's options. failedStep and failure word a FileResult from the
 * step that failed and its error number, and outcomeOf adds, through undone, what the undoing of a
 * failed or interrupted batch did. checkBatchNames and checkFileNames word the problems the file
 * layer finds before anything is written, and compareBatch reads the files already present to tell
 * which a batch would create, change or leave as they are. writeBatch and writeFiles give
 * outcomeOf their wording as a callback, called only on failure.
 */
#include "tool/output_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/read_file.h"
#include "files/save_batch.h"
#include "files/save_file.h"
#include "text/ascii_text.h"
#include "tool/interruption.h"

namespace kx7 {
namespace {

using files::FileResult;
using files::FileStep;

// What failed, as the start of a sentence that names the file.
std::string failedStep(const FileResult& result, const std::string& name) {
    switch (result.step) {
        case FileStep::Inspect:
            return "cannot look at " + name;
        case FileStep::FollowLink:
            return "will not follow " + name;
        case FileStep::Kind:
            return "will not replace " + name;
        case FileStep::Create:
            return "cannot create a file for " + name;
        case FileStep::Open:
            return "cannot open " + name;
        case FileStep::Owner:
        case FileStep::Permissions:
            return "cannot give the new " + name + " the old one's owner and permissions";
        case FileStep::OwnerOnly:
            return "cannot make " + name + ", which is written in place, its owner's alone";
        case FileStep::Sync:
            return "cannot flush " + name + " to the disk";
        case FileStep::Close:
            return "cannot close " + name;
        case FileStep::Rename:
            return "cannot put the new " + name + " in place";
        case FileStep::DirectorySync:
            return "cannot flush the directory of " + name + " to the disk";
        case FileStep::Interrupted:
            return "interrupted while writing " + name;
        case FileStep::Compose:
            return "cannot make the new " + name;
        case FileStep::Reserve:
        case FileStep::Write:
        case FileStep::Truncate:
        // These steps, and any value no case names, get the plain "cannot write" sentence below.
        case FileStep::Done:
            break;
    }
    return "cannot write " + name;
}

// Shared by every refusal to follow a link: in failure, checkBatchNames and checkFileNames.
const std::string STICKY_LINK =
    "it lies in a sticky directory that others may write into, and belongs neither to you "
    "nor to that directory's owner";

// The sentence for a failed save of `name`; `where` ("in 'DIR'") follows what failed.
std::string failure(const FileResult& result, const std::string& name,
                    const std::string& where = {}) {
    // With where "in 'out'", an existing 'a.rsp' reads "'a.rsp' exists in 'out'; use --force to
    // replace it".
    const std::string place = where.empty() ? std::string() : " " + where;
    // EEXIST is worded the same whichever step reported it, whereas EISDIR gets its own sentence
    // only while inspecting; at other steps it falls to the general wording.
    if (result.error == EEXIST) {
        return name + " exists" + place + "; use --force to replace it";
    }
    if (result.step == FileStep::Inspect && result.error == EISDIR) {
        return name + " is a directory" + place + "; give a file name";
    }
    if (result.step == FileStep::FollowLink) {
        return "will not follow the symbolic link " + name + place + ": " + STICKY_LINK;
    }
    return failedStep(result, name) + place + ": " + files::errorText(result);
}

// What the undoing of a failed or interrupted batch did, as the end of its sentence.
std::string undone(const files::BatchResult& result, std::span<const std::string_view> names) {
    // Nothing had been put in place yet, so there was nothing to take back.
    if (result.takenBack == 0 && result.notTakenBack == 0) {
        return "; the batch was undone: nothing was written";
    }
    // For example, 2 taken back and 1 not gives "1 of the 3 files already in place could not be
    // taken back".
    const std::size_t placed = result.takenBack + result.notTakenBack;
    const std::string already =
        (placed == 1 ? "the file" : "the " + std::to_string(placed) + " files") +
        " already in place";
    if (result.notTakenBack == 0) {
        return "; the batch was undone: " + already + (placed == 1 ? " was" : " were") +
               " taken back, and every name is as it was before the batch";
    }
    return "; the batch was undone, but " + std::to_string(result.notTakenBack) + " of " + already +
           " could not be taken back (the first is " + inQuotes(names[result.firstNotTakenBack]) +
           "): what they held waits beside them under a hidden name beginning with .kx7resp-; "
           "every other name is as it was before the batch";
}

// What a batch's result tells the user: nothing when every file was written; else what
// failed, as `failed` words it, or the signal, and what the undoing did.
BatchWrite outcomeOf(const files::BatchResult& result, std::span<const std::string_view> names,
                     const std::function<std::string()>& failed) {
    if (result.ok()) {
        return {};
    }
    // An interrupted batch returns its signal with the sentence; every other failure returns
    // signal 0.
    if (result.result.step == FileStep::Interrupted) {
        return {std::string("interrupted by ") + Interruption::nameOf(result.signal) +
                    undone(result, names),
                result.signal};
    }
    return {failed() + undone(result, names), 0};
}

}  // namespace

// The file layer words errors from a FileResult, so the bare number is wrapped in one.
std::string errorText(int error) {
    return files::errorText({FileStep::Open, error});
}

std::string writeStandardOutput(std::string_view bytes) {
    // Standard output is written through its descriptor with no stall limit, and only a failure
    // yields text.
    const FileResult result = files::writeToDescriptor(STDOUT_FILENO, bytes, files::NO_STALL_LIMIT);
    return result.ok() ? std::string()
                       : "cannot write to standard output: " + files::errorText(result);
}

std::string writeFile(const std::string& path, std::string_view bytes, bool replace, bool secret) {
    files::SaveOptions options;
    // secret makes the file its owner's alone; without replace an existing name is kept and the
    // save fails with EEXIST, worded below.
    options.ownerOnly = secret;
    options.existing = replace ? files::Existing::Replace : files::Existing::Keep;
    options.stallLimit = files::NO_STALL_LIMIT;
    const FileResult result = files::saveFile(path, bytes, options);
    return result.ok() ? std::string() : failure(result, inQuotes(path));
}

std::vector<BatchNameProblem> checkBatchNames(const std::string& directory,
                                              std::span<const std::string_view> names,
                                              bool replace) {
    std::vector<BatchNameProblem> problems;
    // Built once and shared by every sentence about a file of the batch.
    const std::string in = " in " + inQuotes(directory);
    for (const files::BatchProblem& problem : files::inspectBatch(
             directory, names, replace ? files::Existing::Replace : files::Existing::Keep)) {
        // A problem without a file is about the directory and takes index names.size(), past every
        // file.
        if (problem.file == files::NO_FILE) {
            problems.push_back({names.size(), "cannot use the output directory " +
                                                  inQuotes(directory) + ": " +
                                                  files::errorText(problem.result)});
            continue;
        }
        const std::string file = "file " + inQuotes(names[problem.file]);
        const FileResult& result = problem.result;
        std::string message;
        // The first check that matches words the message: a repeated file first, then EEXIST,
        // EISDIR and the step that failed; sameFile is set only for the repeated one.
        if (problem.sameAs != files::NO_FILE) {
            message = file + in + " leads to the same file as " + inQuotes(names[problem.sameAs]) +
                      "; give each row its own file";
        } else if (result.error == EEXIST) {
            message = file + " exists" + in + "; use --force to replace it";
        } else if (result.error == EISDIR) {
            message = file + " is a directory" + in + "; give another file name";
        } else if (result.step == FileStep::Kind) {
            message = file + in + " is not a regular file; give another file name";
        } else if (result.step == FileStep::FollowLink) {
            message = "will not follow the symbolic link " + inQuotes(names[problem.file]) + in +
                      ", or one it leads to: " + STICKY_LINK;
        } else if (result.step == FileStep::Create) {
            message = "cannot create " + file + in + ": " + files::errorText(result);
        } else if (result.step == FileStep::Open) {
            message = "cannot write " + file + in + ": " + files::errorText(result);
        } else {
            message = "cannot look at " + inQuotes(names[problem.file]) + in + ": " +
                      files::errorText(result);
        }
        problems.push_back({problem.file, std::move(message), problem.sameAs != files::NO_FILE});
    }
    return problems;
}

std::vector<FileChange> compareBatch(const std::string& directory,
                                     std::span<const std::string_view> names,
                                     const std::function<bool(std::size_t, std::string&)>& compose,
                                     const std::function<bool(std::size_t)>& secret) {
    // Every file starts as Created, and only a name the directory holds can become Changed or
    // Unchanged; a directory that cannot be opened leaves them all Created.
    std::vector<FileChange> changes(names.size(), FileChange::Created);
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return changes;
    }
    // Only the names that the directory holds are looked at, so that a batch into a new
    // directory costs no call for each file.
    const std::vector<char> present = files::presentNames(fd, names);
    std::string name;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (present[i] == 0) {
            continue;
        }
        // One buffer reused for each name, as comparePresent is given a std::string.
        name.assign(names[i]);
        // compose is bound to index i, so a file's bytes are made only for names that are present;
        // Nothing leaves the file Created.
        switch (files::comparePresent(
            fd, name, [&](std::string& bytes) { return compose(i, bytes); }, secret(i))) {
            case files::Present::Nothing:
                break;
            case files::Present::Same:
                changes[i] = FileChange::Unchanged;
                break;
            case files::Present::Different:
                changes[i] = FileChange::Changed;
                break;
        }
    }
    // Closed only after every present name was compared through it.
    close(fd);
    return changes;
}

BatchWrite writeBatch(const std::string& directory, std::span<const std::string_view> names,
                      const std::function<bool(std::size_t, std::string&)>& compose,
                      const std::function<bool(std::size_t)>& secret, bool replace,
                      const std::function<int()>& interrupted, std::atomic<std::size_t>* steps) {
    files::BatchOptions options;
    // The per-index secret callback decides, file by file, which are made their owner's alone.
    options.ownerOnly = secret;
    options.existing = replace ? files::Existing::Replace : files::Existing::Keep;
    options.interrupted = interrupted;
    options.steps = steps;
    const files::BatchResult result = files::saveBatch(directory, names, compose, options);
    return outcomeOf(result, names, [&] {
        // A failure tied to no file is about the directory itself; any other names its file and
        // the directory.
        return result.failed == files::NO_FILE
                   ? failure(result.result, "the output directory " + inQuotes(directory))
                   : failure(result.result, inQuotes(names[result.failed]),
                             "in " + inQuotes(directory));
    });
}

std::vector<BatchNameProblem> checkFileNames(std::span<const std::string_view> paths) {
    std::vector<BatchNameProblem> problems;
    // Replace, since these files are replaced where they are, as writeFiles does.
    for (const files::BatchProblem& problem :
         files::inspectFiles(paths, files::Existing::Replace)) {
        const std::string file = inQuotes(paths[problem.file]);
        const FileResult& result = problem.result;
        std::string message;
        if (problem.sameAs != files::NO_FILE) {
            message = file + " leads to the same file as " + inQuotes(paths[problem.sameAs]) +
                      "; name each file once";
        } else if (result.step == FileStep::Kind) {
            message = file + " is not a regular file";
        } else if (result.step == FileStep::FollowLink) {
            message = "will not follow the symbolic link " + file + ": " + STICKY_LINK;
        } else {
            // Every other step keeps failedStep's wording with the system's error text.
            message = failedStep(result, file) + ": " + files::errorText(result);
        }
        problems.push_back({problem.file, std::move(message)});
    }
    return problems;
}

BatchWrite writeFiles(std::span<const std::string_view> paths,
                      const std::function<bool(std::size_t, std::string&)>& compose,
                      const std::function<bool(std::size_t)>& secret,
                      const std::function<std::string(std::size_t)>& cannotCompose,
                      const std::function<int()>& interrupted) {
    files::BatchOptions options;
    options.ownerOnly = secret;
    // Always Replace: these files are mended where they stand.
    options.existing = files::Existing::Replace;
    options.interrupted = interrupted;
    const files::BatchResult result = files::saveFiles(paths, compose, options);
    return outcomeOf(result, paths, [&] {
        if (result.failed == files::NO_FILE) {
            // A failure tied to no single file is about the files as a whole.
            return failure(result.result, "the files");
        }
        // Only the caller knows why a file's bytes could not be made, so a Compose failure takes
        // its wording from cannotCompose.
        return result.result.step == FileStep::Compose
                   ? cannotCompose(result.failed)
                   : failure(result.result, inQuotes(paths[result.failed]));
    });
}

}  // namespace kx7
