#include "files/save_batch.h"

#include <atomic>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <optional>
#include <unordered_map>
#include <vector>

#include "files/temporary_file.h"
#include "files/write_support.h"

namespace kx7::files {
namespace {

using detail::Descriptor;
using detail::failed;

// A batch writes regular files, which never keep the writer waiting.
constexpr std::chrono::milliseconds NO_STALL_LIMIT{std::chrono::hours(1)};

bool plainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

int renameNoReplaceAt(int directory, const char* from, const char* to) {
    if (renameat2(directory, from, directory, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return -1;
    }
    if (linkat(directory, from, directory, to, 0) != 0) {
        return -1;
    }
    unlinkat(directory, from, 0);
    return 0;
}

class Batch {
  public:
    Batch(int directory, std::span<const BatchFile> files, Existing existing,
          std::atomic<std::size_t>* steps)
        : directory_(directory),
          files_(files),
          existing_(existing),
          steps_(steps),
          old_(files.size()) {}
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    // Whatever is still under a temporary name goes.
    ~Batch() {
        for (const std::string& name : temporary_) {
            if (!name.empty()) {
                unlinkat(directory_, name.c_str(), 0);
            }
        }
    }

    void count() {
        if (steps_ != nullptr) {
            steps_->fetch_add(1, std::memory_order_relaxed);
        }
    }

    BatchResult run() {
        if (BatchResult checked = check(); !checked.ok()) {
            return checked;
        }
        temporary_.reserve(files_.size());
        for (std::size_t i = 0; i < files_.size(); ++i) {
            if (FileResult staged = stage(i); !staged.ok()) {
                return {staged, i, 0};
            }
            count();
        }
        if (syncfs(directory_) != 0) {
            return {failed(FileStep::Sync, errno), BatchResult::NO_FILE, 0};
        }
        for (std::size_t i = 0; i < files_.size(); ++i) {
            if (!putInPlace(i)) {
                const int error = errno;
                return {failed(FileStep::Rename, error), i, takeBackRenamed(i)};
            }
            count();
        }
        if (fsync(directory_) != 0) {
            return {failed(FileStep::DirectorySync, errno), BatchResult::NO_FILE, files_.size()};
        }
        return {{}, BatchResult::NO_FILE, files_.size()};
    }

  private:
    BatchResult check() {
        std::unordered_map<std::string_view, std::size_t> index;
        index.reserve(files_.size());
        for (std::size_t i = 0; i < files_.size(); ++i) {
            const std::string_view name = files_[i].name;
            if (!plainName(name) || !index.emplace(name, i).second) {
                return {failed(FileStep::Inspect, EINVAL), i, 0};
            }
            if (name.size() > NAME_MAX) {
                return {failed(FileStep::Inspect, ENAMETOOLONG), i, 0};
            }
        }
        const std::vector<char> present = listed(index);
        for (std::size_t i = 0; i < files_.size(); ++i) {
            if (!present.empty() && present[i] == 0) {
                continue;
            }
            const std::string name(files_[i].name);
            struct stat status {};
            if (fstatat(directory_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT) {
                    continue;
                }
                return {failed(FileStep::Inspect, errno), i, 0};
            }
            if (existing_ == Existing::Keep) {
                return {failed(FileStep::Inspect, EEXIST), i, 0};
            }
            if (S_ISDIR(status.st_mode)) {
                return {failed(FileStep::Inspect, EISDIR), i, 0};
            }
            if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) {
                return {failed(FileStep::Kind, 0), i, 0};
            }
            if (S_ISREG(status.st_mode)) {
                old_[i] = status;
            }
        }
        return {};
    }

    // Marks the files whose names the directory holds, from one reading of the directory: far
    // cheaper than asking for every name of a large batch. Empty when the directory holds many
    // more entries than the batch has files, or cannot be read; then every name is asked for.
    // A name that appears after the reading is still caught by the rename.
    std::vector<char> listed(const std::unordered_map<std::string_view, std::size_t>& index) const {
        const int fd = openat(directory_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            return {};
        }
        DIR* listing = fdopendir(fd);
        if (listing == nullptr) {
            close(fd);
            return {};
        }
        std::vector<char> present(files_.size(), 0);
        const std::size_t budget = 4 * files_.size() + 64;
        std::size_t entries = 0;
        errno = 0;
        while (const dirent* entry = readdir(listing)) {
            if (++entries > budget) {
                break;
            }
            if (const auto found = index.find(entry->d_name); found != index.end()) {
                present[found->second] = 1;
            }
        }
        const bool whole = errno == 0 && entries <= budget;
        closedir(listing);
        return whole ? present : std::vector<char>();
    }

    FileResult stage(std::size_t i) {
        Descriptor fd;
        std::string name;
        for (int tries = 0; !fd.valid() && tries < detail::TEMPORARY_NAME_TRIES; ++tries) {
            name = detail::temporaryName(files_[i].name);
            fd = Descriptor(openat(directory_, name.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666));
            if (!fd.valid() && errno != EEXIST) {
                break;
            }
        }
        if (!fd.valid()) {
            return failed(FileStep::Create, errno);
        }
        temporary_.push_back(std::move(name));
        if (const int error = detail::writeAll(fd.get(), files_[i].bytes, NO_STALL_LIMIT);
            error != 0) {
            return failed(FileStep::Write, error);
        }
        if (old_[i]) {
            if (FileResult taken = detail::takeOverOwnerAndMode(fd.get(), *old_[i]); !taken.ok()) {
                return taken;
            }
        }
        if (fd.close() != 0) {
            return failed(FileStep::Close, errno);
        }
        return {};
    }

    bool putInPlace(std::size_t i) {
        const std::string name(files_[i].name);
        const char* from = temporary_[i].c_str();
        const int renamed = existing_ == Existing::Keep
                                ? renameNoReplaceAt(directory_, from, name.c_str())
                                : renameat(directory_, from, directory_, name.c_str());
        if (renamed != 0) {
            return false;
        }
        temporary_[i].clear();
        return true;
    }

    // After the rename of file `failedAt` failed: the files renamed before it under names
    // that were new are removed again; replaced ones cannot be given back their old bytes.
    // Returns how many stay renamed.
    std::size_t takeBackRenamed(std::size_t failedAt) {
        if (existing_ != Existing::Keep) {
            return failedAt;
        }
        for (std::size_t i = 0; i < failedAt; ++i) {
            unlinkat(directory_, std::string(files_[i].name).c_str(), 0);
        }
        return 0;
    }

    int directory_;
    std::span<const BatchFile> files_;
    Existing existing_;
    std::atomic<std::size_t>* steps_;
    std::vector<std::optional<struct stat>> old_;  // the regular files replaced
    std::vector<std::string> temporary_;           // emptied once renamed
};

}  // namespace

BatchResult saveBatch(const std::string& directory, std::span<const BatchFile> files,
                      Existing existing, std::atomic<std::size_t>* steps) {
    detail::ignoreWriteSignals();
    if (directory.find('\0') != std::string::npos) {
        return {failed(FileStep::Open, EINVAL), BatchResult::NO_FILE, 0};
    }
    Descriptor fd(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
        return {failed(FileStep::Open, errno), BatchResult::NO_FILE, 0};
    }
    BatchResult result = Batch(fd.get(), files, existing, steps).run();
    if (fd.close() != 0 && result.ok()) {
        return {failed(FileStep::Close, errno), BatchResult::NO_FILE, files.size()};
    }
    return result;
}

}  // namespace kx7::files
