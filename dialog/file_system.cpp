#include "dialog/file_system.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <utility>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace kx7 {
namespace {

#ifdef _WIN32
using StatRecord = struct _stat64;
int statPath(const std::string& path, StatRecord& record) {
    return _stat64(path.c_str(), &record);
}
bool isDirectory(const StatRecord& record) {
    return (record.st_mode & _S_IFDIR) != 0;
}
bool ownerMayWrite(const StatRecord& record) {
    return (record.st_mode & _S_IWRITE) != 0;
}
// Only the read-only attribute follows the mode; the other attributes stay as they are.
int addOwnerWrite(const std::string& path, const StatRecord&) {
    return _chmod(path.c_str(), _S_IREAD | _S_IWRITE);
}
int openTruncated(const std::string& path) {
    return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                 _S_IREAD | _S_IWRITE);
}
long writeSome(int fd, const char* bytes, std::size_t size) {
    return _write(fd, bytes, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
}
int closeFile(int fd) {
    return _close(fd);
}
void ignoreFileSizeSignal() {}
#else
using StatRecord = struct stat;
int statPath(const std::string& path, StatRecord& record) {
    return stat(path.c_str(), &record);
}
bool isDirectory(const StatRecord& record) {
    return S_ISDIR(record.st_mode);
}
bool ownerMayWrite(const StatRecord& record) {
    return (record.st_mode & S_IWUSR) != 0;
}
// A fixed mode such as S_IRUSR | S_IWUSR would take the group's and others' permissions
// away; only the owner-write bit is added.
int addOwnerWrite(const std::string& path, const StatRecord& record) {
    return chmod(path.c_str(), (record.st_mode & 07777) | S_IWUSR);
}
int openTruncated(const std::string& path) {
    return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}
long writeSome(int fd, const char* bytes, std::size_t size) {
    return static_cast<long>(write(fd, bytes, std::min<std::size_t>(size, SSIZE_MAX)));
}
int closeFile(int fd) {
    return close(fd);
}
// A write past the file size limit raises SIGXFSZ, whose default action ends the program.
// Ignored, the write fails with EFBIG and the save reports it like a full disk. A handler
// that someone else installed is left in place.
void ignoreFileSizeSignal() {
    struct sigaction current {};
    if (sigaction(SIGXFSZ, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
        current.sa_handler != SIG_DFL) {
        return;
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
}
#endif

bool writeAll(int fd, std::string_view bytes) {
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const long written = writeSome(fd, next, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

std::optional<FileStatus> queryFileStatus(const std::string& path) {
    StatRecord record{};
    if (statPath(path, record) != 0) {
        return std::nullopt;
    }
    return FileStatus{isDirectory(record), ownerMayWrite(record)};
}

bool makeWritable(const std::string& path) {
    StatRecord record{};
    return statPath(path, record) == 0 && addOwnerWrite(path, record) == 0;
}

bool replaceFileContent(const std::string& path, std::string_view bytes) {
    ignoreFileSizeSignal();
    const int fd = openTruncated(path);
    if (fd < 0) {
        return false;
    }
    const bool written = writeAll(fd, bytes);
    // Some file systems report a failed write only at the close.
    return closeFile(fd) == 0 && written;
}

}  // namespace kx7
