#include "tool/lsp_lines.h"

#include <algorithm>

#include "text/byte_words.h"

namespace kx7 {
namespace {

// UTF-16 code units of the character that starts with lead: none for a byte inside one, two
// for the four bytes of a surrogate pair.
std::size_t unitsOf(unsigned char lead) {
    if ((lead & 0xC0) == 0x80) {
        return 0;
    }
    return lead >= 0xF0 ? 2 : 1;
}

}  // namespace

LineIndex::LineIndex(std::string_view text, bool utf8) : text_(text), utf8_(utf8) {
    // Some thirty bytes a line.
    starts_.reserve(text.size() / 24 + 2);
    ends_.reserve(text.size() / 24 + 2);
    starts_.push_back(0);
    const char* const bytes = text.data();
    const std::size_t size = text.size();
    // Line ends are the only bytes below 0x0E that a response file holds but for Tab, so the
    // text is passed over a word at a time up to the next such byte.
    for (std::size_t at = 0; at < size;) {
        std::size_t next = at;
        if (size - at >= 8) {
            const std::uint64_t marks = bytesBelow(loadWord(bytes + at), 0x0E);
            if (marks == 0) {
                at += 8;
                continue;
            }
            next = at + firstMarked(marks);
        }
        if (bytes[next] == '\r' || bytes[next] == '\n') {
            ends_.push_back(next);
            at = next + 1 + (bytes[next] == '\r' && next + 1 < size && bytes[next + 1] == '\n');
            starts_.push_back(at);
        } else {
            at = next + 1;
        }
    }
    ends_.push_back(size);
}

void LineIndex::shift(std::string_view text, std::size_t from, std::size_t removed,
                      std::size_t inserted) {
    text_ = text;
    auto line = static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), from) -
                                         starts_.begin() - 1);
    ends_[line] = ends_[line] - removed + inserted;
    for (++line; line < starts_.size(); ++line) {
        starts_[line] = starts_[line] - removed + inserted;
        ends_[line] = ends_[line] - removed + inserted;
    }
}

std::size_t LineIndex::start(std::size_t line) const {
    return starts_[std::min(line, lines() - 1)];
}

std::size_t LineIndex::end(std::size_t line) const {
    return ends_[std::min(line, lines() - 1)];
}

std::size_t LineIndex::offset(std::size_t line, std::size_t character) const {
    if (line >= lines()) {
        return text_.size();
    }
    const std::size_t first = start(line);
    const std::size_t last = end(line);
    if (utf8_) {
        return std::min(first + character, last);
    }
    std::size_t counted = 0;
    std::size_t at = first;
    while (at < last && counted < character) {
        counted += unitsOf(static_cast<unsigned char>(text_[at]));
        ++at;
        while (at < last && (static_cast<unsigned char>(text_[at]) & 0xC0) == 0x80) {
            ++at;
        }
    }
    return at;
}

TextPosition LineIndex::position(std::size_t offset) const {
    offset = std::min(offset, text_.size());
    const auto line = static_cast<std::size_t>(
        std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin() - 1);
    return {line, units(start(line), offset)};
}

std::size_t LineIndex::units(std::size_t from, std::size_t to) const {
    if (utf8_) {
        return to - from;
    }
    std::size_t count = 0;
    for (std::size_t at = from; at < to; ++at) {
        count += unitsOf(static_cast<unsigned char>(text_[at]));
    }
    return count;
}

}  // namespace kx7
