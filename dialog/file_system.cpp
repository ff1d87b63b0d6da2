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

class FileStream : public TextStream {
  public:
    explicit FileStream(int fd) : fd_(fd) {}
    ~FileStream() override {
        if (fd_ >= 0) {
            closeFile(fd_);
        }
    }
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

  protected:
    bool writeBytes(std::string_view bytes) override {
        pending_.append(bytes);
        return true;
    }

    bool finish() override {
        bool ok = writeAll();
        pending_.clear();
        const int fd = std::exchange(fd_, -1);
        // The file is closed whatever happened before; some file systems report a failed
        // write only here.
        return closeFile(fd) == 0 && ok;
    }

  private:
    bool writeAll() {
        const char* next = pending_.data();
        std::size_t left = pending_.size();
        while (left > 0) {
            const long written = writeSome(fd_, next, left);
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

    int fd_;
    std::string pending_;
};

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

std::unique_ptr<TextStream> openForWriting(const std::string& path) {
    ignoreFileSizeSignal();
    const int fd = openTruncated(path);
    if (fd < 0) {
        return nullptr;
    }
    return std::make_unique<FileStream>(fd);
}

}  // namespace kx7
