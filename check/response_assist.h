#pragma once

// What an editor offers while a response file is typed: the names a line may start with, the
// values a name takes, and what a name means. Bytes and a place in them in, texts and the
// bytes they replace out; the editor's own units and protocol are the caller's.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "response/response_document.h"

namespace kx7 {

enum class ChoiceKind : std::uint8_t { Parameter, Keyword, Value };

struct CompletionChoice {
    ChoiceKind kind;
    std::string label;
    std::string detail;         // what the name takes, or the rule the value follows
    std::string documentation;  // Markdown, for a name: its help
    Span replace;               // the bytes the choice replaces
    std::string newText;
    std::string filterText;  // the replaced text as the choice would have it typed
};

// The choices at offset, a byte of line (from 0) of the document; a line past the last is the
// empty line after it. At the start of a line: the keywords and the names of the file's
// product's parameters (every parameter's when the file names no product), each written as
// the dialog writes it, "NAME" padded and "= "; over a parameter's comment line the choice
// replaces the whole line, asterisk and description too, and so turns it into a setting.
// After "NAME =": the words the name takes, the file's product's components for COMP (its
// products for the first COMP line), the dialog's first directory for FILE, the bounds for
// numbers; a text has no choice to offer.
std::vector<CompletionChoice> completeAt(const ResponseDocument& document, std::size_t line,
                                         std::size_t offset);

struct HoverText {
    Span range;            // the name
    std::string markdown;  // what it is, what it accepts, the products it applies to
};

// The help for the keyword or parameter whose name holds the byte at offset of line, on a
// keyword line, a setting or a parameter's comment line. The bound that MAXAGENTS stands for
// is the file's own MAXAGENTS, or the largest value when it sets none that counts.
std::optional<HoverText> hoverAt(const ResponseDocument& document, std::size_t line,
                                 std::size_t offset);

}  // namespace kx7
