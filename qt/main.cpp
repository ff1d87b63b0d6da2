#include "dialog/startup.h"
#include "qt/qt_platform.h"

// The command line is not read: arguments change nothing.
int main() {
    kx7::QtPlatform platform;
    return kx7::runProgram(platform);
}
