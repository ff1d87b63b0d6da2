#include "files/read_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "files/write_support.h"

namespace kx7::files {
namespace {

// Whether an interrupted call is to be made again.
bool goOn(const ReadOptions& options) {
    return !options.stop || !options.stop();
}

// One read, made again when a signal interrupts it (unless options.stop says otherwise) and
// waited for on a descriptor that was left non-blocking: what read(2) gives, or -1 with errno.
ssize_t readSome(int fd, char* data, std::size_t size, const ReadOptions& options) {
    for (;;) {
        const ssize_t got = ::read(fd, data, size);
        if (got >= 0) {
            return got;
        }
        if (errno == EINTR && goOn(options)) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd ready{fd, POLLIN, 0};
            if (poll(&ready, 1, -1) >= 0 || (errno == EINTR && goOn(options))) {
                continue;
            }
        }
        return -1;
    }
}

// Reads to the end a block at a time, each handed on.
void readBlocks(int fd, const ReadOptions& options, ReadResult& result) {
    constexpr std::size_t BLOCK = 1 << 20;
    std::string block(BLOCK, '\0');
    std::size_t total = 0;
    for (;;) {
        const ssize_t got = readSome(fd, block.data(), block.size(), options);
        if (got <= 0) {
            result.error = got < 0 ? errno : 0;
            return;
        }
        total += static_cast<std::size_t>(got);
        if (total > options.limit) {
            result.tooLarge = true;
            result.error = EFBIG;
            return;
        }
        options.blocks(std::string_view(block.data(), static_cast<std::size_t>(got)));
    }
}

// Reads to the end straight into the result's bytes; `expected` is the size fstat gave, if
// any, so that a regular file takes one read and a second that finds the end, into a buffer of
// its own size rather than a larger one filled with zeros first.
void readAll(int fd, const ReadOptions& options, std::size_t expected, ReadResult& result) {
    if (options.blocks) {
        readBlocks(fd, options, result);
        return;
    }
    std::string& bytes = result.bytes;
    // One byte more than the limit tells an input that is too large.
    const std::size_t room = std::max(options.limit, options.limit + 1);
    bytes.resize(std::min(expected > 0 ? expected + 1 : std::size_t{4096}, room));
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > options.limit) {
                result.tooLarge = true;
                result.error = EFBIG;
                bytes = std::string();
                return;
            }
            bytes.resize(std::min(std::max<std::size_t>(bytes.size() * 2, 4096), room));
        }
        const ssize_t got = readSome(fd, bytes.data() + used, bytes.size() - used, options);
        if (got > 0) {
            used += static_cast<std::size_t>(got);
            continue;
        }
        result.error = got < 0 ? errno : 0;
        bytes.resize(result.error != 0 ? 0 : used);
        return;
    }
}

}  // namespace

ReadResult readDescriptor(int fd, const ReadOptions& options) {
    ReadResult result;
    readAll(fd, options, 0, result);
    return result;
}

ReadResult readFile(const std::string& path, const ReadOptions& options) {
    ReadResult result;
    detail::Descriptor fd;
    for (;;) {
        fd = detail::Descriptor(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
        if (fd.valid() || errno != EINTR || !goOn(options)) {
            break;
        }
    }
    if (!fd.valid()) {
        result.error = errno;
        return result;
    }
    struct stat status {};
    if (fstat(fd.get(), &status) != 0) {
        result.error = errno;
    } else if (S_ISDIR(status.st_mode)) {
        result.error = EISDIR;
    } else if (S_ISREG(status.st_mode)) {
        result.mode = static_cast<std::uint32_t>(status.st_mode & 07777);
        readAll(fd.get(), options, static_cast<std::size_t>(status.st_size), result);
    } else {
        readAll(fd.get(), options, 0, result);
    }
    return result;
}

bool forEachName(int directory, const std::function<void(std::string_view)>& each) {
    const int fd = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = fd < 0 ? nullptr : fdopendir(fd);
    if (listing == nullptr) {
        if (fd >= 0) {
            close(fd);
        }
        return false;
    }
    errno = 0;
    while (const dirent* entry = readdir(listing)) {
        each(entry->d_name);
    }
    const bool whole = errno == 0;
    closedir(listing);
    return whole;
}

std::vector<char> presentNames(int directory, std::span<const std::string_view> names,
                               const std::function<void(std::string_view)>& each) {
    std::vector<char> present(names.size(), 0);
    // The names in their order, a number each, to look each entry up in.
    std::vector<std::size_t> order(names.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });
    const bool whole = forEachName(directory, [&](std::string_view name) {
        auto at = std::lower_bound(order.begin(), order.end(), name,
                                   [&](std::size_t i, std::string_view n) { return names[i] < n; });
        // A name given twice is present for each of its places.
        for (; at != order.end() && names[*at] == name; ++at) {
            present[*at] = 1;
        }
        if (each) {
            each(name);
        }
    });
    if (!whole) {
        present.assign(names.size(), 1);
    }
    return present;
}

Present comparePresent(int directory, const std::string& name,
                       const std::function<bool(std::string&)>& compose, bool ownerOnly) {
    // Non-blocking, so that a FIFO put under the name keeps nothing waiting.
    const detail::Descriptor fd(
        openat(directory, name.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
        return errno == ENOENT ? Present::Nothing : Present::Different;
    }
    struct stat status {};
    if (fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        (ownerOnly && (status.st_mode & 077) != 0)) {
        return Present::Different;
    }
    std::string bytes;
    if (!compose(bytes) || static_cast<std::size_t>(status.st_size) != bytes.size()) {
        return Present::Different;
    }
    char block[16384];
    std::size_t compared = 0;
    for (;;) {
        const ssize_t got = ::read(fd.get(), block, sizeof block);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return Present::Different;
        }
        const auto size = static_cast<std::size_t>(got);
        if (size == 0) {
            return compared == bytes.size() ? Present::Same : Present::Different;
        }
        if (size > bytes.size() - compared ||
            std::memcmp(block, bytes.data() + compared, size) != 0) {
            return Present::Different;
        }
        compared += size;
    }
}

}  // namespace kx7::files
