/*
 * Offers completions and hover help for a response file open in an editor. Each request first
 * scans the whole document with factsOf for the product named by a COMP line and for the first
 * MAXAGENTS setting, so the names offered and the bounds shown fit that file. Completion reads the
 * cursor's line up to the cursor: with no '=' there it offers keyword and parameter names, and
 * after one it offers values for the line's keyword or parameter. Help comes from keywordHelp and
 * parameterHelp, which read catalogue texts loaded once. A document whose encoding is not
 * Encoding::Bytes gets no choices and no help.
 */
#include "check/response_assist.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

#include "catalogue/parameters.h"
#include "catalogue/products.h"
#include "catalogue/value_check.h"
#include "check/catalogue_texts.h"
#include "resources/first_state.h"
#include "response/response_format.h"
#include "text/ascii_text.h"

namespace kx7 {
namespace {

// Loops bounded by this leave out the catalogue's last row.
constexpr std::size_t PARAMETER_ROWS = ParameterCatalogue.size() - 1;

// ASCII letters, digits and underscore only; a blank, '=' or any other byte ends a name.
bool isNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// What the rest of a file says about a line: its product and its MAXAGENTS.
struct FileFacts {
    std::optional<int> product;
    std::size_t productLine = 0;  // from 0; the line of the COMP that names it
    std::optional<double> maxAgents;
    std::size_t maxAgentsLine = 0;  // from 1
    // The value as written, for messages about the bound it sets.
    std::string maxAgentsText;
};

// Looks at COMP lines only until a product is found, so later COMP lines never change it. The
// inner loop does not stop at a match, so the last product whose identifier equals the value
// ignoring case wins.
FileFacts factsOf(const ResponseDocument& document) {
    const CatalogueTexts& texts = CatalogueTexts::get();
    FileFacts facts;
    for (std::size_t i = 0; i < document.lines.size(); ++i) {
        const DocumentLine& line = document.lines[i];
        if (line.kind == LineKind::Keyword && KEYWORDS[line.match.index].keyword == Keyword::Comp &&
            !facts.product) {
            for (int row = 0; row < PRODUCT_COUNT; ++row) {
                if (equalIgnoringCase(document.text(line.value), texts.productIdentifiers[row])) {
                    facts.product = row;
                    facts.productLine = i;
                }
            }
        }
        // Lines with no name or with a keyword are left out, so match.index is a
        // ParameterCatalogue row; a name matched through its alias still counts.
        if (line.kind == LineKind::Setting && line.match.kind != NameKind::None &&
            line.match.kind != NameKind::Keyword && facts.maxAgentsLine == 0) {
            const ParameterEntry& row = ParameterCatalogue[line.match.index];
            if (std::string_view(row.name) != "MAXAGENTS") {
                continue;
            }
            // This is set before the value is checked, so only the first MAXAGENTS line is ever
            // read; when its value is rejected, maxAgents stays empty and later MAXAGENTS lines
            // are ignored.
            facts.maxAgentsLine = i + 1;
            std::string_view value = document.text(line.value);
            long number = 0;
            // from_chars does not accept a leading '+', so it is stripped: "+8" is read as 8.
            const std::string_view digits = value.starts_with('+') ? value.substr(1) : value;
            if (!checkParameterValue(row, value) &&
                std::from_chars(digits.data(), digits.data() + digits.size(), number).ec ==
                    std::errc{}) {
                facts.maxAgents = static_cast<double>(number);
                facts.maxAgentsText = value;
            }
        }
    }
    return facts;
}

// Whole bounds are truncated to long long. Others take the shortest general form with six
// significant digits: 0.5 gives "0.5" and 1234567 gives "1.23457e+06". One byte is held back for
// the terminator.
std::string numberText(double value, bool whole) {
    char buffer[32];
    if (whole) {
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
    } else {
        const auto end =
            std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::general, 6)
                .ptr;
        *end = '\0';
    }
    return buffer;
}

// Length and None rows fall through to "a text".
std::string_view typeText(const ParameterEntry& row) {
    switch (valueRuleFor(row).kind) {
        case RuleKind::WholeNumber:
            return "a whole number";
        case RuleKind::Number:
            return "a number";
        case RuleKind::Word:
            return "a word";
        case RuleKind::WordList:
            return "a list of words";
        case RuleKind::Hexadecimal:
            return "hexadecimal digits";
        case RuleKind::NumberList:
            return "a list of whole numbers";
        case RuleKind::Length:
        case RuleKind::None:
            break;
    }
    return "a text";
}

// countCharacters is left empty, so characters are counted one per byte.
ValueContext contextOf(const FileFacts& facts) {
    ValueContext context;
    context.maxAgents = facts.maxAgents;
    return context;
}

std::string accepted(const ParameterEntry& row, const FileFacts& facts) {
    std::string text = acceptedValues(row, contextOf(facts));
    if (boundedByMaxAgents(row)) {
        text += facts.maxAgents ? " (MAXAGENTS = " + facts.maxAgentsText + " on line " +
                                      std::to_string(facts.maxAgentsLine) + ")"
                                : " (the file sets no MAXAGENTS that counts, so its largest "
                                  "value bounds it)";
    }
    return text;
}

// Builds Markdown help: the name in bold, the kind of value, the description in code, the accepted
// values and the names of the products whose bit the row applies to.
std::string parameterHelp(const ParameterEntry& row, const FileFacts& facts) {
    const CatalogueTexts& texts = CatalogueTexts::get();
    std::string description = formatRangeDescription(row, texts.orWord);
    description.pop_back();  // its line end
    std::vector<std::string> products;
    for (int p = 0; p < PRODUCT_COUNT; ++p) {
        if (appliesToProduct(row, ProductTable[p].bit)) {
            products.push_back(texts.productNames[p]);
        }
    }
    std::string help = "**" + std::string(row.name) + "**: " + std::string(typeText(row)) +
                       "\n\nDescription: `" + description +
                       "`\n\nAccepted: " + accepted(row, facts) +
                       "\n\nApplies to: " + joined(products, ", ");
    if (row.aliasName != nullptr) {
        help += "\n\nAlso read under its alias " + std::string(row.aliasName) +
                ", which the dialog does not write.";
    }
    return help;
}

// FILE and COMP get their own explanation; each of the other three keywords accepts one of the two
// words in its values.
std::string keywordHelp(const KeywordRow& keyword) {
    std::string help = "**" + std::string(keyword.name) + "**: keyword line\n\n";
    switch (keyword.keyword) {
        case Keyword::File:
            return help +
                   "The installation directory: fully qualified, on a drive other than A or B, "
                   "at most " +
                   std::to_string(DIRECTORY_FIELD_LIMIT) + " bytes.";
        case Keyword::Comp:
            return help +
                   "The first COMP line names the product by its component identifier; each "
                   "further one names a component that the product offers.";
        case Keyword::Overwrite:
        case Keyword::CfgUpdate:
        case Keyword::SaveBackup:
            break;
    }
    return help + "Accepted: " + std::string(keyword.values[0]) + " or " +
           std::string(keyword.values[1]);
}

// The bounds of a number rule's ranges, each once, in order.
std::vector<std::string> boundsOf(const ParameterEntry& row, const ValueRule& rule,
                                  const FileFacts& facts) {
    // With no MAXAGENTS that counts, the row's own maximum stands in for it, as ValueContext does.
    const double maxAgents = facts.maxAgents.value_or(row.maximum);
    std::vector<std::string> bounds;
    // Every rule but Number prints its bounds as whole numbers.
    const bool whole = rule.kind != RuleKind::Number;
    for (const RuleRange& range : rule.ranges()) {
        for (const Argument& argument : {range.low, range.high}) {
            const double value = argumentValue(argument, row, maxAgents);
            // A bound at the largest double means the range is open on that side, so nothing is
            // offered for it.
            if (value >= std::numeric_limits<double>::max()) {
                continue;
            }
            std::string text = numberText(value, whole);
            // A bound shared by two ranges is offered once: ranges -1..-1 and 1..400 give "-1",
            // "1" and "400".
            if (std::find(bounds.begin(), bounds.end(), text) == bounds.end()) {
                bounds.push_back(std::move(text));
            }
        }
        if (rule.kind == RuleKind::NumberList) {
            break;  // the items follow the first range
        }
    }
    return bounds;
}

// The item of a comma-separated value that holds offset, without the blanks around it.
Span itemAt(const ResponseDocument& document, Span value, std::size_t offset) {
    const std::string_view text = document.text(value);
    // at is the cursor relative to the value, held to the value's end.
    const std::size_t at = std::min(offset, value.end()) - value.offset;
    // Searching from at - 1 finds the comma before the cursor. For the value "A, B" with the
    // cursor before B (at 3), the comma at 1 gives begin 2, the item ends at 4, and trimming
    // leaves "B".
    std::size_t begin = text.rfind(',', at == 0 ? 0 : at - 1);
    // With at 0 the search looks at position 0 itself; a comma there is at the cursor and starts
    // the next item, so begin stays 0.
    begin = begin == std::string_view::npos || begin >= at ? 0 : begin + 1;
    std::size_t end = std::min(text.find(',', at), text.size());
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return {value.offset + begin, end - begin};
}

// Answers one completion request. The file's facts are computed once at construction, and run
// should be called once because it moves the choices out.
class Completion {
  public:
    Completion(const ResponseDocument& document, std::size_t line, std::size_t offset)
        : document_(document), facts_(factsOf(document)), texts_(CatalogueTexts::get()) {
        if (line < document.lines.size()) {
            line_ = &document.lines[line];
            index_ = line;
            const std::size_t start =
                line == 0 && document.byteOrderMark ? UTF8_BYTE_ORDER_MARK.size() : 0;
            begin_ = line_->text.offset + start;
            // The cursor is held inside the line: an offset past the line's end lands on that end.
            cursor_ = std::clamp(line_->text.offset + offset, begin_, line_->text.end());
        } else {
            // A line past the document's end leaves line_ null, with begin and cursor at the
            // document's end, so only names can be offered there.
            begin_ = cursor_ = document.bytes.size();
        }
    }

