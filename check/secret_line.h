#pragma once

// Which lines of a response file may be meant to set the password, so that nothing of them is
// shown: not in a finding, not in a diff, not in an editor's hover.

#include <string_view>

namespace kx7 {

// The parameter whose value no message shows, and what a message shows in its place.
inline constexpr std::string_view SECRET_PARAMETER = "VEXO_PASSWORD";
inline constexpr std::string_view HIDDEN = "(hidden)";

// Whether a line of a response file, or a name or setting given elsewhere, may be meant to set
// the password, so that nothing after its name may be shown: its first word, after blanks and
// a comment mark, is the secret parameter's name in any letter case or at one edit from it
// ("VEXO_PASSWORD: x", "* VEXO_PASSWORD S3cr3t = x", "vexo_pasword = x").
bool maySetSecret(std::string_view lineText);

}  // namespace kx7
