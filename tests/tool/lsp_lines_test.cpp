#include "tool/lsp_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace kx7 {
namespace {

// Every place between characters, with its position found a byte at a time: lines ended by
// CR LF, CR or LF; characters counted in UTF-16 units (a character of four bytes is two) or
// in bytes. A place between the CR and the LF of a line end is none.
std::vector<std::pair<std::size_t, TextPosition>> placesOf(const std::string& text, bool utf8) {
    std::vector<std::pair<std::size_t, TextPosition>> places;
    TextPosition at{0, 0};
    for (std::size_t i = 0;;) {
        places.push_back({i, at});
        if (i == text.size()) {
            return places;
        }
        if (text[i] == '\r' || text[i] == '\n') {
            i += text.compare(i, 2, "\r\n") == 0 ? 2 : 1;
            at = {at.line + 1, 0};
            continue;
        }
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        at.character += utf8 ? bytes : bytes == 4 ? 2 : 1;
        i += bytes;
    }
}

TEST(LineIndex, PositionsOfEveryPlaceAndWhatAnEditWithinALineMoves) {
    // Pieces long enough to fill words of eight bytes, and Tab and VT, which are no line ends.
    // The first eight hold no line end.
    const std::vector<std::string> pieces = {"",
                                             "a",
                                             "=",
                                             "\t",
                                             "\v",
                                             "é",
                                             "語",
                                             "😀",
                                             "\r\n",
                                             "\r",
                                             "\n",
                                             "AGENTPRI = 250",
                                             "* note for rack 12"};
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        for (std::size_t n = random() % 40; n > 0; --n) {
            text += pieces[random() % pieces.size()];
        }
        for (const bool utf8 : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "utf8 " << utf8 << ", text " << text);
            LineIndex index(text, utf8);
            const auto places = placesOf(text, utf8);
            EXPECT_EQ(index.lines(), places.back().second.line + 1);
            for (const auto& [offset, position] : places) {
                EXPECT_EQ(index.position(offset), position) << offset;
                EXPECT_EQ(index.offset(position.line, position.character), offset) << offset;
            }
            // An edit between two places of one line, with no line end in what it puts.
            const auto& [from, start] = places[random() % places.size()];
            std::size_t to = from;
            for (const auto& [offset, position] : places) {
                if (offset > from && position.line == start.line && random() % 2 == 0) {
                    to = offset;
                }
            }
            const std::string& put = pieces[random() % 8];
            if ((to > from && (text[to - 1] == '\r' || text[to - 1] == '\n')) ||
                (put.empty() && from > 0 && text[from - 1] == '\r' && text[to] == '\n')) {
                continue;  // the line end itself, or a CR and an LF that would meet
            }
            text.replace(from, to - from, put);
            index.shift(text, from, to - from, put.size());
            const LineIndex fresh(text, utf8);
            ASSERT_EQ(index.lines(), fresh.lines());
            for (const auto& [offset, position] : placesOf(text, utf8)) {
                EXPECT_EQ(index.position(offset), position) << "after the edit, " << offset;
            }
            for (std::size_t line = 0; line < fresh.lines(); ++line) {
                EXPECT_EQ(index.start(line), fresh.start(line));
                EXPECT_EQ(index.end(line), fresh.end(line));
            }
        }
    }
}

}  // namespace
}  // namespace kx7
