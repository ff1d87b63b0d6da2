#include "files/save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "files/file_target.h"
#include "files/temporary_file.h"
#include "files/write_support.h"

namespace kx7::files {
namespace {

using detail::Descriptor;
using detail::directoryPart;
using detail::failed;
using detail::lastComponent;
using detail::Place;

mode_t newFileMode(const SaveOptions& options) {
    return options.ownerOnly ? detail::OWNER_ONLY_MODE : detail::NEW_FILE_MODE;
}

// A name that a regular file can be created under: not ending in '/', "." or "..".
bool namesAFile(std::string_view path) {
    const std::string_view last = lastComponent(path);
    return !last.empty() && last != "." && last != "..";
}

// Removes the temporary file unless it was renamed.
class TemporaryFile {
  public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!path_.empty()) {
            unlink(path_.c_str());
        }
    }
    const std::string& path() const { return path_; }
    void renamed() { path_.clear(); }

  private:
    std::string path_;
};

// After `step` of a replace failed with errno: where the directory refused a new file, or
// refused to let it replace the old one (a sticky directory and another user's file), the
// file itself may still allow writing, and is written in place. Otherwise, and when the file
// cannot be opened either, the refusal is the result.
FileResult inPlaceWhereRefused(const std::string& path, const struct stat& old,
                               std::string_view bytes, const SaveOptions& options, FileStep step) {
    const int refused = errno;
    if (refused != EACCES && refused != EPERM) {
        return failed(step, refused);
    }
    const FileResult inPlace =
        detail::writeInPlace(path, old, bytes, options.stallLimit, options.ownerOnly);
    return inPlace.step == FileStep::Open ? failed(step, refused) : inPlace;
}

// Writes the new bytes into the new file, gives it the old file's owner and mode (`old` is
// null for a new name) and flushes it to the disk.
FileResult fill(int fd, const struct stat* old, std::string_view bytes,
                const SaveOptions& options) {
    if (const int error = detail::writeAll(fd, bytes, options.stallLimit); error != 0) {
        return failed(FileStep::Write, error);
    }
    if (old != nullptr) {
        if (const FileResult taken = detail::takeOverOwnerAndMode(fd, *old, options.ownerOnly);
            !taken.ok()) {
            return taken;
        }
    }
    if (fsync(fd) != 0) {
        return failed(FileStep::Sync, errno);
    }
    return {};
}

// The new file under a hidden temporary name from the start, for file systems without
// unnamed files. `old` is the status of the regular file that `path` names, or null for a
// new name.
FileResult replaceThroughNamedFile(const std::string& path, const struct stat* old,
                                   std::string_view bytes, const SaveOptions& options) {
    const Place place{AT_FDCWD, directoryPart(path)};
    std::string temporary;
    Descriptor fd =
        detail::createNamed(place, lastComponent(path), temporary, newFileMode(options));
    if (!fd.valid()) {
        return old != nullptr ? inPlaceWhereRefused(path, *old, bytes, options, FileStep::Create)
                              : failed(FileStep::Create, errno);
    }
    TemporaryFile file(temporary);
    if (const FileResult filled = fill(fd.get(), old, bytes, options); !filled.ok()) {
        return filled;
    }
    if (fd.close() != 0) {
        return failed(FileStep::Close, errno);
    }
    if (options.beforeNaming) {
        options.beforeNaming();
    }
    const int renamed = options.existing == Existing::Keep
                            ? detail::renameNoReplace(place, file.path(), path)
                            : (rename(file.path().c_str(), path.c_str()) == 0 ? 0 : errno);
    if (renamed != 0) {
        errno = renamed;
        return old != nullptr ? inPlaceWhereRefused(path, *old, bytes, options, FileStep::Rename)
                              : failed(FileStep::Rename, renamed);
    }
    file.renamed();
    return {};
}

