#include "files/write_support.h"

#include <fcntl.h>
#include <poll.h>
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

FileResult takeOverOwnerAndMode(int fd, const struct stat& old) {
    if (old.st_uid != geteuid() || old.st_gid != getegid()) {
        if (fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Only root may give a file away; the group alone may still be allowed.
            if (errno != EPERM ||
                (fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 && errno != EPERM)) {
                return failed(FileStep::Owner, errno);
            }
        }
    }
    if (fchmod(fd, (old.st_mode & 07777) | S_IRUSR | S_IWUSR) != 0) {
        return failed(FileStep::Permissions, errno);
    }
    return {};
}

}  // namespace kx7::files::detail
