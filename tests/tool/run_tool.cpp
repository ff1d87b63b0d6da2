/*
 * Runs a program as a child whose stdin, stdout and stderr are pipes. The given input is fed, and
 * both outputs are gathered in one poll loop until both reach end of file. The child is then
 * reaped and its exit code or ending signal recorded. runTool puts KX7_TOOL in front of the
 * arguments and defers to runCommand. outLines and errLines split what was gathered.
 */
#include "tests/tool/run_tool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

// posix_spawnp is handed this process's environment, so the child sees the same variables.
extern char** environ;

namespace kx7::test {
namespace {

// An end set to -1 is closed, and poll skips it.
struct Pipe {
    int read = -1;
    int write = -1;
};

Pipe makePipe() {
    int fds[2];
    // O_CLOEXEC keeps the pipe ends out of the child except where dup2 puts them on 0, 1 and 2. A
    // child holding a copy of in.write would never see end of file on its stdin.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe2 failed");
    }
    return {fds[0], fds[1]};
}

}  // namespace

namespace {

// A final "\n" adds no empty line, inner blank lines are kept, and "\r" stays in the line. For
// example, "a\n\nb\n" gives "a", "", "b", and empty text gives no lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end;
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

}  // namespace

std::vector<std::string> ToolRun::outLines() const {
    return linesOf(out);
}

std::vector<std::string> ToolRun::errLines() const {
    return linesOf(err);
}

ToolRun runTool(const std::vector<std::string>& args, const std::string& input,
                const std::string& directory) {
    std::vector<std::string> command{KX7_TOOL};
    command.insert(command.end(), args.begin(), args.end());
    return runCommand(command, input, directory);
}

ToolRun runCommand(const std::vector<std::string>& command, const std::string& input,
                   const std::string& directory) {
    // A tool that ends before it has read all its input must not end the test too.
    signal(SIGPIPE, SIG_IGN);
    Pipe in = makePipe();
    Pipe out = makePipe();
    Pipe err = makePipe();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
    // Only the child changes directory, before it starts the program, so the test's own working
    // directory is unchanged.
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    // As a shell starts it: no signal ignored or blocked that this process ignores or blocks.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigset_t none;
    sigemptyset(&defaults);
    // Dispositions set to ignore survive exec, so the SIGPIPE ignored above would reach the child
    // without this reset to the default.
    for (const int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ}) {
        sigaddset(&defaults, signal);
    }
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // A copy is made because the argument array needs non-const char pointers, which data() gives;
    // the array ends with a null pointer.
    std::vector<std::string> argv = command;
    std::vector<char*> pointers;
    for (std::string& arg : argv) {
        pointers.push_back(arg.data());
    }
    pointers.push_back(nullptr);
    pid_t pid = 0;
    const int spawned =
        posix_spawnp(&pid, argv.front().c_str(), &actions, &attributes, pointers.data(), environ);
    // The parent closes the child's ends at once. If out.write or err.write stayed open here, the
    // reads below would never get end of file and the loop would not end.
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(in.read);
    close(out.write);
    close(err.write);
    // posix_spawnp reports failure through its return value, not through errno.
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + argv.front());
    }

    ToolRun run;
    std::size_t written = 0;
    // With no input, stdin is closed at once so the child reads end of file; -1 makes poll skip
    // the entry.
    if (input.empty()) {
        close(in.write);
        in.write = -1;
    }
    pollfd fds[3] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}, {in.write, POLLOUT, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    // The loop runs until both outputs close, whether or not all input was written. Input is
    // written in the same loop that drains the output.
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        // An interrupted poll is retried; any other failure stops reading and goes on to reap the
        // child.
        if (poll(fds, 3, -1) < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // POLLHUP and POLLERR also lead to a read, which returns the data still buffered and
            // then 0, so the end is closed only when it is empty.
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                char buffer[65536];
                const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
                if (got > 0) {
                    sinks[i]->append(buffer, static_cast<std::size_t>(got));
                } else if (got == 0 || errno != EINTR) {
                    close(fds[i].fd);
                    fds[i].fd = -1;
                }
            }
        }
        // When the child closes its stdin, POLLERR or POLLHUP shows up. The write then fails,
        // since SIGPIPE is ignored, and the end is closed.
        if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t put = write(fds[2].fd, input.data() + written, input.size() - written);
            if (put > 0) {
                written += static_cast<std::size_t>(put);
            }
            // Closing after the last byte lets the child see end of file on its input.
            if ((put < 0 && errno != EINTR) || written == input.size()) {
                close(fds[2].fd);
                fds[2].fd = -1;
            }
        }
    }
    // The input end is still open when the child closed its outputs before taking all the input.
    if (fds[2].fd >= 0) {
        close(fds[2].fd);
    }
    int status = 0;
    // waitpid is retried when a signal interrupts it.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Exactly one of the two is meaningful. A normal exit gives its code and signal 0, and a
    // signal gives exitCode -1 and the signal number.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return run;
}

}  // namespace kx7::test
