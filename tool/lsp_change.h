#pragma once

// The changes of a document that an editor sends (textDocument/didChange), read straight from
// the message's bytes. An editor that syncs in full sends the whole document in every one, and
// a JSON tree of it costs many times the check of the text: here the text is copied out in
// runs between its escapes, and nothing else is kept. Only the plain form of the notification
// is read: anything else (a request, a key written with an escape or given twice, a number
// with a fraction, ...) is left to the general reader, which also tells what is wrong with it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx7 {

struct TextPosition {
    std::size_t line;
    std::size_t character;

    bool operator==(const TextPosition&) const = default;
};

struct TextRange {
    TextPosition start;
    TextPosition end;

    bool operator==(const TextRange&) const = default;
};

struct TextChange {
    std::optional<TextRange> range;  // none: text is the whole new text
    std::string text;

    bool operator==(const TextChange&) const = default;
};

struct DocumentChanges {
    std::string uri;
    std::optional<std::int64_t> version;
    std::vector<TextChange> changes;

    bool operator==(const DocumentChanges&) const = default;
};

// The uri, version and changes of a didChange notification, as a full JSON reading gives
// them; nothing for a body that is not valid JSON or not a didChange notification in its plain
// form. Strings are checked as JSON asks (UTF-8, no control characters, escapes and surrogate
// pairs).
std::optional<DocumentChanges> readDidChange(std::string_view body);

}  // namespace kx7
