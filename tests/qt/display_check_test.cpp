/*
 * Tests the check that decides whether the program has a display to show its dialog on. First a
 * table of DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM values goes through missingDisplayMessage
 * with a stub that decides which displays answer. Then x11DisplayAnswers and waylandDisplayAnswers
 * are tried against real listening sockets. The sockets are opened by Listener inside a temporary
 * directory that the DisplayConnection fixture makes before each test and removes after it.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "qt/display_check.h"

namespace kx7 {
namespace {

// The expected messages, one for each reason a row can fail: a variable missing for the platform
// being tried, or a display set but silent, or both silent.
constexpr std::string_view NO_X11 =
    "kx7resp: no display to show the dialog on (DISPLAY is not set)";
constexpr std::string_view NO_WAYLAND =
    "kx7resp: no display to show the dialog on (WAYLAND_DISPLAY is not set)";
constexpr std::string_view SILENT_X11 =
    "kx7resp: no display to show the dialog on (nothing answers at DISPLAY=:99)";
constexpr std::string_view SILENT_WAYLAND =
    "kx7resp: no display to show the dialog on (DISPLAY is not set; nothing answers at "
    "WAYLAND_DISPLAY=wayland-9)";
constexpr std::string_view SILENT_BOTH =
    "kx7resp: no display to show the dialog on (nothing answers at DISPLAY=:99; nothing "
    "answers at WAYLAND_DISPLAY=wayland-9)";

// One environment and the message missingDisplayMessage must return for it.
struct Row {
    std::string_view display;
    std::string_view waylandDisplay;
    std::string_view platform;
    std::string_view message;  // empty: the dialog can be shown
};

// ":99" and "wayland-9" stand for displays where nothing answers; every other one answers.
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
    {":99",  "",              "",                            SILENT_X11},
    {":99",  "",              "xcb",                         SILENT_X11},
    {":99",  "wayland-0",     "",                            ""},
    {"",     "wayland-9",     "",                            SILENT_WAYLAND},
    {":99",  "wayland-9",     "",                            SILENT_BOTH},
    {":99",  "",              "offscreen",                   ""},
};
// clang-format on

TEST(DisplayCheck, NeedsAnAnsweringDisplayForOneOfThePlatformsToTry) {
    // The stub ignores its first argument and answers false only for the two silent values, so
    // every other display in the table counts as answering.
    const DisplayAnswers answers = [](std::string_view, std::string_view value) {
        return value != ":99" && value != "wayland-9";
    };
    for (const Row& row : ROWS) {
        SCOPED_TRACE(testing::Message()
                     << "DISPLAY=" << row.display << " WAYLAND_DISPLAY=" << row.waylandDisplay
                     << " QT_QPA_PLATFORM=" << row.platform);
        // The fourth value is the same for every row; only the three variables in the table change
        // from case to case.
        const DisplayEnvironment environment{std::string(row.display),
                                             std::string(row.waylandDisplay),
                                             std::string(row.platform), "/run/user/0"};
        EXPECT_EQ(missingDisplayMessage(environment, answers), row.message);
    }
}

// Keeps one listening socket open for the object's lifetime. stop() closes it early, so a test can
// check that a socket file or port nobody listens at no longer answers.
class Listener {
  public:
    // A local socket at path.
    explicit Listener(const std::string& path) : fd_(socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The zeroed address plus a copy limited to one byte less than sun_path keeps the path
        // terminated; a longer path is cut short.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(fd_, 4), 0);
    }
    // A TCP socket on the loopback address, on a port of the system's choice.
    Listener() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        // The port stays zero from the zeroed address, so bind lets the system choose one.
        // getsockname then reads the chosen port back, and ntohs turns it from network order.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(fd_, 4), 0);
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { stop(); }
    int port() const { return port_; }
    // Guarded by fd_ >= 0, so an explicit stop followed by the destructor closes the descriptor
    // only once.
    void stop() {
        if (fd_ >= 0) {
            close(fd_);
            fd_ = -1;
        }
    }

  private:
    int fd_;
    int port_ = 0;
};

class DisplayConnection : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, writing through data() into the string
        // itself.
        dir_ = std::filesystem::temp_directory_path() / "kx7dispXXXXXX";
        ASSERT_NE(mkdtemp(dir_.data()), nullptr);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string dir_;
};

TEST_F(DisplayConnection, ALocalXDisplayAnswersWhereItsSocketListens) {
    // The socket file X5 in dir_ serves display number 5 when dir_ is passed as the directory to
    // look in. Every spelling of display 5, with or without a screen number or a unix prefix, must
    // answer.
    Listener x5(dir_ + "/X5");
    for (const char* display : {":5", ":5.0", "unix:5", "unix/:5.1"}) {
        EXPECT_TRUE(x11DisplayAnswers(display, dir_)) << display;
    }
    // Another number, no number, a non-numeric or negative number, and a bare number with no colon
    // must all be refused.
    for (const char* display : {":6", "unix:6", ":", ":x", ":-1", "5"}) {
        EXPECT_FALSE(x11DisplayAnswers(display, dir_)) << display;
    }
    x5.stop();
    // After stop the socket file is still on disk, but the connection fails.
    EXPECT_FALSE(x11DisplayAnswers(":5", dir_)) << "a socket file that nobody listens at";
}

// An ssh session's forwarded display is a TCP port, 6000 + the display number, which nobody
// listens at once the session has ended.
TEST_F(DisplayConnection, ARemoteXDisplayAnswersWhereItsPortListens) {
    Listener tcp;
    ASSERT_GT(tcp.port(), 6000);
    const std::string number = std::to_string(tcp.port() - 6000);
    // Four spellings of the loopback host, including a bracketed address and a tcp/ prefix, must
    // all reach the port.
    for (const std::string host : {"127.0.0.1", "localhost", "[127.0.0.1]", "tcp/127.0.0.1"}) {
        EXPECT_TRUE(x11DisplayAnswers(host + ":" + number + ".0", dir_)) << host;
    }
    tcp.stop();
    EXPECT_FALSE(x11DisplayAnswers("127.0.0.1:" + number, dir_));
}

TEST_F(DisplayConnection, AWaylandDisplayAnswersWhereItsSocketListens) {
    Listener wayland(dir_ + "/wayland-3");
    EXPECT_TRUE(waylandDisplayAnswers("wayland-3", dir_));
    // An absolute name is found without the runtime directory, so "/nowhere" does not matter.
    EXPECT_TRUE(waylandDisplayAnswers(dir_ + "/wayland-3", "/nowhere"));
    EXPECT_FALSE(waylandDisplayAnswers("wayland-4", dir_));
    EXPECT_FALSE(waylandDisplayAnswers("wayland-3", "")) << "no runtime directory to find it in";
}

}  // namespace
}  // namespace kx7
