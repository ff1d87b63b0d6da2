#pragma once

// The lines of an editor's text as the language protocol counts them (each ended by CR LF,
// CR or LF), and positions in them in UTF-16 code units or in bytes of UTF-8.

#include <cstddef>
#include <string_view>
#include <vector>

#include "tool/lsp_change.h"

namespace kx7 {

class LineIndex {
  public:
    // text must outlive the index, or be handed over again by shift.
    LineIndex(std::string_view text, bool utf8);

    // After text[from, from + removed) was replaced by inserted bytes, where neither held a
    // line end and no CR and LF met as one: the lines are the same, those after the edit
    // moved. text is the new text.
    void shift(std::string_view text, std::size_t from, std::size_t removed, std::size_t inserted);

    std::size_t lines() const { return starts_.size(); }
    // A line past the last is the last.
    std::size_t start(std::size_t line) const;
    // The end of the line's text, before its line end.
    std::size_t end(std::size_t line) const;

    // The byte of a position; a character past the line's end is its end, a line past the
    // last the text's end, and a character inside a character of several units its start.
    std::size_t offset(std::size_t line, std::size_t character) const;
    // The position of a byte; one past the text's end is its end.
    TextPosition position(std::size_t offset) const;

  private:
    std::size_t units(std::size_t from, std::size_t to) const;

    std::string_view text_;
    bool utf8_;
    std::vector<std::size_t> starts_;
    std::vector<std::size_t> ends_;
};

}  // namespace kx7