    std::vector<CompletionChoice> run() {
        const std::string_view before = document_.bytes.substr(begin_, cursor_ - begin_);
        const std::size_t equals = before.find('=');
        if (equals == std::string_view::npos) {
            names(before);
        } else if (line_ != nullptr &&
                   (line_->kind == LineKind::Keyword || line_->kind == LineKind::Setting)) {
            // An '=' on any other kind of line gives no choices.
            values();
        }
        return std::move(choices_);
    }

  private:
    // Leading blanks are skipped and an optional comment mark is remembered. Any byte before the
    // cursor that is not a name character stops the request with no choices.
    void names(std::string_view before) {
        std::size_t at = 0;
        while (at < before.size() && isBlank(before[at])) {
            ++at;
        }
        const std::size_t start = begin_ + at;
        const bool mark = at < before.size() && before[at] == COMMENT_MARK;
        at += mark ? 1 : 0;
        if (!std::all_of(before.begin() + static_cast<std::ptrdiff_t>(at), before.end(),
                         isNameCharacter)) {
            return;
        }
        // The header names a product, not a setting.
        if (line_ != nullptr && line_->kind == LineKind::Header) {
            return;
        }
        Span replace{start, 0};
        // Four cases decide the replaced span. At the document's end the name is inserted. A
        // commented "*NAME = description" line is replaced to its end. A keyword or setting line
        // is replaced up to its value, which stays. Elsewhere the name characters on both sides of
        // the cursor are replaced.
        if (line_ == nullptr) {
            replace = {start, 0};
        } else if (line_->kind == LineKind::ParameterComment ||
                   (line_->kind == LineKind::Comment &&
                    document_.text(line_->text).find('=') != std::string_view::npos)) {
            // *NAME = description: the line becomes the setting.
            replace = {start, line_->text.end() - start};
        } else if (line_->kind == LineKind::Keyword || line_->kind == LineKind::Setting) {
            replace = {start, line_->value.offset - start};
        } else {
            std::size_t end = cursor_;
            while (end < line_->text.end() && isNameCharacter(document_.bytes[end])) {
                ++end;
            }
            replace = {start, end - start};
        }
        // A typed comment mark goes in front of each name in the choice's last field.
        const std::string prefix = mark ? std::string(1, COMMENT_MARK) : std::string();
        for (const KeywordRow& keyword : KEYWORDS) {
            // Keywords with no listed values are described as a keyword line; the others show
            // their two values.
            std::string detail =
                keyword.values[0].empty()
                    ? std::string("keyword line")
                    : std::string(keyword.values[0]) + " or " + std::string(keyword.values[1]);
            addName(ChoiceKind::Keyword, keyword.name, std::move(detail), keywordHelp(keyword),
                    replace, prefix);
        }
        for (std::size_t i = 0; i < PARAMETER_ROWS; ++i) {
            const ParameterEntry& row = ParameterCatalogue[i];
            // Once the file names a product, only parameters that apply to it are offered; with no
            // product, every row is.
            if (facts_.product && !appliesToProduct(row, ProductTable[*facts_.product].bit)) {
                continue;
            }
            addName(ChoiceKind::Parameter, row.name, accepted(row, facts_),
                    parameterHelp(row, facts_), replace, prefix);
        }
    }

