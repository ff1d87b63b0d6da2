#pragma once

#include "dialog/window_system.h"

namespace kx7 {

// "Save...", once the file directory has been accepted: asks for the response file's name,
// asks before an existing file is replaced, writes the file and reports a file that cannot
// be saved with message 513. Every attempt that reaches the open empties ResponsePath.
void runSaveCommand(DialogWindow& dialog);

// Shows the Save As file dialog with ResponsePath as its initial name. True with the chosen
// name in ResponsePath; false, with ResponsePath untouched, when the user cancelled or the
// dialog could not be shown.
bool chooseResponsePath(DialogWindow& dialog);

}  // namespace kx7
