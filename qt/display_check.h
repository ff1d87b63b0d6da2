#pragma once

// Whether there is a display to show the dialog on. Qt ends a program that it cannot connect
// to a display with an abort; the program asks first, from the environment and a connection
// to each display server it names, and ends with one clear line instead. Nothing here uses Qt.

#include <functional>
#include <string>
#include <string_view>

namespace kx7 {

// The exit codes of the dialog program.
inline constexpr int EXIT_DONE = 0;
inline constexpr int EXIT_NO_DISPLAY = 1;

// The variables that decide where Qt shows windows; an unset variable reads as empty.
struct DisplayEnvironment {
    std::string display;           // DISPLAY, for the X11 platform (xcb)
    std::string waylandDisplay;    // WAYLAND_DISPLAY, for the Wayland platforms
    std::string platform;          // QT_QPA_PLATFORM: platforms to try, separated by ';'
    std::string runtimeDirectory;  // XDG_RUNTIME_DIR, where a Wayland socket lies by name
};

DisplayEnvironment readDisplayEnvironment();

// Whether a display server answers at what DISPLAY names, a connection to its socket: the
// local socket of socketDirectory for ":N" and "unix:N", TCP port 6000 + N for "host:N". An
// address of another form counts as answering: Qt tries it itself.
bool x11DisplayAnswers(std::string_view display,
                       const std::string& socketDirectory = "/tmp/.X11-unix");
// Whether a compositor answers at WAYLAND_DISPLAY: a path, or a name in runtimeDirectory.
bool waylandDisplayAnswers(std::string_view waylandDisplay, std::string_view runtimeDirectory);

// Whether the display that a variable (DISPLAY, WAYLAND_DISPLAY) names answers.
using DisplayAnswers = std::function<bool(std::string_view variable, std::string_view value)>;
// The connections above, for environment.
DisplayAnswers connectingTo(const DisplayEnvironment& environment);

// Empty when one of the platforms to try can show windows: xcb with DISPLAY set and
// answering, a Wayland platform with WAYLAND_DISPLAY set and answering, or a platform that
// needs no display (offscreen, vnc, linuxfb, ...). Without QT_QPA_PLATFORM, xcb and Wayland
// are tried. Otherwise the line to print on standard error, without its line end: what each
// platform lacks ("DISPLAY is not set" only for the first, as the others are tried only
// where their variable is set).
std::string missingDisplayMessage(const DisplayEnvironment& environment,
                                  const DisplayAnswers& answers);

// The line for a window system that would not start although its display answered (a
// refused authorisation, say), with the window system's own last word on it, if any.
std::string failedStartMessage(std::string_view reason);

}  // namespace kx7
