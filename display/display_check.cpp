/*
 * Decides from the environment alone whether Qt has a display. The platform list is split into
 * names, each name is mapped to the variable it needs, and the first usable platform ends the
 * search.
 */
#include "display/display_check.h"

#include <cstdlib>
#include <string_view>
#include <vector>

namespace kx7 {
namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The platform names of QT_QPA_PLATFORM, each without its ":options".
std::vector<std::string_view> platformNames(std::string_view list) {
    std::vector<std::string_view> names;
    // Entries split at ';' lose their ':options', and empty ones are dropped. Example:
    // "wayland:opt;;xcb" gives "wayland" and "xcb". An empty result falls back to xcb and Wayland,
    // so the list is never empty.
    while (!list.empty()) {
        const std::size_t end = list.find(';');
        std::string_view entry = list.substr(0, end);
        entry = entry.substr(0, entry.find(':'));
        if (!entry.empty()) {
            names.push_back(entry);
        }
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    }
    if (names.empty()) {
        names = {"xcb", "wayland"};
    }
    return names;
}

// The variable that a platform needs set, or nothing.
const char* neededVariable(std::string_view platform) {
    if (platform == "xcb") {
        return "DISPLAY";
    }
    // This is a prefix test, so "wayland-egl" counts as a Wayland platform too.
    if (platform.starts_with("wayland")) {
        return "WAYLAND_DISPLAY";
    }
    return nullptr;
}

const std::string& valueOf(const DisplayEnvironment& environment, std::string_view name) {
    return name == "DISPLAY" ? environment.display : environment.waylandDisplay;
}

}  // namespace

DisplayEnvironment readDisplayEnvironment() {
    return {variable("DISPLAY"), variable("WAYLAND_DISPLAY"), variable("QT_QPA_PLATFORM")};
}

std::string missingDisplayMessage(const DisplayEnvironment& environment) {
    const std::vector<std::string_view> platforms = platformNames(environment.platform);
    for (const std::string_view platform : platforms) {
        const char* needed = neededVariable(platform);
        if (needed == nullptr || !valueOf(environment, needed).empty()) {
            return {};
        }
    }
    // Reached only when every platform needed an unset variable, so the first platform's variable
    // name is never null.
    return "kx7resp: no display to show the dialog on (" +
           std::string(neededVariable(platforms.front())) + " is not set)";
}

}  // namespace kx7
