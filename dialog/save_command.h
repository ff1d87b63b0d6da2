#pragma once

#include <string>

#include "dialog/window_system.h"
#include "response/code_set.h"

namespace kx7 {

// "Save...", once the file directory has been accepted: asks for the response file's name,
// asks before an existing file is replaced, writes the file and reports a file that cannot
// be saved with message 513, once per save. The dialog holds one for its whole life, because
// the chosen name outlives a save that was declined at the overwrite question.
class SaveCommand {
  public:
    // The directory is written in the code set.
    explicit SaveCommand(const CodeSet& codeSet) : codeSet_(codeSet) {}

    void run(DialogWindow& dialog);

    // Shows the Save As file dialog with the response path as its initial name. True with the
    // chosen name as the response path; false, with the path untouched, when the user
    // cancelled or the dialog could not be shown.
    bool chooseResponsePath(DialogWindow& dialog);

    // The name chosen in the file dialog. Empty at start and after every save attempt that
    // got past the questions; a name declined at the overwrite question stays, so the next
    // file dialog offers it again. Any length the file dialog returns is kept whole.
    const std::string& responsePath() const { return responsePath_; }

  private:
    CodeSet codeSet_;
    std::string responsePath_;
};

// Reads the dialog's choices, composes the response file and puts it at path; on failure
// shows message 513 naming path. False when it has shown the message. With no product
// selected the file is written empty.
bool writeResponseFile(DialogWindow& dialog, const std::string& path, const CodeSet& codeSet);

}  // namespace kx7
