#include "files/file_target.h"

#include <sys/vfs.h>
#include <unistd.h>

#include <linux/magic.h>
#include <cerrno>
#include <charconv>
#include <climits>

namespace kx7::files::detail {
namespace {

// As many symbolic links as the kernel itself follows in one name.
constexpr int MAX_LINK_HOPS = 40;

std::optional<int> number(std::string_view digits) {
    int value = 0;
    if (digits.empty() || (digits.size() > 1 && digits.front() == '0')) {
        return std::nullopt;
    }
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

// The text a symbolic link holds, relative ones taken from its directory.
std::optional<std::string> linkTarget(const std::string& link, const struct stat& status) {
    std::string target(status.st_size > 0 ? static_cast<std::size_t>(status.st_size) : 256, '\0');
    for (;;) {
        const ssize_t length = readlink(link.c_str(), target.data(), target.size());
        if (length < 0) {
            return std::nullopt;
        }
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            break;
        }
        // The link changed since its status was read; try again with room to spare.
        target.resize(target.size() * 2);
    }
    if (target.empty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    return target.front() == '/' ? target : std::string(directoryPart(link)) + target;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

enum class ProcLink { None, Own, Other };

// Whether the link `name` lies in /proc: in this process's descriptor directory, whatever
// the spelling that led there, or elsewhere (another process's descriptors, its working
// directory...), which no save follows: the kernel gives such links a text that is not
// where they lead.
ProcLink procLink(const std::string& name) {
    const std::string directory(directoryPart(name).empty() ? "." : directoryPart(name));
    struct statfs system {};
    if (statfs(directory.c_str(), &system) != 0 || system.f_type != PROC_SUPER_MAGIC) {
        return ProcLink::None;
    }
    struct stat here {};
    struct stat own {};
    if (stat(directory.c_str(), &here) == 0) {
        for (const char* descriptors : {"/proc/self/fd", "/proc/thread-self/fd"}) {
            if (stat(descriptors, &own) == 0 && sameFile(here, own)) {
                return ProcLink::Own;
            }
        }
    }
    return ProcLink::Other;
}

// The kernel's rule for links in sticky directories that others may write into
// (fs.protected_symlinks): followed only when the link belongs to the follower or to the
// directory's owner.
bool mayFollow(const std::string& link, const struct stat& linkStatus) {
    const std::string directory(directoryPart(link).empty() ? "." : directoryPart(link));
    struct stat status {};
    if (stat(directory.c_str(), &status) != 0) {
        return false;
    }
    const bool shared = (status.st_mode & S_ISVTX) != 0 && (status.st_mode & S_IWOTH) != 0;
    return !shared || linkStatus.st_uid == geteuid() || linkStatus.st_uid == status.st_uid;
}

}  // namespace

std::string_view directoryPart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

std::string_view lastComponent(std::string_view path) {
    return path.substr(directoryPart(path).size());
}

std::optional<int> descriptorNamed(std::string_view name) {
    if (name == "/dev/stdin") {
        return 0;
    }
    if (name == "/dev/stdout") {
        return 1;
    }
    if (name == "/dev/stderr") {
        return 2;
    }
    const std::string own = "/proc/" + std::to_string(getpid()) + "/fd/";
    for (const std::string_view prefix :
         {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
          std::string_view("/proc/thread-self/fd/"), std::string_view(own)}) {
        if (name.starts_with(prefix)) {
            return number(name.substr(prefix.size()));
        }
    }
    return std::nullopt;
}

FileResult findTarget(const std::string& path, bool follow, FileTarget& target) {
    target = FileTarget{path};
    for (int hops = 0;; ++hops) {
        if (const std::optional<int> descriptor = descriptorNamed(target.name)) {
            target.descriptor = *descriptor;
            return {};
        }
        if (lstat(target.name.c_str(), &target.status) != 0) {
            if (errno != ENOENT) {
                return {FileStep::Inspect, errno};
            }
            target.exists = false;
            return {};
        }
        target.exists = true;
        if (!S_ISLNK(target.status.st_mode)) {
            return {};
        }
        switch (procLink(target.name)) {
            case ProcLink::Own:
                if (const std::optional<int> descriptor = number(lastComponent(target.name))) {
                    target.descriptor = *descriptor;
                    return {};
                }
                return {FileStep::Kind, 0};
            case ProcLink::Other:
                return {FileStep::Kind, 0};
            case ProcLink::None:
                break;
        }
        if (!follow) {
            return {};
        }
        if (hops == MAX_LINK_HOPS) {
            return {FileStep::Inspect, ELOOP};
        }
        if (!mayFollow(target.name, target.status)) {
            return {FileStep::FollowLink, EACCES};
        }
        std::optional<std::string> next = linkTarget(target.name, target.status);
        if (!next) {
            return {FileStep::Inspect, errno};
        }
        target.name = std::move(*next);
    }
}

}  // namespace kx7::files::detail
