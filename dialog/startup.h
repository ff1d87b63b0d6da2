#pragma once

#include <optional>
#include <string>

#include "dialog/window_system.h"
#include "response/code_set.h"

namespace kx7 {

// What start-up gives the help instance; the help tables are the program's own
// (resources/help_tables.h) and panel numbers are never shown.
struct HelpInit {
    std::string windowTitle;  // string 400 whole
    std::string libraryPath;  // helpLibraryPath
};

// The dialog's entry in the shell's window list.
struct SwitchEntry {
    bool visible;
    std::string title;  // empty: the shell takes the window's own title
};

// The platform services that start-up calls, in the order it calls them.
class Platform {
  public:
    virtual ~Platform() = default;
    virtual Desktop& initialize() = 0;  // the anchor block
    virtual void createMessageQueue() = 0;
    // The executable's full name; nothing when it is not available.
    virtual std::optional<std::string> executablePath() = 0;
    // False when no help instance could be created.
    virtual bool createHelpInstance(const HelpInit& init) = 0;
    // Creates the dialog from template DLG_RESPONSE, its fields holding text in the code set;
    // InitDialog is delivered before it returns.
    virtual DialogWindow& loadDialog(DialogProcedure procedure, const CodeSet& codeSet) = 0;
    virtual void addSwitchEntry(const SwitchEntry& entry) = 0;
    virtual void associateHelpInstance() = 0;
    // Runs the modal loop until the dialog has been ended.
    virtual void processDialog() = 0;
    virtual void destroyHelpInstance() = 0;
    virtual void destroyMessageQueue() = 0;
    virtual void terminate() = 0;
};

inline constexpr const char* HELP_LIBRARY_NAME = "KX7RESP.HLP";

// The help library's full name: the executable's directory, with its final separator, and
// "KX7RESP.HLP"; the bare name when the executable's name is unknown or has no directory.
std::string helpLibraryPathFor(const std::optional<std::string>& executable);

// The whole program: set-up, the modal loop, teardown, with the user's code set, which the
// program's main reads once. Always returns 0.
int runProgram(Platform& platform, const CodeSet& codeSet);

}  // namespace kx7
