#pragma once

#include "dialog/window_system.h"
#include "response/code_set.h"

namespace kx7 {

inline constexpr int DIRECTORY_ACCEPTED = 0;
inline constexpr int DIRECTORY_REJECTED = 64;

// Whether the text of EF_FILE_DIRECTORY is a fully qualified directory on a drive other
// than A or B, walked in the code set. On rejection it shows message 512 and, once the box is
// closed, puts the focus into the field. It never changes the field: the writer reads the text
// again for itself.
int checkFileDirectory(DialogWindow& dialog, const CodeSet& codeSet);

}  // namespace kx7
