#include "files/write_support.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <ctime>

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

int writeAll(int fd, std::string_view bytes, std::chrono::milliseconds stallLimit) {
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + stallLimit;
    while (!bytes.empty()) {
        const ssize_t written =
            ::write(fd, bytes.data(), std::min<std::size_t>(bytes.size(), SSIZE_MAX));
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            deadline = Clock::now() + stallLimit;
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
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return EAGAIN;
        }
        pollfd ready{fd, POLLOUT, 0};
        const int polled =
            poll(&ready, 1, static_cast<int>(std::min<long long>(left.count(), INT_MAX)));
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
