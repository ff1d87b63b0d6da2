// Starts a program, waits until a window with the given title is shown (mapped) on the X
// display, asks it to close as a title bar's close button does (WM_DELETE_WINDOW), and waits
// for the program to end. Prints the times from the start to the window shown and to the
// end, the program's processor time (user and system), its peak memory and the window's size:
//   shown_us=… exit_us=… cpu_us=… maxrss_kb=… width=… height=…
// Exits with the program's exit status, or 124 when the window or the end did not come in
// time (the program is then killed).

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto WINDOW_TIMEOUT = std::chrono::seconds(30);
constexpr auto EXIT_TIMEOUT = std::chrono::seconds(30);

std::string windowName(Display* display, Window window) {
    Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
        std::string name(reinterpret_cast<char*>(data), count);
        XFree(data);
        return name;
    }
    char* plain = nullptr;
    if (XFetchName(display, window, &plain) && plain != nullptr) {
        std::string name(plain);
        XFree(plain);
        return name;
    }
    return {};
}

// A viewable window with the title, anywhere below `parent` (a window manager puts the
// program's window inside a frame of its own).
std::optional<Window> findShown(Display* display, Window parent, const std::string& title) {
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) {
        return std::nullopt;
    }
    std::optional<Window> found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable) {
            continue;
        }
        if (windowName(display, children[i]) == title) {
            found = children[i];
        } else {
            found = findShown(display, children[i], title);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

void askToClose(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

long microseconds(Clock::duration d) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
}

int ended(pid_t child, rusage& usage, bool wait) {
    int status = 0;
    pid_t done = wait4(child, &status, wait ? 0 : WNOHANG, &usage);
    if (done != child) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TITLE PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    const std::string title = argv[1];
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(ConnectionNumber(display));
        execv(argv[2], argv + 2);
        std::perror(argv[2]);
        _exit(127);
    }

    const int childEnd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    rusage usage{};
    int status = -1;
    auto killed = [&](const char* why) {
        std::fprintf(stderr, "%s\n", why);
        kill(child, SIGKILL);
        ended(child, usage, true);
        return 124;
    };

    // The tree is searched at every change below the root, and every 20 ms for windows that
    // a window manager keeps inside its frames.
    std::optional<Window> window;
    pollfd events[2] = {{ConnectionNumber(display), POLLIN, 0}, {childEnd, POLLIN, 0}};
    while (!(window = findShown(display, root, title))) {
        poll(events, 2, 20);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
        if ((status = ended(child, usage, false)) >= 0) {
            std::fprintf(stderr, "the program ended before its window was shown\n");
            return status == 0 ? 1 : status;
        }
        if (Clock::now() - start > WINDOW_TIMEOUT) {
            return killed("no window with the title was shown");
        }
    }
    const auto shown = Clock::now();

    XWindowAttributes attributes;
    XGetWindowAttributes(display, *window, &attributes);
    askToClose(display, *window);
    pollfd exit{childEnd, POLLIN, 0};
    if (poll(&exit, 1, static_cast<int>(EXIT_TIMEOUT / std::chrono::milliseconds(1))) != 1) {
        return killed("the program did not end after the close");
    }
    status = ended(child, usage, true);
    const auto end = Clock::now();
    const long cpu = usage.ru_utime.tv_sec * 1000000L + usage.ru_utime.tv_usec +
                     usage.ru_stime.tv_sec * 1000000L + usage.ru_stime.tv_usec;
    std::printf("shown_us=%ld exit_us=%ld cpu_us=%ld maxrss_kb=%ld width=%d height=%d\n",
                microseconds(shown - start), microseconds(end - start), cpu, usage.ru_maxrss,
                attributes.width, attributes.height);
    XCloseDisplay(display);
    return status;
}