// The new bytes in an unnamed file, written, given the old file's owner and mode and flushed
// to the disk; then linked to the name where it is new, or under a temporary name and renamed
// over the old file. `old` as above.
FileResult replace(const std::string& path, const struct stat* old, std::string_view bytes,
                   const SaveOptions& options) {
    const Place place{AT_FDCWD, directoryPart(path)};
    Descriptor fd = detail::createUnnamed(place, newFileMode(options));
    if (!fd.valid()) {
        if (detail::offersNoUnnamedFiles(errno)) {
            return replaceThroughNamedFile(path, old, bytes, options);
        }
        return old != nullptr ? inPlaceWhereRefused(path, *old, bytes, options, FileStep::Create)
                              : failed(FileStep::Create, errno);
    }
    if (const FileResult filled = fill(fd.get(), old, bytes, options); !filled.ok()) {
        return filled;
    }
    if (options.beforeNaming) {
        options.beforeNaming();
    }
    // The descriptor is closed once the file has its name: its bytes are on the disk by then,
    // and nothing that a close could report concerns them.
    if (old == nullptr) {
        const int linked = detail::linkUnnamed(fd.get(), place, lastComponent(path));
        if (linked == 0) {
            return {};
        }
        // A name that appeared meanwhile is kept, or replaced as any existing file is.
        if (linked != EEXIST || options.existing == Existing::Keep) {
            return failed(FileStep::Rename, linked);
        }
    }
    std::string temporary;
    if (const int error =
            detail::linkUnnamedAsTemporary(fd.get(), place, lastComponent(path), temporary);
        error != 0) {
        errno = error;
        return old != nullptr ? inPlaceWhereRefused(path, *old, bytes, options, FileStep::Create)
                              : failed(FileStep::Create, error);
    }
    TemporaryFile file(temporary);
    if (rename(file.path().c_str(), path.c_str()) != 0) {
        return old != nullptr ? inPlaceWhereRefused(path, *old, bytes, options, FileStep::Rename)
                              : failed(FileStep::Rename, errno);
    }
    file.renamed();
    return {};
}

}  // namespace

FileResult saveFile(const std::string& path, std::string_view bytes, const SaveOptions& options) {
    detail::ignoreWriteSignals();
    if (path.empty()) {
        return failed(FileStep::Inspect, ENOENT);
    }
    if (path.find('\0') != std::string::npos) {
        return failed(FileStep::Inspect, EINVAL);
    }
    detail::FileTarget target;
    if (const FileResult found =
            detail::findTarget(path, options.existing == Existing::Replace, target);
        !found.ok()) {
        return found;
    }
    if (target.descriptor >= 0) {
        return writeToDescriptor(target.descriptor, bytes, options.stallLimit);
    }
    const struct stat& status = target.status;
    if (!target.exists) {
        if (!namesAFile(target.name)) {
            return failed(FileStep::Inspect, EISDIR);
        }
        return replace(target.name, nullptr, bytes, options);
    }
    if (options.existing == Existing::Keep) {
        struct stat followed {};
        const bool directory =
            S_ISDIR(status.st_mode) ||
            (S_ISLNK(status.st_mode) && stat(target.name.c_str(), &followed) == 0 &&
             S_ISDIR(followed.st_mode));
        return failed(FileStep::Inspect, directory ? EISDIR : EEXIST);
    }
    if (S_ISDIR(status.st_mode)) {
        return failed(FileStep::Inspect, EISDIR);
    }
    if (!S_ISREG(status.st_mode) || status.st_nlink > 1) {
        return detail::writeInPlace(target.name, status, bytes, options.stallLimit,
                                    options.ownerOnly);
    }
    return replace(target.name, &status, bytes, options);
}

FileResult writeToDescriptor(int fd, std::string_view bytes, std::chrono::milliseconds stallLimit) {
    detail::ignoreWriteSignals();
    if (fcntl(fd, F_GETFL) < 0) {
        return failed(FileStep::Open, errno);
    }
    if (const int error = detail::writeAll(fd, bytes, stallLimit); error != 0) {
        return failed(FileStep::Write, error);
    }
    return {};
}

std::optional<FileStatus> queryFileStatus(const std::string& path) {
    struct stat status {};
    if (path.find('\0') != std::string::npos || stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return FileStatus{S_ISDIR(status.st_mode)};
}

}  // namespace kx7::files
