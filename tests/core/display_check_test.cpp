/*
 * Checks missingDisplayMessage against a table of environments, one row each. A row gives DISPLAY,
 * WAYLAND_DISPLAY and QT_QPA_PLATFORM, and the text the check must return, which is empty when a
 * dialog can be shown. The rows show several rules. With no platform set, either display variable
 * is enough. A platform list split by semicolons passes when any entry can run. An option after a
 * colon does not change which display an entry needs.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "display/display_check.h"

namespace kx7 {
namespace {

// The text expected when the X11 variable is the one lacking; NO_WAYLAND is the Wayland
// counterpart.
constexpr std::string_view NO_X11 =
    "kx7resp: no display to show the dialog on (DISPLAY is not set)";
constexpr std::string_view NO_WAYLAND =
    "kx7resp: no display to show the dialog on (WAYLAND_DISPLAY is not set)";

struct Row {
    std::string_view display;
    std::string_view waylandDisplay;
    std::string_view platform;
    std::string_view message;  // empty: the dialog can be shown
};

// clang-format off
//  DISPLAY  WAYLAND_DISPLAY  QT_QPA_PLATFORM                message
constexpr Row ROWS[] = {
    {"",     "",              "",                            NO_X11},
    {":0",   "",              "",                            ""},
    {"",     "wayland-0",     "",                            ""},
    {"",     "",              "offscreen",                   ""},
    {"",     "",              "vnc:size=800x600",            ""},
    {"",     "",              "xcb;offscreen",               ""},
    {"",     "wayland-0",     "xcb",                         NO_X11},
    {":0",   "",              "wayland",                     NO_WAYLAND},
    {":0",   "",              "wayland-egl",                 NO_WAYLAND},
    {":0",   "",              "wayland;xcb",                 ""},
    {"",     "",              ";",                           NO_X11},
    {"",     "",              "xcb:dpi=96",                  NO_X11},
};
// clang-format on

TEST(DisplayCheck, NeedsADisplayForOneOfThePlatformsToTry) {
    for (const Row& row : ROWS) {
        // The trace names the row's environment, so a failed expectation shows which case broke.
        SCOPED_TRACE(testing::Message()
                     << "DISPLAY=" << row.display << " WAYLAND_DISPLAY=" << row.waylandDisplay
                     << " QT_QPA_PLATFORM=" << row.platform);
        // The row's views are copied into std::string values to build the environment the check
        // reads.
        const DisplayEnvironment environment{
            std::string(row.display), std::string(row.waylandDisplay), std::string(row.platform)};
        EXPECT_EQ(missingDisplayMessage(environment), row.message);
    }
}

}  // namespace
}  // namespace kx7
