#pragma once

// Whether there is a display to show the dialog on. Qt ends a program that it cannot connect
// to a display with an abort; the program asks first, from the environment alone, and ends
// with one clear line instead.

#include <string>

namespace kx7 {

// The variables that decide where Qt shows windows; an unset variable reads as empty.
struct DisplayEnvironment {
    std::string display;         // DISPLAY, for the X11 platform (xcb)
    std::string waylandDisplay;  // WAYLAND_DISPLAY, for the Wayland platforms
    std::string platform;        // QT_QPA_PLATFORM: platforms to try, separated by ';'
};

DisplayEnvironment readDisplayEnvironment();

// Empty when one of the platforms to try can show windows: xcb with DISPLAY set, a Wayland
// platform with WAYLAND_DISPLAY set, or a platform that needs no display (offscreen, vnc,
// linuxfb, ...). Without QT_QPA_PLATFORM, xcb and Wayland are tried. Otherwise the line to
// print on standard error, without its line end, naming what the first platform needs.
std::string missingDisplayMessage(const DisplayEnvironment& environment);

}  // namespace kx7
