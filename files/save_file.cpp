#include "files/save_file.h"

#include <fcntl.h>
#include <sys/resource.h>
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

// A name that a regular file can be created under: not ending in '/', "." or "..".
bool namesAFile(std::string_view path) {
    const std::string_view last = lastComponent(path);
    return !last.empty() && last != "." && last != "..";
}

// Makes sure that a file may grow to `size` bytes before any of its bytes is overwritten:
// the file size limit, and the space on the disk where the file system can reserve it.
// The reservation leaves the file's length as it is, so a failure later changes nothing of
// its bytes that a write did not.
int reserve(int fd, off_t size) {
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(size) > limit.rlim_cur) {
        return EFBIG;
    }
    if (fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS) {
        return errno;
    }
    return 0;
}

constexpr mode_t OWNER_ACCESS = S_IRUSR | S_IWUSR;
constexpr int IN_PLACE_FLAGS = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Opens `path` for writing, without blocking: a FIFO without a reader, or a file under a
// lease, fails at once. A regular file of this user without the owner-write bit is given the
// owner's read and write bits first, since the user has agreed to overwrite it; `granted`
// tells whether that was done.
Descriptor openInPlace(const std::string& path, const struct stat& known, bool& granted) {
    granted = false;
    Descriptor fd(open(path.c_str(), IN_PLACE_FLAGS));
    if (fd.valid() || errno != EACCES || !S_ISREG(known.st_mode) || known.st_uid != geteuid() ||
        (known.st_mode & S_IWUSR) != 0) {
        return fd;
    }
    if (chmod(path.c_str(), (known.st_mode & 07777) | OWNER_ACCESS) != 0) {
        errno = EACCES;
        return fd;
    }
    granted = true;
    fd = Descriptor(open(path.c_str(), IN_PLACE_FLAGS));
    return fd;
}

FileResult writeOpened(Descriptor& fd, std::string_view bytes, const SaveOptions& options) {
    struct stat status {};
    if (fstat(fd.get(), &status) != 0) {
        return failed(FileStep::Inspect, errno);
    }
    const bool regular = S_ISREG(status.st_mode);
    const auto size = static_cast<off_t>(bytes.size());
    if (regular && size > status.st_size) {
        if (const int error = reserve(fd.get(), size); error != 0) {
            return failed(FileStep::Reserve, error);
        }
    }
    if (const int error = detail::writeAll(fd.get(), bytes, options.stallLimit); error != 0) {
        return failed(FileStep::Write, error);
    }
    if (regular && size < status.st_size && ftruncate(fd.get(), size) != 0) {
        return failed(FileStep::Truncate, errno);
    }
    // The owner's read and write bits as after a replace; only the owner or root may add
    // them, and a writer who is neither leaves the mode as it is.
    if (regular && (status.st_mode & OWNER_ACCESS) != OWNER_ACCESS &&
        fchmod(fd.get(), (status.st_mode & 07777) | OWNER_ACCESS) != 0 && errno != EPERM) {
        return failed(FileStep::Permissions, errno);
    }
    if ((regular || S_ISBLK(status.st_mode)) && fsync(fd.get()) != 0) {
        return failed(FileStep::Sync, errno);
    }
    if (fd.close() != 0) {
        return failed(FileStep::Close, errno);
    }
    return {};
}

// Writes into the existing file itself, for the names that a new file must not replace or
// cannot: a FIFO, socket or device, a file with other hard links, a file in a directory that
// refuses new files or their renames. `known` is the status the name had. Unlike a replace,
// a regular file written this way can lose its old bytes when the write fails part way;
// reserving the space of the new bytes before the first old byte is overwritten leaves only a
// failure of the disk itself to do that. A failure gives back the mode that the open changed.
FileResult writeInPlace(const std::string& path, const struct stat& known, std::string_view bytes,
                        const SaveOptions& options) {
    bool granted = false;
    Descriptor fd = openInPlace(path, known, granted);
    if (!fd.valid()) {
        const int error = errno;
        if (granted) {
            chmod(path.c_str(), known.st_mode & 07777);
        }
        return failed(FileStep::Open, error);
    }
    const FileResult result = writeOpened(fd, bytes, options);
    if (!result.ok() && granted) {
        chmod(path.c_str(), known.st_mode & 07777);
    }
    return result;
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
    const FileResult inPlace = writeInPlace(path, old, bytes, options);
    return inPlace.step == FileStep::Open ? failed(step, refused) : inPlace;
}

// The new file under a hidden temporary name from the start, for file systems without
// unnamed files. `old` is the status of the regular file that `path` names, or null for a
// new name.
FileResult replaceThroughNamedFile(const std::string& path, const struct stat* old,
                                   std::string_view bytes, const SaveOptions& options) {
    const Place place{AT_FDCWD, directoryPart(path)};
    std::string temporary;
    Descriptor fd = detail::createNamed(place, lastComponent(path), temporary);
    if (!fd.valid()) {
        return old != nullptr ? inPlaceWhereRefused(path, *old, bytes, options, FileStep::Create)
                              : failed(FileStep::Create, errno);
    }
    TemporaryFile file(temporary);

    if (const int error = detail::writeAll(fd.get(), bytes, options.stallLimit); error != 0) {
        return failed(FileStep::Write, error);
    }
    if (old != nullptr) {
        if (const FileResult taken = detail::takeOverOwnerAndMode(fd.get(), *old); !taken.ok()) {
            return taken;
        }
    }
    if (fsync(fd.get()) != 0) {
        return failed(FileStep::Sync, errno);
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
    Descriptor fd = detail::createUnnamed(place);
    if (!fd.valid()) {
        if (detail::offersNoUnnamedFiles(errno)) {
            return replaceThroughNamedFile(path, old, bytes, options);
        }
        return old != nullptr ? inPlaceWhereRefused(path, *old, bytes, options, FileStep::Create)
                              : failed(FileStep::Create, errno);
    }
    if (const int error = detail::writeAll(fd.get(), bytes, options.stallLimit); error != 0) {
        return failed(FileStep::Write, error);
    }
    if (old != nullptr) {
        if (const FileResult taken = detail::takeOverOwnerAndMode(fd.get(), *old); !taken.ok()) {
            return taken;
        }
    }
    if (fsync(fd.get()) != 0) {
        return failed(FileStep::Sync, errno);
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
        return writeInPlace(target.name, status, bytes, options);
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
