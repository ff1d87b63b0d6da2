#include "files/save_batch.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <map>
#include <unordered_map>

#include "files/file_target.h"
#include "files/read_file.h"
#include "files/temporary_file.h"
#include "files/write_support.h"

namespace kx7::files {
namespace {

using detail::Descriptor;
using detail::failed;

// A batch writes regular files, which never keep the writer waiting.
constexpr std::chrono::milliseconds NO_STALL = NO_STALL_LIMIT;

// The hidden names of a batch: PREFIX and ID_DIGITS hexadecimal digits name its lock file;
// a '.' and the file's place in the batch name the file waiting to take its name, and OLD
// after that the old bytes of a file written in place, or an old file linked aside.
constexpr std::string_view PREFIX = ".kx7resp-";
constexpr std::size_t ID_DIGITS = 16;
constexpr std::string_view OLD = ".old";

bool plainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

bool isDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The batch that a hidden name belongs to, or nothing for any other name.
std::string_view batchOf(std::string_view name) {
    if (!name.starts_with(PREFIX) || name.size() < PREFIX.size() + ID_DIGITS) {
        return {};
    }
    const std::string_view id = name.substr(PREFIX.size(), ID_DIGITS);
    if (id.find_first_not_of("0123456789abcdef") != std::string_view::npos) {
        return {};
    }
    std::string_view rest = name.substr(PREFIX.size() + ID_DIGITS);
    if (rest.ends_with(OLD)) {
        rest.remove_suffix(OLD.size());
    }
    if (!rest.empty() && (rest.front() != '.' || !isDigits(rest.substr(1)))) {
        return {};
    }
    return id;
}

std::string newBatchId() {
    std::uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != sizeof bits) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        bits = static_cast<std::uint64_t>(getpid()) << 40 ^
               static_cast<std::uint64_t>(now.tv_sec) * 1000000000u ^
               static_cast<std::uint64_t>(now.tv_nsec);
    }
    std::string id(ID_DIGITS, '0');
    for (char& digit : id) {
        digit = "0123456789abcdef"[bits & 0xF];
        bits >>= 4;
    }
    return id;
}

// A directory in which the batch takes names: the output directory first, then any that a
// symbolic link leads to.
struct Folder {
    Descriptor fd;
    std::string path;  // as the batch was given it, or as the link leads to it
    struct stat status {};
    bool writable = false;
    Descriptor lock;  // the batch's lock file here, once it has made hidden names
    bool renamed = false;
};

enum class Action : std::uint8_t {
    Create,   // a new name
    Replace,  // a regular file, replaced by a new one
    InPlace,  // a regular file written in place (other hard links, or a directory that does
              // not let a new file replace it)
};

// What a name of the batch leads to, and how far the batch has come with it: all the batch
// keeps of a file between writing it and giving it its name.
struct Target {
    std::uint32_t folder = 0;
    std::uint32_t copyFolder = 0;  // where the copy of a file written in place waits
    Action action = Action::Create;
    bool staged = false;     // its hidden file (or the copy of its old bytes) exists
    bool placed = false;     // it has taken its name, or been written in place
    bool exchanged = false;  // a replaced file was exchanged with the new one (otherwise the
                             // old one was linked aside)
    mode_t mode = 0;         // of the old file
    uid_t owner = 0;
    gid_t group = 0;
};

// The names of the files in their folders: the batch's name, or of a path its last part;
// where a link led elsewhere, the name it led to, kept aside since few files have one.
class TargetNames {
  public:
    TargetNames(std::span<const std::string_view> names, bool paths)
        : names_(names), paths_(paths) {}

    std::string_view plain(std::size_t i) const {
        return paths_ ? detail::lastComponent(names_[i]) : names_[i];
    }
    std::string_view operator[](std::size_t i) const {
        if (!linked_.empty()) {
            if (const auto found = linked_.find(i); found != linked_.end()) {
                return found->second;
            }
        }
        return plain(i);
    }
    void lead(std::size_t i, std::string_view name) {
        if (name != plain(i)) {
            linked_[i] = std::string(name);
        }
    }

  private:
    std::span<const std::string_view> names_;
    bool paths_;
    std::unordered_map<std::size_t, std::string> linked_;
};

