/*
 * Decides, before Qt starts, whether any display that the environment names answers, and builds
 * the one line printed when none does. readDisplayEnvironment captures the four variables.
 * missingDisplayMessage walks the platforms of QT_QPA_PLATFORM, or xcb then wayland, maps each to
 * the variable it needs, and asks a DisplayAnswers callback whether that value answers.
 * connectingTo supplies the real callback, which parses DISPLAY in x11DisplayAnswers or resolves
 * WAYLAND_DISPLAY in waylandDisplayAnswers. Both end in a blocking Unix-socket connect or a TCP
 * connect bounded by a poll timeout, with each descriptor closed by Socket when its scope ends.
 */
#include "qt/display_check.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kx7 {
namespace {

// X display N listens on TCP port 6000 + N, so "host:2" is tried on port 6002.
constexpr int X11_TCP_PORT = 6000;
// A TCP display that neither accepts nor refuses within this time counts as not answering;
// Qt would wait as long again for it.
constexpr int CONNECT_TIMEOUT_MS = 10000;

// An unset variable and one set to empty both read as "", so callers cannot tell them apart.
std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Owns one descriptor and closes it when the scope ends, so every early return of the connection
// helpers releases it; a negative descriptor from a failed ::socket is held but never closed.
class Socket {
  public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

// A connection to the local socket at path; abstract: in Linux's abstract namespace.
bool localSocketAnswers(std::string_view path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name starts with a NUL byte, which the zero-initialised address already holds,
    // so the name is copied one byte further in.
    const std::size_t offset = abstract ? 1 : 0;
    // The name must leave at least one zero byte at the end of sun_path; an empty name is never
    // tried.
    if (path.empty() || path.size() + offset >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.fd() < 0) {
        return false;
    }
    // The length covers only the family field, the leading NUL when abstract, and the name,
    // because an abstract name is exactly those bytes with no terminator.
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
    int result;
    // A connect interrupted by a signal is tried again; any other failure, such as no listener or
    // no such file, counts as not answering.
    do {
        result = connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), length);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// The socket is non-blocking, so connect either succeeds at once, fails at once, or reports
// EINPROGRESS; in that last case the socket turns writable when the attempt ends, and SO_ERROR
// tells whether it ended connected.
bool connectsWithin(int fd, const sockaddr* address, socklen_t length) {
    if (connect(fd, address, length) == 0) {
        return true;
    }
    if (errno != EINPROGRESS) {
        return false;
    }
    pollfd ready{fd, POLLOUT, 0};
    int polled;
    do {
        // A timeout leaves polled at 0 and so gives false; an interrupted poll restarts with the
        // full timeout.
        polled = poll(&ready, 1, CONNECT_TIMEOUT_MS);
    } while (polled < 0 && errno == EINTR);
    int error = 0;
    socklen_t size = sizeof error;
    return polled == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

// Tries each address that getaddrinfo returns, IPv4 or IPv6, in its order, and stops at the first
// that connects, so each silent address may cost up to CONNECT_TIMEOUT_MS.
bool tcpAnswers(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        return false;
    }
    bool answers = false;
    for (const addrinfo* at = found; at != nullptr && !answers; at = at->ai_next) {
        const Socket socket(::socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                                     at->ai_protocol));
        answers = socket.fd() >= 0 && connectsWithin(socket.fd(), at->ai_addr, at->ai_addrlen);
    }
    freeaddrinfo(found);
    return answers;
}

// The platform names of QT_QPA_PLATFORM, each without its ":options".
std::vector<std::string_view> platformNames(std::string_view list) {
    // For example "wayland:opt;xcb;;offscreen" gives wayland, xcb and offscreen; empty entries are
    // skipped.
    std::vector<std::string_view> names;
    while (!list.empty()) {
        const std::size_t end = list.find(';');
        std::string_view entry = list.substr(0, end);
        entry = entry.substr(0, entry.find(':'));
        if (!entry.empty()) {
            names.push_back(entry);
        }
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    }
    // A list with no name, such as "" or ";:x", falls back to xcb and then wayland.
    if (names.empty()) {
        names = {"xcb", "wayland"};
    }
    return names;
}

// The variable that a platform needs set, or nothing.
const char* neededVariable(std::string_view platform) {
    // Only "xcb" exactly needs DISPLAY, while any name starting with "wayland", such as
    // "wayland-egl", needs WAYLAND_DISPLAY.
    if (platform == "xcb") {
        return "DISPLAY";
    }
    if (platform.starts_with("wayland")) {
        return "WAYLAND_DISPLAY";
    }
    return nullptr;
}

// Any name other than "DISPLAY" reads WAYLAND_DISPLAY; it is only called with names from
// neededVariable.
const std::string& valueOf(const DisplayEnvironment& environment, std::string_view name) {
    return name == "DISPLAY" ? environment.display : environment.waylandDisplay;
}

}  // namespace

DisplayEnvironment readDisplayEnvironment() {
    return {variable("DISPLAY"), variable("WAYLAND_DISPLAY"), variable("QT_QPA_PLATFORM"),
            variable("XDG_RUNTIME_DIR")};
}

