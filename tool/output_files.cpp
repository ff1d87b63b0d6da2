#include "tool/output_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "tool/diagnostics.h"

namespace kx7::tool {
namespace {

int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

std::string temporaryName(std::string_view name, std::size_t index) {
    return "." + std::string(name) + ".kx7-" + std::to_string(getpid()) + "-" +
           std::to_string(index);
}

}  // namespace

std::string errorText(int error) {
    if (const char* text = strerrordesc_np(error)) {
        return text;
    }
    return "error " + std::to_string(error);
}

std::string writeStandardOutput(std::string_view bytes) {
    if (const int error = writeAll(STDOUT_FILENO, bytes); error != 0) {
        return "cannot write to standard output: " + errorText(error);
    }
    return {};
}

std::string writeFile(const std::string& path, std::string_view bytes, bool replace) {
    const std::string temporary = path + ".kx7-new";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return "cannot write " + inQuotes(path) + ": " + errorText(errno);
    }
    int error = writeAll(fd, bytes);
    if (error == 0 && fsync(fd) != 0) {
        error = errno;
    }
    if (close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0) {
        const int renamed = replace ? rename(temporary.c_str(), path.c_str())
                                    : renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD,
                                                path.c_str(), RENAME_NOREPLACE);
        error = renamed == 0 ? 0 : errno;
    }
    if (error != 0) {
        unlink(temporary.c_str());
        if (error == EEXIST) {
            return inQuotes(path) + " exists; use --force to replace it";
        }
        return "cannot write " + inQuotes(path) + ": " + errorText(error);
    }
    return {};
}

std::string writeBatch(const std::string& directory, std::span<const OutputFile> files,
                       bool replace, const BatchProgress& progress) {
    const int dir = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        return "cannot open the output directory " + inQuotes(directory) + ": " + errorText(errno);
    }
    std::vector<std::string> temporary;
    std::string failure;
    for (std::size_t i = 0; i < files.size() && failure.empty(); ++i) {
        temporary.push_back(temporaryName(files[i].name, i));
        const int fd = openat(dir, temporary.back().c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        int error = fd < 0 ? errno : writeAll(fd, files[i].bytes);
        if (fd >= 0 && close(fd) != 0 && error == 0) {
            error = errno;
        }
        if (error != 0) {
            failure = "cannot write " + inQuotes(std::string(files[i].name)) + ": " + errorText(error);
        }
        if (progress) {
            progress(i + 1);
        }
    }
    if (failure.empty() && syncfs(dir) != 0) {
        failure = "cannot flush the output directory: " + errorText(errno);
    }
    std::size_t renamed = 0;
    for (; failure.empty() && renamed < files.size(); ++renamed) {
        const std::string name(files[renamed].name);
        if (renameat2(dir, temporary[renamed].c_str(), dir, name.c_str(),
                      replace ? 0 : RENAME_NOREPLACE) != 0) {
            failure = errno == EEXIST ? inQuotes(name) + " exists; use --force to replace it"
                                      : "cannot rename " + inQuotes(name) + ": " + errorText(errno);
            break;
        }
        temporary[renamed].clear();
    }
    for (const std::string& name : temporary) {
        if (!name.empty()) {
            unlinkat(dir, name.c_str(), 0);
        }
    }
    if (failure.empty() && fsync(dir) != 0) {
        failure = "cannot flush the output directory: " + errorText(errno);
    }
    close(dir);
    return failure;
}

}  // namespace kx7::tool
