#pragma once

#include <string>

namespace kx7 {

// The full name of the response file chosen in the file dialog. Empty at start and after
// every save attempt that reached the open; a name declined at the overwrite question stays,
// so the next file dialog offers it again. Any length the file dialog returns is kept whole.
extern std::string ResponsePath;

}  // namespace kx7
