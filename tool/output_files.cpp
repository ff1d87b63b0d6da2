#include "tool/output_files.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "files/save_batch.h"
#include "files/save_file.h"
#include "tool/message_text.h"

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
        case FileStep::Interrupted:
            return "interrupted while writing " + name;
        case FileStep::Kind:
            return "will not replace " + name;
        case FileStep::Create:
            return "cannot create a file for " + name;
        case FileStep::Open:
            return "cannot open " + name;
        case FileStep::Owner:
        case FileStep::Permissions:
            return "cannot give the new " + name + " the old one's owner and permissions";
        case FileStep::Sync:
            return "cannot flush " + name + " to the disk";
        case FileStep::Close:
            return "cannot close " + name;
        case FileStep::Rename:
            return "cannot put the new " + name + " in place";
        case FileStep::DirectorySync:
            return "cannot flush the directory of " + name + " to the disk";
        case FileStep::Reserve:
        case FileStep::Write:
        case FileStep::Truncate:
        case FileStep::Done:
            break;
    }
    return "cannot write " + name;
}

std::string failure(const FileResult& result, const std::string& name) {
    if (result.error == EEXIST) {
        return name + " exists; use --force to replace it";
    }
    if (result.step == FileStep::FollowLink) {
        return "will not follow the symbolic link " + name +
               ": it lies in a sticky directory that others may write into, and belongs neither "
               "to you nor to the directory's owner";
    }
    return failedStep(result, name) + ": " + files::errorText(result);
}

}  // namespace

std::string errorText(int error) {
    return files::errorText({FileStep::Open, error});
}

std::string writeStandardOutput(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (errno == EAGAIN) {
            pollfd ready{STDOUT_FILENO, POLLOUT, 0};
            poll(&ready, 1, -1);
        } else if (errno != EINTR) {
            return "cannot write to standard output: " + errorText(errno);
        }
    }
    return {};
}

std::string writeFile(const std::string& path, std::string_view bytes, bool replace) {
    files::SaveOptions options;
    options.existing = replace ? files::Existing::Replace : files::Existing::Keep;
    const FileResult result = files::saveFile(path, bytes, options);
    return result.ok() ? std::string() : failure(result, inQuotes(path));
}

std::string writeBatch(const std::string& directory, std::span<const OutputFile> files,
                       bool replace, std::atomic<std::size_t>* steps) {
    std::vector<files::BatchFile> batch;
    batch.reserve(files.size());
    for (const OutputFile& file : files) {
        batch.push_back({file.name, file.bytes});
    }
    const files::BatchResult result = files::saveBatch(
        directory, batch, replace ? files::Existing::Replace : files::Existing::Keep, steps);
    if (result.ok()) {
        return {};
    }
    std::string message =
        result.failed == files::BatchResult::NO_FILE
            ? failure(result.result, "the output directory " + inQuotes(directory))
            : failure(result.result, inQuotes(std::string(files[result.failed].name)) + " in " +
                                         inQuotes(directory));
    if (result.renamed == 0) {
        return message + "; nothing was written";
    }
    return message + "; " + std::to_string(result.renamed) + " of " + std::to_string(files.size()) +
           " files had already replaced the old ones, whole; the others were not written";
}

}  // namespace kx7
