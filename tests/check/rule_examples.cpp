/*
 * Builds the input files for the rule example tests. dialogFile composes the response file the
 * dialog would write, and exampleFile splits that file into lines, puts a row's example line where
 * its ExamplePlace says and joins the lines again. The byte order mark and UTF-16 steps run after
 * placement, so they cover the whole file.
 */
#include "tests/check/rule_examples.h"

#include <string_view>
#include <vector>

#include "catalogue/products.h"
#include "resources/first_state.h"
#include "resources/text_resources.h"
#include "response/response_document.h"
#include "response/response_file.h"
#include "response/response_format.h"
#include "text/ascii_text.h"

namespace kx7 {
namespace {

// Splits at each LINE_END and drops the terminators, so that joinedLines gives back the text of a
// file whose last line is ended.
std::vector<std::string> linesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find(LINE_END, at);
        lines.push_back(bytes.substr(at, end - at));
        at = end + LINE_END.size();
    }
    return lines;
}

std::string joinedLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        out += line + std::string(LINE_END);
    }
    return out;
}

// The name a line starts with, after a comment mark and blanks.
std::string_view firstName(std::string_view line) {
    // Example: "  COMP = 1" gives "COMP". A comment mark before the name is dropped along with the
    // blanks after it, so a commented line yields the same name.
    line = trimmed(line);
    if (!line.empty() && line[0] == COMMENT_MARK) {
        line = trimmed(line.substr(1));
    }
    std::size_t end = 0;
    while (end < line.size() && !isBlank(line[end]) && line[end] != '=') {
        ++end;
    }
    return line.substr(0, end);
}

// Returns the index of the first line not starting with COMMENT_MARK whose first name equals name,
// or lines.size() when none does. An empty line reads its terminating null at index 0 and is not
// taken for a comment.
std::size_t lineNamed(const std::vector<std::string>& lines, std::string_view name) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i][0] != COMMENT_MARK && firstName(lines[i]) == name) {
            return i;
        }
    }
    return lines.size();
}

}  // namespace

std::string dialogFile() {
    const ResponseChoices choices{
        0,
        loadText(stringTable(), static_cast<ResourceId>(ProductTable[0].displayStringId),
                 TEXT_BUFFER),
        INITIAL_DIRECTORY,
        {"++LensComp++"},
        initiallyChecked(CK_UPDATE_CONFIG),
        initiallyChecked(CK_SAVE_BACKUP)};
    return composeResponseFile(choices, "or", CodeSet());
}

ExampleFile exampleFile(const RuleRow& row) {
    const std::string file = dialogFile();
    std::vector<std::string> lines = linesOf(file);
    const std::string example(row.example);
    const std::size_t product = lineNamed(lines, "COMP");
    // The file gets mode 0600 unless the place is AddedReadable.
    ExampleFile out{{}, 0600};
    switch (row.place) {
        case ExamplePlace::Added:
            out.bytes = file + example + std::string(LINE_END);
            break;
        case ExamplePlace::AddedLfOnly:
            out.bytes = file + example + "\n";
            break;
        case ExamplePlace::AddedUnended:
            out.bytes = file + example;
            break;
        case ExamplePlace::AddedReadable:
            out.bytes = file + example + std::string(LINE_END);
            out.mode = 0644;
            break;
        case ExamplePlace::InsteadOfHeader:
        case ExamplePlace::AfterMark:
        case ExamplePlace::InUtf16:
            lines[0] = example;
            out.bytes = joinedLines(lines);
            break;
        case ExamplePlace::InsteadOfProduct:
            lines[product] = example;
            out.bytes = joinedLines(lines);
            break;
        case ExamplePlace::BeforeProduct:
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(product), example);
            out.bytes = joinedLines(lines);
            break;
        case ExamplePlace::InsteadOfKeyword:
            // lines.at throws std::out_of_range when no uncommented line bears the example's
            // keyword, since lineNamed then returns lines.size().
            lines.at(lineNamed(lines, firstName(example))) = example;
            out.bytes = joinedLines(lines);
            break;
    }
    if (row.place == ExamplePlace::AfterMark) {
        out.bytes.insert(0, UTF8_BYTE_ORDER_MARK);
    } else if (row.place == ExamplePlace::InUtf16) {
        // FF FE, then each byte followed by a zero byte, turns ASCII text into little-endian
        // UTF-16 with its byte order mark. The LINE_END bytes are widened the same way.
        std::string wide = "\xFF\xFE";
        for (char c : out.bytes) {
            wide += std::string{c, '\0'};
        }
        out.bytes = wide;
    }
    return out;
}

}  // namespace kx7