// How a new file may take the place of `file` in `folder`: by a rename where the directory
// lets it, else in place.
bool replaceable(const Folder& folder, const struct stat& file) {
    const uid_t user = geteuid();
    const bool sticky = (folder.status.st_mode & S_ISVTX) != 0;
    return folder.writable &&
           (!sticky || user == 0 || file.st_uid == user || folder.status.st_uid == user);
}

class Inspection {
  public:
    // Without a directory, each name is a path of its own.
    Inspection(const std::string* directory, std::span<const std::string_view> names,
               Existing existing)
        : directory_(directory),
          names_(names),
          existing_(existing),
          targets_(names.size()),
          bad_(names.size(), 0),
          targetNames_(names, directory == nullptr) {}

    std::vector<BatchProblem> run() {
        if (directory_ == nullptr) {
            return runOnPaths();
        }
        checkNames();
        Descriptor fd(open(directory_->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd.valid()) {
            problems_.push_back({NO_FILE, failed(FileStep::Open, errno)});
            return std::move(problems_);
        }
        addFolder(std::move(fd), *directory_);
        const std::vector<char> present = readListing();
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (bad_[i] == 0) {
                look(i, present[i] != 0);
            }
        }
        linksIntoTheDirectory();
        seen_ = {};
        newNames_ = {};
        return std::move(problems_);
    }

    // Each path looked at where its links lead; the folders they lie in, in the order of the
    // paths, and the hidden names that other batches left in any of them.
    std::vector<BatchProblem> runOnPaths() {
        for (std::size_t i = 0; i < names_.size(); ++i) {
            const std::string_view path = names_[i];
            if (path.empty() || path.find('\0') != std::string_view::npos) {
                problem(i, failed(FileStep::Inspect, path.empty() ? ENOENT : EINVAL));
                continue;
            }
            struct stat status {};
            lookThrough(i, std::string(path), status);
        }
        for (std::uint32_t folder = 0; folder < folders_.size(); ++folder) {
            readLeftovers(folder);
        }
        placeCopies();
        seen_ = {};
        newNames_ = {};
        return std::move(problems_);
    }

    std::vector<Folder>& folders() { return folders_; }
    std::vector<Target>& targets() { return targets_; }
    TargetNames& targetNames() { return targetNames_; }
    // The hidden names of other batches, by folder and batch.
    std::map<std::uint32_t, std::map<std::string, std::vector<std::string>>>& leftovers() {
        return leftovers_;
    }

  private:
    void problem(std::size_t file, FileResult result, std::size_t sameAs = NO_FILE) {
        problems_.push_back({file, result, sameAs});
        bad_[file] = 1;
    }

