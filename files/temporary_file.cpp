#include "files/temporary_file.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace kx7::files::detail {
namespace {

// An unnamed file is linked in through its name under /proc, or, where /proc is not
// mounted, through its descriptor alone, which only a process with CAP_DAC_READ_SEARCH may
// do (root, in practice). Without either, a named temporary file is the way.
bool unnamedFilesCanBeLinked() {
    static const bool linkable = access("/proc/self/fd", X_OK) == 0 || geteuid() == 0;
    return linkable;
}

std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15u;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
    return x ^ (x >> 31);
}

constexpr std::size_t NAME_MAX_BYTES = NAME_MAX;
constexpr std::size_t SUFFIX_LENGTH = 10;
// A leading dot, the name, a dot and the suffix.
constexpr std::size_t NAME_ROOM = NAME_MAX_BYTES - SUFFIX_LENGTH - 2;
static_assert(NAME_ROOM > 200, "the temporary name keeps most of the name it stands for");

}  // namespace

std::string Place::at(std::string_view name) const {
    std::string path(prefix);
    path += name;
    return path;
}

Descriptor createUnnamed(const Place& place, mode_t mode) {
    if (!unnamedFilesCanBeLinked()) {
        errno = EOPNOTSUPP;
        return Descriptor();
    }
    const std::string directory = place.prefix.empty() ? "." : std::string(place.prefix);
    return Descriptor(
        openat(place.fd, directory.c_str(), O_WRONLY | O_TMPFILE | O_NOCTTY | O_CLOEXEC, mode));
}

bool offersNoUnnamedFiles(int error) {
    // EISDIR: a kernel older than O_TMPFILE takes it for O_DIRECTORY.
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

int linkUnnamed(int fd, const Place& place, std::string_view name) {
    const std::string target = place.at(name);
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (linkat(AT_FDCWD, self, place.fd, target.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return 0;
    }
    if (errno != ENOENT) {
        return errno;
    }
    // No /proc: the descriptor itself.
    return linkat(fd, "", place.fd, target.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
}

std::string temporaryName(std::string_view name) {
    // The process id is read once: a forked child shares it, but not the clock, and a name
    // that is taken all the same only costs the create one more try.
    static const std::uint64_t process = static_cast<std::uint64_t>(getpid());
    static std::atomic<std::uint64_t> counter{0};
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::uint64_t bits = mix(process << 40 ^ counter.fetch_add(1, std::memory_order_relaxed)) ^
                         mix(static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
                             static_cast<std::uint64_t>(now.tv_nsec));
    std::string result;
    result.reserve(std::min(name.size(), NAME_ROOM) + SUFFIX_LENGTH + 2);
    result += '.';
    result += name.substr(0, NAME_ROOM);
    result += '.';
    constexpr std::string_view DIGITS = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (std::size_t i = 0; i < SUFFIX_LENGTH; ++i) {
        result += DIGITS[bits % DIGITS.size()];
        bits /= DIGITS.size();
    }
    return result;
}

Descriptor createNamed(const Place& place, std::string_view forName, std::string& temporary,
                       mode_t mode) {
    Descriptor fd;
    for (int tries = 0; !fd.valid() && tries < TEMPORARY_NAME_TRIES; ++tries) {
        temporary = place.at(temporaryName(forName));
        fd = Descriptor(openat(place.fd, temporary.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode));
        if (!fd.valid() && errno != EEXIST) {
            break;
        }
    }
    return fd;
}

int linkUnnamedAsTemporary(int fd, const Place& place, std::string_view forName,
                           std::string& temporary) {
    int error = EEXIST;
    for (int tries = 0; error == EEXIST && tries < TEMPORARY_NAME_TRIES; ++tries) {
        const std::string name = temporaryName(forName);
        error = linkUnnamed(fd, place, name);
        temporary = place.at(name);
    }
    return error;
}

int renameNoReplace(const Place& place, const std::string& from, const std::string& to) {
    if (renameat2(place.fd, from.c_str(), place.fd, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A new link fails on an existing name just as atomically.
    if (linkat(place.fd, from.c_str(), place.fd, to.c_str(), 0) != 0) {
        return errno;
    }
    unlinkat(place.fd, from.c_str(), 0);
    return 0;
}

}  // namespace kx7::files::detail