    void addName(ChoiceKind kind, std::string_view name, std::string detail,
                 std::string documentation, Span replace, const std::string& prefix) {
        std::string newText;
        appendNamed(newText, name);
        choices_.push_back({kind, std::string(name), std::move(detail), std::move(documentation),
                            replace, std::move(newText), prefix + std::string(name)});
    }

    // The span stretched to hold the cursor, as an editor needs it to: blanks between the
    // cursor and the value stay in the new text.
    Span around(Span span) const {
        const std::size_t begin = std::min(span.offset, cursor_);
        return {begin, std::max(span.end(), cursor_) - begin};
    }

    void addValue(std::string_view value, const std::string& detail, Span replace) {
        std::string newText;
        // Blanks at the start of the replaced span are copied into the new text, so choosing a
        // value keeps the spacing after '='.
        for (std::size_t at = replace.offset; at < replace.end() && isBlank(document_.bytes[at]);
             ++at) {
            newText.push_back(document_.bytes[at]);
        }
        newText.append(value);
        choices_.push_back({ChoiceKind::Value,
                            std::string(value),
                            detail,
                            {},
                            replace,
                            std::move(newText),
                            std::string(value)});
    }

    void values() {
        const NameMatch& match = line_->match;
        // The value span is stretched to reach the cursor, even when the cursor stands in the
        // blanks before the value.
        const Span value = around(line_->value);
        if (match.kind == NameKind::Keyword) {
            const KeywordRow& keyword = KEYWORDS[match.index];
            const std::string detail = std::string(keyword.name);
            switch (keyword.keyword) {
                case Keyword::File:
                    addValue(INITIAL_DIRECTORY,
                             "FILE: the dialog's first directory; fully qualified, on a drive "
                             "other than A or B",
                             value);
                    return;
                case Keyword::Comp:
                    comp(value);
                    return;
                case Keyword::Overwrite:
                case Keyword::CfgUpdate:
                case Keyword::SaveBackup:
                    for (std::string_view word : keyword.values) {
                        addValue(word,
                                 detail + ": " + std::string(keyword.values[0]) + " or " +
                                     std::string(keyword.values[1]),
                                 value);
                    }
                    return;
            }
            return;
        }
        // An unknown name gets no value choices.
        if (match.kind == NameKind::None) {
            return;
        }
        const ParameterEntry& row = ParameterCatalogue[match.index];
        const ValueRule& rule = valueRuleFor(row);
        const std::string detail = std::string(row.name) + ": " + accepted(row, facts_);
        const bool list = rule.kind == RuleKind::WordList || rule.kind == RuleKind::NumberList;
        // For list rules only the item under the cursor is replaced, so the other items stay.
        const Span replace = list ? around(itemAt(document_, line_->value, cursor_)) : value;
        switch (rule.kind) {
            case RuleKind::Word:
            case RuleKind::WordList:
                for (std::string_view word : rule.words()) {
                    addValue(word, detail, replace);
                }
                return;
            case RuleKind::WholeNumber:
            case RuleKind::Number:
            case RuleKind::NumberList:
                for (const std::string& bound : boundsOf(row, rule, facts_)) {
                    addValue(bound, detail, replace);
                }
                return;
            case RuleKind::Hexadecimal: {
                // row.maximum is the number of digits, and the lowest and highest values are
                // offered: a maximum of 8 gives "00000000" and "FFFFFFFF".
                const auto digits = static_cast<std::size_t>(row.maximum);
                addValue(std::string(digits, '0'), detail, replace);
                addValue(std::string(digits, 'F'), detail, replace);
                return;
            }
            case RuleKind::Length:
            // Length and None rules have no fixed values to offer.
            case RuleKind::None:
                return;
        }
    }