    void checkNames() {
        const auto good = [&](std::string_view name) {
            return plainName(name) && name.size() <= NAME_MAX;
        };
        // The good names in their order, equal ones in the order of the batch: each after the
        // first of its kind is given twice.
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (good(names_[i])) {
                order.push_back(i);
            }
        }
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return names_[a] < names_[b]; });
        std::vector<std::size_t> first(names_.size(), NO_FILE);
        for (std::size_t k = 1, lead = 0; k < order.size(); ++k) {
            if (names_[order[k]] == names_[order[lead]]) {
                first[order[k]] = order[lead];
            } else {
                lead = k;
            }
        }
        for (std::size_t i = 0; i < names_.size(); ++i) {
            const std::string_view name = names_[i];
            if (!plainName(name)) {
                problem(i, failed(FileStep::Inspect, EINVAL));
            } else if (name.size() > NAME_MAX) {
                problem(i, failed(FileStep::Inspect, ENAMETOOLONG));
            } else if (first[i] != NO_FILE) {
                problem(i, failed(FileStep::Inspect, EINVAL), first[i]);
            }
        }
    }

    std::uint32_t addFolder(Descriptor fd, std::string path) {
        Folder folder;
        folder.path = std::move(path);
        fstat(fd.get(), &folder.status);
        for (std::uint32_t i = 0; i < folders_.size(); ++i) {
            if (folders_[i].status.st_dev == folder.status.st_dev &&
                folders_[i].status.st_ino == folder.status.st_ino) {
                return i;
            }
        }
        folder.writable = faccessat(fd.get(), ".", W_OK | X_OK, AT_EACCESS) == 0;
        folder.fd = std::move(fd);
        folders_.push_back(std::move(folder));
        return static_cast<std::uint32_t>(folders_.size() - 1);
    }

    // One reading of the output directory: which of the batch's names it holds, and the
    // hidden names that other batches left.
    std::vector<char> readListing() {
        return presentNames(folders_[0].fd.get(), names_, [&](std::string_view name) {
            if (const std::string_view batch = batchOf(name); !batch.empty()) {
                leftovers_[0][std::string(batch)].emplace_back(name);
            }
        });
    }

    // The hidden names that other batches left in a folder.
    void readLeftovers(std::uint32_t folder) {
        forEachName(folders_[folder].fd.get(), [&](std::string_view name) {
            if (const std::string_view batch = batchOf(name); !batch.empty()) {
                leftovers_[folder][std::string(batch)].emplace_back(name);
            }
        });
    }

    // The copy of a file written in place waits in its own folder, or where that takes no new
    // file, in the first folder that does.
    void placeCopies() {
        for (std::size_t i = 0; i < targets_.size(); ++i) {
            Target& target = targets_[i];
            if (bad_[i] != 0 || target.action != Action::InPlace ||
                folders_[target.folder].writable) {
                target.copyFolder = target.folder;
                continue;
            }
            const auto writable = std::find_if(folders_.begin(), folders_.end(),
                                               [](const Folder& f) { return f.writable; });
            if (writable == folders_.end()) {
                problem(i, failed(FileStep::Create, EACCES));
            } else {
                target.copyFolder = static_cast<std::uint32_t>(writable - folders_.begin());
            }
        }
    }

    void look(std::size_t i, bool present) {
        const std::string name(names_[i]);
        struct stat status {};
        if (!present) {
            create(i, 0, name, false);
            return;
        }
        if (fstatat(folders_[0].fd.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) {
                create(i, 0, name, false);
            } else {
                problem(i, failed(FileStep::Inspect, errno));
            }
            return;
        }
        if (S_ISLNK(status.st_mode) && existing_ == Existing::Replace) {
            lookThrough(i, *directory_ + "/" + name, status);
            return;
        }
        lookAtExisting(i, 0, status);
    }

    // What the path leads to, its symbolic links followed where the batch may replace files.
    void lookThrough(std::size_t i, const std::string& path, struct stat& status) {
        Target& target = targets_[i];
        detail::FileTarget found;
        if (const FileResult result =
                detail::findTarget(path, existing_ == Existing::Replace, found);
            !result.ok()) {
            problem(i, result);
            return;
        }
        if (found.descriptor >= 0) {
            problem(i, failed(FileStep::Kind, 0));
            return;
        }
        const std::string_view part = detail::directoryPart(found.name);
        const std::string folderPath(part.empty() ? "." : part);
        // Many files lie in one folder: a folder named as before is the one opened before.
        if (const auto known = folderNamed_.find(folderPath); known != folderNamed_.end()) {
            target.folder = known->second;
        } else {
            Descriptor fd(open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (!fd.valid()) {
                problem(i, failed(FileStep::Inspect, errno));
                return;
            }
            target.folder = addFolder(std::move(fd), folderPath);
            folderNamed_.emplace(folderPath, target.folder);
        }
        const std::string_view name = detail::lastComponent(found.name);
        if (name.empty() || name == "." || name == "..") {
            problem(i, failed(FileStep::Inspect, EISDIR));
            return;
        }
        targetNames_.lead(i, name);
        if (!found.exists) {
            create(i, target.folder, std::string(name), true);
            return;
        }
        status = found.status;
        lookAtExisting(i, target.folder, status);
    }

    void lookAtExisting(std::size_t i, std::uint32_t folder, const struct stat& status) {
        Target& target = targets_[i];
        if (S_ISDIR(status.st_mode)) {
            problem(i, failed(FileStep::Inspect, EISDIR));
            return;
        }
        if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) {
            problem(i, failed(FileStep::Kind, 0));
            return;
        }
        if (existing_ == Existing::Keep) {
            problem(i, failed(FileStep::Inspect, EEXIST));
            return;
        }
        target.mode = status.st_mode;
        target.owner = status.st_uid;
        target.group = status.st_gid;
        const Folder& place = folders_[folder];
        if (status.st_nlink > 1 || !replaceable(place, status)) {
            target.action = Action::InPlace;
            const std::string path = place.path + "/" + nameOf(i);
            const bool own = status.st_uid == geteuid();
            if (!own && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
                problem(i, failed(FileStep::Open, errno));
                return;
            }
        } else {
            target.action = Action::Replace;
        }
        // Two names that lead to one file would write it twice.
        if (const auto [at, isNew] = seen_.emplace(FileId{status.st_dev, status.st_ino}, i);
            !isNew) {
            problem(i, failed(FileStep::Inspect, EINVAL), at->second);
        }
    }

    // A new name in the folder. The plain names of the output directory differ from each
    // other already (checkNames); a name that a link leads to is held against every other.
    void create(std::size_t i, std::uint32_t folder, std::string name, bool linked) {
        targets_[i].action = Action::Create;
        const Folder& place = folders_[folder];
        if (!place.writable) {
            problem(i, failed(FileStep::Create, EACCES));
            return;
        }
        if (!linked) {
            return;
        }
        if (const auto [at, isNew] = newNames_.try_emplace({folder, std::move(name)}, i); !isNew) {
            problem(i, failed(FileStep::Inspect, EINVAL), at->second);
        }
    }

    // A link that leads to a new name in the output directory, which a plain name of the
    // batch makes too: the later of the two is the problem.
    void linksIntoTheDirectory() {
        if (newNames_.empty()) {
            return;
        }
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (bad_[i] != 0 || targets_[i].action != Action::Create || targets_[i].folder != 0) {
                continue;
            }
            const auto linked = newNames_.find({0, std::string(names_[i])});
            if (linked == newNames_.end() || linked->second == i) {
                continue;
            }
            const std::size_t first = std::min(i, linked->second);
            const std::size_t later = std::max(i, linked->second);
            if (bad_[later] == 0) {
                problem(later, failed(FileStep::Inspect, EINVAL), first);
            }
        }
        std::stable_sort(
            problems_.begin(), problems_.end(),
            [](const BatchProblem& a, const BatchProblem& b) { return a.file < b.file; });
    }

    std::string nameOf(std::size_t i) const { return std::string(targetNames_[i]); }

    const std::string* directory_;
    std::span<const std::string_view> names_;
    Existing existing_;
    std::vector<Target> targets_;
    std::vector<Folder> folders_;
    std::vector<BatchProblem> problems_;
    std::vector<char> bad_;  // the files with a problem already
    TargetNames targetNames_;
    // What the batch writes so far, each with the first of its files: the files that exist,
    // and the new names that links lead to, by their folder.
    struct FileId {
        dev_t device;
        ino_t inode;
        bool operator==(const FileId&) const = default;
    };
    struct FileIdHash {
        std::size_t operator()(const FileId& id) const {
            return std::hash<ino_t>{}(id.inode) * 31 + std::hash<dev_t>{}(id.device);
        }
    };
    std::unordered_map<FileId, std::size_t, FileIdHash> seen_;
    std::map<std::pair<std::uint32_t, std::string>, std::size_t> newNames_;
    std::unordered_map<std::string, std::uint32_t> folderNamed_;
    std::map<std::uint32_t, std::map<std::string, std::vector<std::string>>> leftovers_;
};

