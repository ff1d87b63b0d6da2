#include "files/write_support.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>

namespace kx7::files::detail {
namespace {

void ignoreUnlessHandled(int signal) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
        current.sa_handler != SIG_DFL) {
        return;
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(signal, &ignore, nullptr);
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

FileResult writeOpened(Descriptor& fd, std::string_view bytes, std::chrono::milliseconds stallLimit,
                       bool ownerOnly) {
    struct stat status {};
    if (fstat(fd.get(), &status) != 0) {
        return failed(FileStep::Inspect, errno);
    }
    const bool regular = S_ISREG(status.st_mode);
    // A secret goes only into a file that no one else may read any more.
    if (regular && ownerOnly && (status.st_mode & 07777) != ownerOnlyMode(status.st_mode)) {
        if (fchmod(fd.get(), ownerOnlyMode(status.st_mode)) != 0) {
            return failed(FileStep::OwnerOnly, errno);
        }
        status.st_mode = (status.st_mode & ~mode_t{07777}) | ownerOnlyMode(status.st_mode);
    }
    const auto size = static_cast<off_t>(bytes.size());
    if (regular && size > status.st_size) {
        if (const int error = reserve(fd.get(), size); error != 0) {
            return failed(FileStep::Reserve, error);
        }
    }
    if (const int error = writeAll(fd.get(), bytes, stallLimit); error != 0) {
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

}  // namespace

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

Descriptor::~Descriptor() {
    close();
}

int Descriptor::close() {
    if (fd_ < 0) {
        return 0;
    }
    // Linux releases the descriptor even when close fails, EINTR included: never retried.
    return ::close(std::exchange(fd_, -1));
}

void ignoreWriteSignals() {
    static const bool ignored = [] {
        ignoreUnlessHandled(SIGXFSZ);
        ignoreUnlessHandled(SIGPIPE);
        return true;
    }();
    (void)ignored;
}

int writeAll(int fd, std::string_view bytes, std::chrono::milliseconds stallLimit) {
    using Clock = std::chrono::steady_clock;
    const bool unlimited = stallLimit == std::chrono::milliseconds::max();
    auto deadline = unlimited ? Clock::time_point::max() : Clock::now() + stallLimit;
    while (!bytes.empty()) {
        const ssize_t written =
            ::write(fd, bytes.data(), std::min<std::size_t>(bytes.size(), SSIZE_MAX));
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            if (!unlimited) {
                deadline = Clock::now() + stallLimit;
            }
            continue;
        }
        if (written == 0) {
            return EIO;  // no progress and no reason given
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            return errno;
        }
        int timeout = -1;
        if (!unlimited) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                return EAGAIN;
            }
            timeout = static_cast<int>(std::min<long long>(left.count(), INT_MAX));
        }
        pollfd ready{fd, POLLOUT, 0};
        const int polled = poll(&ready, 1, timeout);
        if (polled < 0 && errno != EINTR) {
            return errno;
        }
        // Ready or not, the next write tells: a reader that went away gives EPIPE there.
    }
    return 0;
}

FileResult takeOverOwnerAndMode(int fd, const struct stat& old, bool ownerOnly) {
    if (old.st_uid != geteuid() || old.st_gid != getegid()) {
        if (fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Only root may give a file away; the group alone may still be allowed.
            if (errno != EPERM ||
                (fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 && errno != EPERM)) {
                return failed(FileStep::Owner, errno);
            }
        }
    }
    const mode_t mode =
        ownerOnly ? ownerOnlyMode(old.st_mode) : (old.st_mode & 07777) | S_IRUSR | S_IWUSR;
    if (fchmod(fd, mode) != 0) {
        return failed(FileStep::Permissions, errno);
    }
    return {};
}

FileResult writeInPlace(const std::string& path, const struct stat& known, std::string_view bytes,
                        std::chrono::milliseconds stallLimit, bool ownerOnly) {
    bool granted = false;
    Descriptor fd = openInPlace(path, known, granted);
    // The mode that the open changed, given back after a failure; never the group's or
    // others' bits over what may be part of a secret.
    const mode_t before = ownerOnly ? known.st_mode & S_IRWXU : known.st_mode & 07777;
    if (!fd.valid()) {
        const int error = errno;
        if (granted) {
            chmod(path.c_str(), before);
        }
        return failed(FileStep::Open, error);
    }
    const FileResult result = writeOpened(fd, bytes, stallLimit, ownerOnly);
    if (!result.ok() && granted) {
        chmod(path.c_str(), before);
    }
    return result;
}

}  // namespace kx7::files::detail