// DISPLAY is [protocol/][host]:number[.screen]. The local socket is tried in the abstract
// namespace first and then as a file, as the X library does.
bool x11DisplayAnswers(std::string_view display, const std::string& socketDirectory) {
    std::string_view protocol;
    // "tcp/host:0" gives protocol "tcp" and display "host:0"; the slash must come before the last
    // colon and not be the first character, so "/tmp/sock:0" stays whole as a path.
    if (const std::size_t slash = display.find('/'); slash != std::string_view::npos &&
                                                     slash < display.rfind(':') &&
                                                     !display.starts_with('/')) {
        protocol = display.substr(0, slash);
        display.remove_prefix(slash + 1);
    }
    const std::size_t colon = display.rfind(':');
    // A double colon, as in "host::0", is DECnet.
    if (display.starts_with('/') ||
        (colon != std::string_view::npos && colon > 0 && display[colon - 1] == ':')) {
        return true;  // a socket path or DECnet: left to Qt
    }
    if (colon == std::string_view::npos) {
        return false;  // no display number: the X library refuses it as well
    }
    std::string host(display.substr(0, colon));
    std::string_view number = display.substr(colon + 1);
    // The screen is dropped, so ":1.0" gives "1".
    number = number.substr(0, number.find('.'));
    int displayNumber = 0;
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), displayNumber);
    // from_chars rejects an empty number, a '+' sign and trailing characters; a negative number is
    // refused separately.
    if (error != std::errc() || end != number.data() + number.size() || displayNumber < 0) {
        return false;  // no display at all: the X library refuses it as well
    }
    // ":0", "unix:0" and "unix/:0" are local, and ":0" becomes the socket /tmp/.X11-unix/X0 with
    // the default directory.
    const bool local = protocol == "unix" || (protocol.empty() && (host.empty() || host == "unix"));
    if (local) {
        const std::string path = socketDirectory + "/X" + std::to_string(displayNumber);
        return localSocketAnswers(path, true) || localSocketAnswers(path, false);
    }
    // A bracketed IPv6 host such as "[::1]" is passed to getaddrinfo as "::1".
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    if (host.empty()) {
        host = "localhost";
    }
    // The port must fit in 16 bits: display 59535 is port 65535, and 59536 is refused without
    // connecting.
    return displayNumber <= 65535 - X11_TCP_PORT && tcpAnswers(host, X11_TCP_PORT + displayNumber);
}

bool waylandDisplayAnswers(std::string_view waylandDisplay, std::string_view runtimeDirectory) {
    // An absolute WAYLAND_DISPLAY is used as it stands; a bare name needs XDG_RUNTIME_DIR to be
    // set.
    if (waylandDisplay.starts_with('/')) {
        return localSocketAnswers(waylandDisplay, false);
    }
    if (runtimeDirectory.empty()) {
        return false;
    }
    return localSocketAnswers(std::string(runtimeDirectory) + "/" + std::string(waylandDisplay),
                              false);
}

// runtimeDirectory is captured by copy, so the callback outlives environment; DISPLAY uses the
// default socket directory.
DisplayAnswers connectingTo(const DisplayEnvironment& environment) {
    return [runtimeDirectory = environment.runtimeDirectory](std::string_view name,
                                                             std::string_view value) {
        return name == "DISPLAY" ? x11DisplayAnswers(value)
                                 : waylandDisplayAnswers(value, runtimeDirectory);
    };
}

// A platform that needs no variable, or any set variable that answers, ends the check with an
// empty message. The first platform always adds a reason otherwise, so the final message never has
// an empty list: with nothing set and no QT_QPA_PLATFORM it reads "(DISPLAY is not set)".
std::string missingDisplayMessage(const DisplayEnvironment& environment,
                                  const DisplayAnswers& answers) {
    const std::vector<std::string_view> platforms = platformNames(environment.platform);
    std::string reasons;
    for (const std::string_view platform : platforms) {
        const char* needed = neededVariable(platform);
        if (needed == nullptr) {
            return {};
        }
        const std::string& value = valueOf(environment, needed);
        std::string reason;
        if (value.empty()) {
            // Later platforms whose variable is unset are skipped silently.
            if (platform != platforms.front()) {
                continue;
            }
            reason = std::string(needed) + " is not set";
        } else if (answers(needed, value)) {
            return {};
        } else {
            reason = "nothing answers at " + std::string(needed) + "=" + value;
        }
        // Repeated reasons are dropped, so "wayland;wayland-egl" with a silent compositor reports
        // it once.
        if (reasons.find(reason) == std::string::npos) {
            reasons += (reasons.empty() ? "" : "; ") + reason;
        }
    }
    return "kx7resp: no display to show the dialog on (" + reasons + ")";
}

// A reason "x" gives "...(the window system did not start: x)"; an empty reason adds nothing.
std::string failedStartMessage(std::string_view reason) {
    return "kx7resp: no display to show the dialog on (the window system did not start" +
           (reason.empty() ? std::string() : ": " + std::string(reason)) + ")";
}

}  // namespace kx7