// Removes the hidden names of batches that ended without removing them: those whose lock
// file no process holds any more. A batch whose lock file is missing is left alone, since a
// running batch makes its lock file before any other hidden name.
void removeLeftovers(int directory, const std::map<std::string, std::vector<std::string>>& found) {
    for (const auto& [batch, names] : found) {
        const std::string lockName = std::string(PREFIX) + batch;
        Descriptor lock(openat(directory, lockName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!lock.valid() || flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
            continue;
        }
        for (const std::string& name : names) {
            if (name != lockName) {
                unlinkat(directory, name.c_str(), 0);
            }
        }
        unlinkat(directory, lockName.c_str(), 0);
    }
}

class Batch {
  public:
    Batch(const TargetNames& names, const ComposeFile& compose, const BatchOptions& options,
          std::vector<Folder>& folders, std::vector<Target>& targets)
        : names_(names),
          compose_(compose),
          options_(options),
          folders_(folders),
          targets_(targets),
          id_(newBatchId()) {}
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    BatchResult run() {
        for (std::size_t i = 0; i < targets_.size(); ++i) {
            if (BatchResult stopped = stop(); !stopped.ok()) {
                return stopped;
            }
            if (FileResult written = write(i); !written.ok()) {
                return undo({written, i});
            }
            count();
        }
        for (std::size_t i = 0; i < folders_.size(); ++i) {
            if (folders_[i].lock.valid() && !syncedBefore(i) && syncfs(folders_[i].fd.get()) != 0) {
                return undo({failed(FileStep::Sync, errno), NO_FILE});
            }
        }
        for (std::size_t i = 0; i < targets_.size(); ++i) {
            if (BatchResult stopped = stop(); !stopped.ok()) {
                return stopped;
            }
            if (FileResult placed = place(i); !placed.ok()) {
                return undo({placed, i});
            }
            count();
        }
        for (Folder& folder : folders_) {
            if (folder.renamed && fsync(folder.fd.get()) != 0) {
                return undo({failed(FileStep::DirectorySync, errno), NO_FILE});
            }
        }
        if (BatchResult stopped = stop(); !stopped.ok()) {
            return stopped;
        }
        // Done: what waits under the hidden names is the old files and their copies.
        removeHiddenNames();
        return {};
    }

  private:
    bool ownerOnly(std::size_t i) const { return options_.ownerOnly && options_.ownerOnly(i); }

    void count() {
        if (options_.steps != nullptr) {
            options_.steps->fetch_add(1, std::memory_order_relaxed);
        }
    }

    BatchResult stop() {
        const int signal = options_.interrupted ? options_.interrupted() : 0;
        if (signal == 0) {
            return {};
        }
        BatchResult result = undo({failed(FileStep::Interrupted, EINTR), NO_FILE});
        result.signal = signal;
        return result;
    }

    // A file system is flushed once, however many of the folders lie on it.
    bool syncedBefore(std::size_t folder) const {
        for (std::size_t i = 0; i < folder; ++i) {
            if (folders_[i].lock.valid() &&
                folders_[i].status.st_dev == folders_[folder].status.st_dev) {
                return true;
            }
        }
        return false;
    }

    std::string hidden(std::size_t i) const { return lockName() + "." + std::to_string(i); }
    std::string copy(std::size_t i) const { return hidden(i) + std::string(OLD); }
    std::string lockName() const { return std::string(PREFIX) + id_; }
    std::string nameOf(std::size_t i) const { return std::string(names_[i]); }
    std::string pathOf(std::size_t i) const {
        return folders_[targets_[i].folder].path + "/" + nameOf(i);
    }

    // Makes the batch's lock file in the folder before its first hidden name there, and holds
    // its lock until the batch ends.
    FileResult lockFolder(Folder& folder) {
        if (folder.lock.valid()) {
            return {};
        }
        const std::string name = lockName();
        Descriptor lock(openat(folder.fd.get(), name.c_str(),
                               O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!lock.valid()) {
            return failed(FileStep::Create, errno);
        }
        // A file system without locks (an NFS mount without them) refuses every batch's lock
        // alike, so that none takes this one's hidden names for a dead batch's.
        if (flock(lock.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            const int error = errno;
            unlinkat(folder.fd.get(), name.c_str(), 0);
            return failed(FileStep::Create, error);
        }
        folder.lock = std::move(lock);
        return {};
    }

    FileResult write(std::size_t i) {
        Target& target = targets_[i];
        Folder& folder =
            folders_[target.action == Action::InPlace ? target.copyFolder : target.folder];
        if (FileResult locked = lockFolder(folder); !locked.ok()) {
            return locked;
        }
        if (target.action == Action::InPlace) {
            return copyAside(i, folder);
        }
        bytes_.clear();
        if (!compose_(i, bytes_)) {
            return failed(FileStep::Compose, 0);
        }
        const std::string name = hidden(i);
        const bool ownerOnly = this->ownerOnly(i);
        Descriptor fd(openat(folder.fd.get(), name.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC,
                             ownerOnly ? detail::OWNER_ONLY_MODE : detail::NEW_FILE_MODE));
        if (!fd.valid()) {
            return failed(FileStep::Create, errno);
        }
        target.staged = true;
        if (const int error = detail::writeAll(fd.get(), bytes_, NO_STALL); error != 0) {
            return failed(FileStep::Write, error);
        }
        if (target.action == Action::Replace) {
            struct stat old {};
            old.st_mode = target.mode;
            old.st_uid = target.owner;
            old.st_gid = target.group;
            if (FileResult taken = detail::takeOverOwnerAndMode(fd.get(), old, ownerOnly);
                !taken.ok()) {
                return taken;
            }
        }
        if (fd.close() != 0) {
            return failed(FileStep::Close, errno);
        }
        return {};
    }

    // The old bytes of a file to be written in place, copied into the output directory.
    FileResult copyAside(std::size_t i, Folder& home) {
        ReadResult old = readFile(pathOf(i), {.limit = std::numeric_limits<std::size_t>::max()});
        if (!old.ok()) {
            return failed(FileStep::Open, old.error);
        }
        Descriptor fd(openat(home.fd.get(), copy(i).c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600));
        if (!fd.valid()) {
            return failed(FileStep::Create, errno);
        }
        targets_[i].staged = true;
        if (const int error = detail::writeAll(fd.get(), old.bytes, NO_STALL); error != 0) {
            return failed(FileStep::Write, error);
        }
        if (fd.close() != 0) {
            return failed(FileStep::Close, errno);
        }
        return {};
    }

    FileResult place(std::size_t i) {
        Target& target = targets_[i];
        Folder& folder = folders_[target.folder];
        const int fd = folder.fd.get();
        const std::string name = nameOf(i);
        switch (target.action) {
            case Action::Create:
                if (const int error = detail::renameNoReplace({fd, {}}, hidden(i), name);
                    error != 0) {
                    return failed(FileStep::Rename, error);
                }
                break;
            case Action::Replace:
                if (renameat2(fd, hidden(i).c_str(), fd, name.c_str(), RENAME_EXCHANGE) == 0) {
                    target.exchanged = true;
                } else if (errno != EINVAL && errno != ENOSYS) {
                    return failed(FileStep::Rename, errno);
                } else if (linkat(fd, name.c_str(), fd, copy(i).c_str(), 0) != 0 ||
                           renameat(fd, hidden(i).c_str(), fd, name.c_str()) != 0) {
                    // A file system that cannot exchange: the old file is linked aside first.
                    const int error = errno;
                    unlinkat(fd, copy(i).c_str(), 0);
                    return failed(FileStep::Rename, error);
                }
                break;
            case Action::InPlace: {
                // Marked first: a write that fails part way is undone from the copy too.
                target.placed = true;
                bytes_.clear();
                if (!compose_(i, bytes_)) {
                    return failed(FileStep::Compose, 0);
                }
                struct stat old {};
                old.st_mode = target.mode;
                old.st_uid = target.owner;
                if (FileResult written =
                        detail::writeInPlace(pathOf(i), old, bytes_, NO_STALL, ownerOnly(i));
                    !written.ok()) {
                    return written;
                }
                return {};
            }
        }
        target.placed = true;
        folder.renamed = true;
        return {};
    }

    // Puts every name that the batch changed back as it was, then removes every hidden name.
    BatchResult undo(BatchResult result) {
        for (std::size_t i = targets_.size(); i-- > 0;) {
            if (!targets_[i].placed) {
                continue;
            }
            if (takeBack(i)) {
                ++result.takenBack;
            } else {
                // What waits under its hidden names (its old file, or its old bytes) stays.
                targets_[i].staged = false;
                ++result.notTakenBack;
                result.firstNotTakenBack = i;
            }
        }
        removeHiddenNames();
        for (Folder& folder : folders_) {
            if (folder.renamed) {
                fsync(folder.fd.get());
            }
        }
        return result;
    }

    bool takeBack(std::size_t i) {
        Target& target = targets_[i];
        const int fd = folders_[target.folder].fd.get();
        const std::string name = nameOf(i);
        target.placed = false;
        switch (target.action) {
            case Action::Create:
                return unlinkat(fd, name.c_str(), 0) == 0;
            case Action::Replace:
                if (target.exchanged) {
                    return renameat2(fd, hidden(i).c_str(), fd, name.c_str(), RENAME_EXCHANGE) == 0;
                }
                return renameat(fd, copy(i).c_str(), fd, name.c_str()) == 0;
            case Action::InPlace: {
                ReadResult old = readFile(folders_[target.copyFolder].path + "/" + copy(i),
                                          {.limit = std::numeric_limits<std::size_t>::max()});
                struct stat now {};
                const std::string path = pathOf(i);
                if (!old.ok() || stat(path.c_str(), &now) != 0 ||
                    !detail::writeInPlace(path, now, old.bytes, NO_STALL).ok()) {
                    return false;
                }
                return (now.st_mode & 07777) == (target.mode & 07777) ||
                       chmod(path.c_str(), target.mode & 07777) == 0;
            }
        }
        return false;
    }

    void removeHiddenNames() {
        for (std::size_t i = 0; i < targets_.size(); ++i) {
            const Target& target = targets_[i];
            if (!target.staged) {
                continue;
            }
            if (target.action == Action::InPlace) {
                unlinkat(folders_[target.copyFolder].fd.get(), copy(i).c_str(), 0);
                continue;
            }
            // A file that took its name by a rename left no hidden name; one exchanged with its
            // old file left the old file there; one whose old file was linked aside left that.
            const int fd = folders_[target.folder].fd.get();
            const bool renamed = target.placed && !target.exchanged;
            if (!renamed) {
                unlinkat(fd, hidden(i).c_str(), 0);
            }
            if (target.action == Action::Replace && !target.exchanged) {
                unlinkat(fd, copy(i).c_str(), 0);
            }
        }
        const std::string lock = lockName();
        for (Folder& folder : folders_) {
            if (folder.lock.valid()) {
                unlinkat(folder.fd.get(), lock.c_str(), 0);
                folder.lock.close();
            }
        }
    }

    const TargetNames& names_;
    const ComposeFile& compose_;
    const BatchOptions& options_;
    std::vector<Folder>& folders_;
    std::vector<Target>& targets_;
    const std::string id_;
    std::string bytes_;  // the file being written
};

}  // namespace

std::vector<BatchProblem> inspectBatch(const std::string& directory,
                                       std::span<const std::string_view> names, Existing existing) {
    if (directory.find('\0') != std::string::npos) {
        return {{NO_FILE, failed(FileStep::Open, EINVAL)}};
    }
    return Inspection(&directory, names, existing).run();
}

std::vector<BatchProblem> inspectFiles(std::span<const std::string_view> paths, Existing existing) {
    return Inspection(nullptr, paths, existing).run();
}

namespace {

BatchResult saveInspected(const std::string* directory, std::span<const std::string_view> names,
                          const ComposeFile& compose, const BatchOptions& options) {
    detail::ignoreWriteSignals();
    Inspection inspection(directory, names, options.existing);
    if (const std::vector<BatchProblem> problems = inspection.run(); !problems.empty()) {
        return {problems.front().result, problems.front().file};
    }
    if (const int signal = options.interrupted ? options.interrupted() : 0; signal != 0) {
        BatchResult result{failed(FileStep::Interrupted, EINTR), NO_FILE};
        result.signal = signal;
        return result;
    }
    for (const auto& [folder, found] : inspection.leftovers()) {
        removeLeftovers(inspection.folders()[folder].fd.get(), found);
    }
    return Batch(inspection.targetNames(), compose, options, inspection.folders(),
                 inspection.targets())
        .run();
}

}  // namespace

BatchResult saveBatch(const std::string& directory, std::span<const std::string_view> names,
                      const ComposeFile& compose, const BatchOptions& options) {
    if (directory.find('\0') != std::string::npos) {
        return {failed(FileStep::Open, EINVAL), NO_FILE};
    }
    return saveInspected(&directory, names, compose, options);
}

BatchResult saveFiles(std::span<const std::string_view> paths, const ComposeFile& compose,
                      const BatchOptions& options) {
    return saveInspected(nullptr, paths, compose, options);
}

}  // namespace kx7::files