    void comp(Span value) {
        // On or before the line of the COMP that names the product, or when no product is named,
        // product identifiers are offered. Below that line, only the components whose bit is in
        // the product's componentMask are offered.
        if (!facts_.product || facts_.productLine >= index_) {
            for (int row = 0; row < PRODUCT_COUNT; ++row) {
                addValue(texts_.productIdentifiers[row],
                         "COMP: the product " + texts_.productNames[row], value);
            }
            return;
        }
        const int product = *facts_.product;
        for (std::size_t row = 0; row < texts_.componentNames.size(); ++row) {
            if ((ComponentTable[row].bit & ProductTable[product].componentMask) != 0) {
                addValue(texts_.componentNames[row],
                         "COMP: a component of " + texts_.productNames[product], value);
            }
        }
    }

    const ResponseDocument& document_;
    const FileFacts facts_;
    const CatalogueTexts& texts_;
    // Null when the requested line is past the document's end.
    const DocumentLine* line_ = nullptr;
    std::size_t index_ = 0;
    std::size_t begin_ = 0;
    std::size_t cursor_ = 0;
    std::vector<CompletionChoice> choices_;
};

}  // namespace

std::vector<CompletionChoice> completeAt(const ResponseDocument& document, std::size_t line,
                                         std::size_t offset) {
    // Other encodings get no choices.
    if (document.encoding != Encoding::Bytes) {
        return {};
    }
    return Completion(document, line, offset).run();
}

std::optional<HoverText> hoverAt(const ResponseDocument& document, std::size_t line,
                                 std::size_t offset) {
    if (line >= document.lines.size() || document.encoding != Encoding::Bytes) {
        return std::nullopt;
    }
    const DocumentLine& at = document.lines[line];
    const std::size_t cursor = at.text.offset + offset;
    // Help appears only while the cursor, counted from the line's start, lies within the name, its
    // end included.
    if (at.match.kind == NameKind::None || cursor < at.name.offset || cursor > at.name.end()) {
        return std::nullopt;
    }
    if (at.match.kind == NameKind::Keyword) {
        return HoverText{at.name, keywordHelp(KEYWORDS[at.match.index])};
    }
    const ParameterEntry& row = ParameterCatalogue[at.match.index];
    std::string help;
    // A name matched through its alias first points to the name the dialog writes.
    if (at.match.kind == NameKind::Alias) {
        help.append("`").append(row.aliasName).append("` is the alias of ").append(row.name);
        help.append(", the name the dialog writes.\n\n");
    }
    // The file's facts are gathered again on each hover.
    help.append(parameterHelp(row, factsOf(document)));
    return HoverText{at.name, std::move(help)};
}

}  // namespace kx7
