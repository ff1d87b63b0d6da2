#include <cstdio>

#include "dialog/startup.h"
#include "qt/display_check.h"
#include "qt/qt_platform.h"
#include "response/code_set.h"

// The command line is not read: arguments change nothing.
int main() {
    // Qt aborts where it finds no display; the user gets one line and exit code 1 instead.
    const kx7::DisplayEnvironment environment = kx7::readDisplayEnvironment();
    if (const std::string missing =
            kx7::missingDisplayMessage(environment, kx7::connectingTo(environment));
        !missing.empty()) {
        std::fprintf(stderr, "%s\n", missing.c_str());
        return kx7::EXIT_NO_DISPLAY;
    }
    // The user's character set, read once: the directory is typed, checked and written in it.
    const kx7::CodeSet codeSet = kx7::CodeSet::ofUserLocale();
    kx7::QtPlatform platform;
    return kx7::runProgram(platform, codeSet);
}
