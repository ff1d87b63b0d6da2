#include <cstdio>

#include "dialog/display_check.h"
#include "dialog/startup.h"
#include "qt/qt_platform.h"
#include "response/code_set.h"

// The command line is not read: arguments change nothing.
int main() {
    // Qt aborts where it finds no display; the user gets one line and exit code 1 instead.
    if (const std::string missing = kx7::missingDisplayMessage(kx7::readDisplayEnvironment());
        !missing.empty()) {
        std::fprintf(stderr, "%s\n", missing.c_str());
        return 1;
    }
    // The user's character set, read once: the directory is typed, checked and written in it.
    const kx7::CodeSet codeSet = kx7::CodeSet::ofUserLocale();
    kx7::QtPlatform platform;
    return kx7::runProgram(platform, codeSet);
}
