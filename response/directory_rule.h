#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "response/code_set.h"

namespace kx7 {

// Whether text is a fully qualified directory on a drive other than A or B: blanks at both
// ends ignored, a letter, ":" and "\", then components of which none is empty or only blanks
// and dots, and none of " / : * | < > ? after the drive. Characters are walked in the code
// set, so a second byte 0x5C of a double-byte character is no backslash. A NUL anywhere rejects: no
// path holds one, and the whole text, not the part before it, is what a response file would carry.
// It does not cut the text: callers that read a field into a buffer cut it themselves.
bool isFullyQualifiedDirectory(std::string_view text, const CodeSet& codeSet);

enum class DirectoryFault : std::uint8_t { TooLong, ControlCharacter, NotFullyQualified };

struct DirectoryProblem {
    DirectoryFault fault;
    std::size_t offset = 0;  // of the control character

    bool operator==(const DirectoryProblem&) const = default;
};

// What the dialog would refuse in a directory text, the field's own limits first: more than
// DIRECTORY_FIELD_LIMIT bytes, a control character (the field takes none but Tab), then a
// text that is not fully qualified, the empty text too. Nothing for a text it takes.
// generate checks its directory with it and check the FILE line, so the two cannot disagree.
std::optional<DirectoryProblem> checkDirectoryText(std::string_view text, const CodeSet& codeSet);

}  // namespace kx7
