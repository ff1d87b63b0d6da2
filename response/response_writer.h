#pragma once

#include "dialog/window_system.h"
#include "response/text_stream.h"

namespace kx7 {

// Writes the response file for the dialog's current choices to an open stream, reading every
// choice from the controls now. It neither opens nor closes the stream. On the first failed
// write it stops, shows message 513 naming ResponsePath, empties ResponsePath and returns
// false; otherwise (also when no product is selected and nothing is written) returns true.
bool writeResponseFile(DialogWindow& dialog, TextStream& stream);

}  // namespace kx7
