/*
 * Runs the program from platform set-up through the modal dialog to teardown, and works out that
 * the help library sits beside the executable.
 */
#include "dialog/startup.h"

#include "dialog/main_dialog.h"
#include "resources/text_resources.h"

namespace kx7 {

std::string helpLibraryPathFor(const std::optional<std::string>& executable) {
#ifdef _WIN32
    constexpr const char* SEPARATORS = "\\/";
#else
    constexpr const char* SEPARATORS = "/";
#endif
    std::string path;
    if (executable) {
        // On Windows either slash ends the directory. Example: "/opt/kx7/bin/kx7resp" keeps
        // "/opt/kx7/bin/" and gives "/opt/kx7/bin/KX7RESP.HLP".
        auto last = executable->find_last_of(SEPARATORS);
        if (last != std::string::npos) {
            path = executable->substr(0, last + 1);
        }
    }
    return path + HELP_LIBRARY_NAME;
}

int runProgram(Platform& platform, const CodeSet& codeSet) {
    Desktop& desktop = platform.initialize();
    platform.createMessageQueue();

    const std::string helpLibraryPath = helpLibraryPathFor(platform.executablePath());
    const std::string helpWindowTitle = desktop.loadString(IDS_TITLE, TEXT_BUFFER);
    const bool haveHelp = platform.createHelpInstance({helpWindowTitle, helpLibraryPath});

    MainDialog mainDialog(codeSet);
    platform.loadDialog(mainDialog.procedure(), codeSet);
    platform.addSwitchEntry({true, ""});
    // The help instance is associated only once the dialog exists, and it is destroyed after the
    // loop only if it was created.
    if (haveHelp) {
        platform.associateHelpInstance();
    }

    platform.processDialog();

    if (haveHelp) {
        platform.destroyHelpInstance();
    }
    platform.destroyMessageQueue();
    platform.terminate();
    return 0;
}

}  // namespace kx7
