/*
 * Runs the language server over two file descriptors. Bytes read from input in chunks go into a
 * MessageReader, and each whole frame it yields is passed to LanguageServer::receive. The server's
 * replies come back through a callback that frames them and writes them to output. The loop ends
 * when the server holds an exit code, a write fails, or input ends or fails; a failed write
 * outranks the server's code and gives EXIT_REFUSED. addLspCommand runs all this under the lsp
 * subcommand and turns any code but EXIT_DONE into a CLI error.
 */
#include "tool/lsp_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "files/read_file.h"
#include "text/ascii_text.h"
#include "tool/lsp_message.h"
#include "tool/lsp_server.h"
#include "tool/output_files.h"
#include "tool/tool_output.h"

namespace kx7 {
namespace {

// As check reads a response file: no larger than 1 MiB.
constexpr std::size_t LARGEST_FILE = 1024 * 1024;
constexpr std::size_t READ_CHUNK = 64 * 1024;

// A regular file's bytes and mode; a FIFO or device that an editor names is not waited for.
std::optional<DiskFile> readRegularFile(const std::string& path) {
    // O_NONBLOCK lets an open of a FIFO with no writer return at once instead of waiting.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat status {};
    std::optional<DiskFile> file;
    // Anything but a regular file, or a failed stat or read, leaves file empty.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        files::ReadResult read = files::readDescriptor(fd, {.limit = LARGEST_FILE});
        if (read.ok()) {
            // 07777 keeps the permission bits with setuid, setgid and sticky, and drops the file
            // type bits.
            file =
                DiskFile{std::move(read.bytes), static_cast<std::uint32_t>(status.st_mode & 07777)};
        }
    }
    ::close(fd);
    return file;
}

// 0, or the error number of the failed write.
int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes is treated as EIO, so the loop cannot spin on a descriptor that
        // takes nothing.
        if (written <= 0) {
            return written < 0 ? errno : EIO;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

}  // namespace

int runLanguageServer(int input, int output) {
    // A closed output is a failed write, not a signal that ends the process unannounced.
    std::signal(SIGPIPE, SIG_IGN);
    int writeError = 0;
    LanguageServer server(
        readRegularFile,
        [&](const std::string& body) {
            // Only the first write error is kept, and after it the remaining replies are dropped.
            if (writeError == 0) {
                writeError = writeAll(output, framed(body));
            }
        },
        [](const std::string& line) { reportError(escaped(line)); });
    MessageReader reader(LanguageServer::MESSAGE_LIMIT);
    std::string chunk(READ_CHUNK, '\0');
    while (!server.exitCode() && writeError == 0) {
        const ssize_t got = ::read(input, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // A result of 0 is end of input; bytes of an unfinished message still held by the reader
        // are reported first.
        if (got <= 0) {
            if (got < 0) {
                reportError("cannot read the editor's messages: " + errorText(errno));
            } else if (reader.partial()) {
                reportError("the editor's messages ended inside a message");
            }
            server.endOfInput();
            // After end of input, any code but EXIT_DONE means the editor stopped without its
            // shutdown and exit.
            if (*server.exitCode() != EXIT_DONE) {
                reportError("the editor's messages ended without shutdown and exit");
            }
            break;
        }
        reader.feed({chunk.data(), static_cast<std::size_t>(got)});
        // Frames stop being handed over once an exit code is set, so bytes after exit are never
        // handled.
        while (!server.exitCode()) {
            const std::optional<Frame> frame = reader.next();
            if (!frame) {
                break;
            }
            server.receive(*frame);
        }
    }
    if (writeError != 0) {
        reportError("cannot write to the editor: " + errorText(writeError));
        return EXIT_REFUSED;
    }
    return *server.exitCode();
}

void addLspCommand(CLI::App& app) {
    CLI::App* lsp = app.add_subcommand(
        "lsp",
        "Serve the Language Server Protocol over standard input and output: findings as "
        "you type, completion, help, mends and formatting in an editor");
    lsp->callback([] {
        const int code = runLanguageServer(STDIN_FILENO, STDOUT_FILENO);
        if (code != EXIT_DONE) {
            throw CLI::RuntimeError(code);
        }
    });
}

}  // namespace kx7
