/*
 * Checks a value written for a catalogue row against the row's ValueRule, writes the text of the
 * values that are accepted, and produces a comparison key and a re-spelled form of a value. Every
 * public function starts from valueRuleFor(row), and range ends are resolved through
 * argumentValue, using context.maxAgents when it is set and the row's maximum otherwise.
 * checkParameterValue rejects control bytes first, then an empty value, and then dispatches on the
 * rule kind; list kinds go through checkList, which ranks an item error first, then the length of
 * the whole list, then the first item warning. Each problem carries an offset and a length within
 * the value.
 */
#include "catalogue/value_check.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

#include "text/ascii_text.h"

namespace kx7 {
namespace {

// A range whose high end reaches LARGEST prints as ">= low"; LARGEST_32_BIT caps whole numbers
// after they pass their ranges.
constexpr double LARGEST = std::numeric_limits<double>::max();
constexpr double LARGEST_32_BIT = 2147483647.0;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Counts the digits from at onward; the count is 0 when at is at the end or on a non-digit.
std::size_t digitsFrom(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && isDigit(text[end])) {
        ++end;
    }
    return end - at;
}

// A whole number, with an optional sign; one too large for a double reads as the largest.
std::optional<double> parseWholeNumber(std::string_view text) {
    // std::from_chars does not take a leading '+', so the sign is skipped here and applied
    // afterwards; "-0" comes back as -0.0.
    const bool negative = !text.empty() && text[0] == '-';
    const std::size_t at = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // Rejects empty text, a sign alone, and any non-digit after the sign, so "12a" and " 5" both
    // fail.
    if (at == text.size() || digitsFrom(text, at) != text.size() - at) {
        return std::nullopt;
    }
    double value = 0;
    // Only digits remain, so from_chars can fail only by range, and a 400-digit number reads as
    // the largest double rather than as an error.
    if (std::from_chars(text.data() + at, text.data() + text.size(), value).ec ==
        std::errc::result_out_of_range) {
        value = LARGEST;
    }
    return negative ? -value : value;
}

// A decimal number as printf writes them: sign, digits with an optional point, optional
// exponent. No hexadecimal, infinity or NaN. One beyond the range of a double reads as the
// largest or as zero, by the size its digits and exponent give it.
std::optional<double> parseNumber(std::string_view text) {
    // The text is walked by hand: sign, whole digits, optional point and fraction, optional
    // exponent, then the end of the text. Only then does from_chars read it from just after the
    // sign, so ".5" and "5." pass while ".", "1e", "inf" and "0x1" do not.
    const bool negative = !text.empty() && text[0] == '-';
    std::size_t at = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    const std::size_t start = at;
    const std::size_t whole = digitsFrom(text, at);
    at += whole;
    std::size_t fraction = 0;
    if (at < text.size() && text[at] == '.') {
        fraction = digitsFrom(text, at + 1);
        at += 1 + fraction;
    }
    if (whole + fraction == 0) {
        return std::nullopt;
    }
    const std::size_t mantissaEnd = at;
    long exponent = 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        const bool negativeExponent = at < text.size() && text[at] == '-';
        at += at < text.size() && (text[at] == '-' || text[at] == '+') ? 1 : 0;
        const std::size_t digits = digitsFrom(text, at);
        if (digits == 0) {
            return std::nullopt;
        }
        for (std::size_t i = at; i < at + digits; ++i) {
            // The exponent is capped at 100000 so a long run of digits cannot overflow a long; it
            // is only used when from_chars reports a range error.
            exponent = std::min(exponent * 10 + (text[i] - '0'), 100000L);
        }
        exponent = negativeExponent ? -exponent : exponent;
        at += digits;
    }
    if (at != text.size()) {
        return std::nullopt;
    }
    double value = 0;
    if (std::from_chars(text.data() + start, text.data() + text.size(), value).ec ==
        std::errc::result_out_of_range) {
        // The decimal exponent of the first significant digit decides.
        long firstDigit = 0;
        bool found = false;
        // position is the power of ten of the digit in hand: it starts at the last whole digit and
        // falls by one per digit, skipping the point. In "0.0001e-400" the 1 sits at -4, and -4
        // plus -400 is not above zero, so the value reads as 0; in "5e400", 0 plus 400 reads as
        // the largest.
        long position = static_cast<long>(whole) - 1;
        for (std::size_t i = start; i < mantissaEnd && !found; ++i) {
            if (text[i] == '.') {
                continue;
            }
            if (text[i] != '0') {
                firstDigit = position;
                found = true;
            }
            --position;
        }
        // With no non-zero digit, found stays false and the value is 0.
        value = found && firstDigit + exponent > 0 ? LARGEST : 0;
    }
    return negative ? -value : value;
}

void appendNumber(std::string& out, RuleKind kind, double value) {
    char buffer[64];
    std::to_chars_result result{};
    // A double holds every whole number exactly up to 2^53, about 9.007e15, so inside ±9e15 a
    // bound of a whole-number rule prints as plain digits. Larger bounds, and every bound of a
    // Number rule, print in the %g form, such as 1.79769e+308.
    if (kind != RuleKind::Number && value > -9e15 && value < 9e15) {
        result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
    } else {
        // printf's %g, as the descriptions write them.
        result =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    }
    out.append(buffer, result.ptr);
}

// A MaxAgents end uses the file's MAXAGENTS setting when the context has one, else the row's own
// maximum, so MAXCAGENTS (maximum 64000) then reads as "-1 or 1 - 64000".
double resolved(const Argument& argument, const ParameterEntry& row, const ValueContext& context) {
    return argumentValue(argument, row, context.maxAgents.value_or(row.maximum));
}

// "-1 or 200 - 231", ">= 1", "0 - 15".
std::string rangesText(const ParameterEntry& row, const ValueRule& rule,
                       const ValueContext& context) {
    // Ranges are joined by " or ". A high end at the largest double prints as ">= low", and a
    // range whose two ends are equal prints one number.
    std::string text;
    for (const RuleRange& range : rule.ranges()) {
        if (!text.empty()) {
            text.append(" or ");
        }
        const double low = resolved(range.low, row, context);
        const double high = resolved(range.high, row, context);
        if (high >= LARGEST) {
            text.append(">= ");
            appendNumber(text, rule.kind, low);
        } else {
            appendNumber(text, rule.kind, low);
            if (high != low) {
                text.append(" - ");
                appendNumber(text, rule.kind, high);
            }
        }
    }
    return text;
}

// "ON or OFF", "CS, RR or UR".
std::string wordsText(const ValueRule& rule) {
    // Commas between words and " or " before the last: PROTOCOLS reads "APPC, IPXSPX, NETBIOS,
    // NPIPE or TCPIP"; a single word stands alone.
    std::string text;
    const auto words = rule.words();
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            text.append(i + 1 == words.size() ? " or " : ", ");
        }
        text.append(words[i]);
    }
    return text;
}

// For IPX_SOCKET's maximum of 4 this gives "0000 - FFFF".
std::string hexadecimalText(std::size_t digits) {
    return std::string(digits, '0') + " - " + std::string(digits, 'F');
}

// The row's maximum as a count; a negative maximum, NaN, or a maximum of 1e9 or more gives 0, so
// the cast only sees values it can hold.
std::size_t rowLength(const ParameterEntry& row) {
    return row.maximum >= 0 && row.maximum < 1e9 ? static_cast<std::size_t>(row.maximum) : 0;
}

// Both ends are inclusive, and the value is in when any one range holds it; the ends are resolved
// again on each call.
bool insideRanges(double value, const ParameterEntry& row, const ValueRule& rule,
                  const ValueContext& context) {
    for (const RuleRange& range : rule.ranges()) {
        if (value >= resolved(range.low, row, context) &&
            value <= resolved(range.high, row, context)) {
            return true;
        }
    }
    return false;
}

// The severity comes from the fault through severityOf, so a given fault always carries the same
// severity.
ValueProblem problem(ValueFault fault, std::size_t offset, std::size_t length,
                     std::string message) {
    return {fault, severityOf(fault), offset, length, std::move(message)};
}

std::optional<ValueProblem> checkRanges(const ParameterEntry& row, const ValueRule& rule,
                                        std::string_view value, const ValueContext& context,
                                        std::size_t offset) {
    // Number rules read decimals, while WholeNumber and NumberList rules read whole numbers only.
    // The checks run in the order parse, range, 32-bit size, so KX7BQTIME set to 3000000000 passes
    // its range of 1 up to the largest double and then fails as more than 2147483647.
    const bool whole = rule.kind != RuleKind::Number;
    const auto number = whole ? parseWholeNumber(value) : parseNumber(value);
    if (!number) {
        return problem(ValueFault::NotAccepted, offset, value.size(),
                       (whole ? "is not a whole number: " : "is not a number: ") +
                           rangesText(row, rule, context));
    }
    if (!insideRanges(*number, row, rule, context)) {
        return problem(ValueFault::OutOfRange, offset, value.size(),
                       "is not " + rangesText(row, rule, context));
    }
    if (whole && *number > LARGEST_32_BIT) {
        return problem(ValueFault::Beyond32Bits, offset, value.size(),
                       "is more than 2147483647, the largest 32-bit whole number");
    }
    return std::nullopt;
}

std::optional<ValueProblem> checkLength(const ParameterEntry& row, std::string_view value,
                                        const ValueContext& context) {
    // Bytes are counted first, and context.countCharacters, when set, is asked only for a value
    // longer in bytes than the limit. Too many characters gives TooLong; within the limit in
    // characters but not in bytes gives LongerInBytes, naming context.wideCharacter. Either
    // problem spans the whole value from offset 0, even inside a list.
    const std::size_t limit = rowLength(row);
    if (value.size() <= limit) {
        return std::nullopt;
    }
    const std::size_t characters =
        context.countCharacters ? context.countCharacters(value) : value.size();
    if (characters > limit) {
        return problem(ValueFault::TooLong, 0, value.size(),
                       "is " + std::to_string(characters) + " characters long, more than " +
                           std::to_string(limit));
    }
    return problem(ValueFault::LongerInBytes, 0, value.size(),
                   "is " + std::to_string(value.size()) + " bytes long, more than " +
                       std::to_string(limit) + "; it fits only if a " +
                       std::string(context.wideCharacter) + " counts once (" +
                       std::to_string(characters) + " characters)");
}

// The word the text is, exactly (an empty problem) or in other letters (a warning); an error
// when it is none of them.
std::optional<ValueProblem> checkWord(const ValueRule& rule, std::string_view text,
                                      std::size_t offset) {
    // The exact pass runs over all words first, so an exact match never draws a letter-case
    // warning from another word. Against ON_OFF, "on" gives LetterCase and "of" gives NotAccepted.
    for (std::string_view word : rule.words()) {
        if (text == word) {
            return std::nullopt;
        }
    }
    for (std::string_view word : rule.words()) {
        if (equalIgnoringCase(text, word)) {
            return problem(ValueFault::LetterCase, offset, text.size(),
                           "differs from " + std::string(word) + " in letter case");
        }
    }
    return problem(ValueFault::NotAccepted, offset, text.size(), "is not " + wordsText(rule));
}

// Comma-separated items, each checked by checkItem; the first error wins, then the length
// of the whole list, then the first warning.
template <typename CheckItem>
std::optional<ValueProblem> checkList(const ParameterEntry& row, std::string_view value,
                                      const ValueContext& context, CheckItem checkItem) {
    std::optional<ValueProblem> warning;
    std::optional<ValueProblem> error;
    // The callback returns false once it records an error and true otherwise. An empty item, such
    // as the middle of "APPC,,TCPIP", is an error at its own offset with length 0.
    forEachItem(value, [&](std::size_t begin, std::size_t end) {
        if (begin == end) {
            error = problem(ValueFault::NotAccepted, begin, 0, "has an empty item");
            return false;
        }
        auto found = checkItem(value.substr(begin, end - begin), begin);
        if (found && found->severity == Severity::Error) {
            error = std::move(found);
            return false;
        }
        // Only the first warning is kept; later warnings are dropped.
        if (found && !warning) {
            warning = std::move(found);
        }
        return true;
    });
    if (error) {
        return error;
    }
    // The whole list's length is checked only when no item failed. A length error always wins,
    // while a length warning wins only when no item warned.
    if (auto tooLong = checkLength(row, value, context)) {
        if (tooLong->severity == Severity::Error || !warning) {
            return tooLong;
        }
    }
    return warning;
}

// A number's key: a whole number's digits without a sign or leading zeros, "-" before them
// when it is below zero, so that numbers of any size compare exactly; any other number in its
// shortest decimal form. The text itself when it is no number of the rule.
void appendNumberKey(std::string& out, RuleKind kind, std::string_view text) {
    if (kind != RuleKind::Number) {
        if (!parseWholeNumber(text)) {
            out.append(text);
            return;
        }
        // parseWholeNumber has rejected empty text, so text[0] exists. "-007" gives "-7", and
        // "+0", "-0" and "000" all give "0".
        const bool negative = text[0] == '-';
        text.remove_prefix(text[0] == '-' || text[0] == '+' ? 1 : 0);
        // find_first_not_of gives npos for all zeros, and the min then keeps the last zero.
        text.remove_prefix(std::min(text.find_first_not_of('0'), text.size() - 1));
        if (negative && text != "0") {
            out.push_back('-');
        }
        out.append(text);
        return;
    }
    const auto number = parseNumber(text);
    if (!number) {
        out.append(text);
        return;
    }
    char buffer[64];
    // The shortest form that reads back the same, with -0 turned into 0: "1.50" and "15e-1" both
    // give "1.5", and "-0.0" gives "0".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, *number == 0 ? 0.0 : *number);
    out.append(buffer, result.ptr);
}

void appendUpperCase(std::string& out, std::string_view text) {
    for (char c : text) {
        out.push_back(upperCase(c));
    }
}

}  // namespace

// Builds a text that two values share when the rule reads them alike. Numbers use their key, words
// and hex digits are upper-cased, and list items are trimmed and keyed one by one with single
// commas between them. For a WordList, "tcpip , appc" gives "TCPIP,APPC", keeping item order;
// Length rules keep the value as it is.
std::string valueKey(const ParameterEntry& row, std::string_view value) {
    const ValueRule& rule = valueRuleFor(row);
    std::string key;
    switch (rule.kind) {
        case RuleKind::WholeNumber:
        case RuleKind::Number:
            appendNumberKey(key, rule.kind, value);
            break;
        case RuleKind::Word:
        case RuleKind::Hexadecimal:
            appendUpperCase(key, value);
            break;
        case RuleKind::WordList:
        case RuleKind::NumberList:
            for (std::size_t start = 0;;) {
                // An npos from find is capped at the size, so the last item runs to the end and
                // the loop stops after it; an empty value still yields one empty item.
                const std::size_t comma = std::min(value.find(',', start), value.size());
                const std::string_view item = trimmed(value.substr(start, comma - start));
                if (rule.kind == RuleKind::WordList) {
                    appendUpperCase(key, item);
                } else {
                    // NumberList items are keyed as whole numbers, because checkParameterValue
                    // reads each item as one.
                    appendNumberKey(key, RuleKind::WholeNumber, item);
                }
                if (comma == value.size()) {
                    break;
                }
                key.push_back(',');
                start = comma + 1;
            }
            break;
        case RuleKind::Length:
        case RuleKind::None:
            key.assign(value);
            break;
    }
    return key;
}

// Copies the value and gives each word that differs from a rule word only in letter case the
// rule's spelling. Unknown words, spaces and commas are left alone, and values of other kinds come
// back unchanged.
std::string valueAsDescribed(const ParameterEntry& row, std::string_view value) {
    const ValueRule& rule = valueRuleFor(row);
    std::string out(value);
    // A word in other letters has the word's length, so each item keeps its place.
    const auto spell = [&](std::size_t begin, std::size_t end) {
        for (std::string_view word : rule.words()) {
            if (equalIgnoringCase(value.substr(begin, end - begin), word)) {
                out.replace(begin, end - begin, word);
                break;
            }
        }
        return true;
    };
    if (rule.kind == RuleKind::WordList) {
        forEachItem(value, spell);
    } else if (rule.kind == RuleKind::Word) {
        // Only the trimmed part is compared, and begin is its offset in value, so surrounding
        // spaces keep their place in out.
        const std::string_view word = trimmed(value);
        const std::size_t begin = static_cast<std::size_t>(word.data() - value.data());
        spell(begin, begin + word.size());
    }
    return out;
}

// True only for rules with a MaxAgents end, which are those of ids 29, 30 and 32; checks on those
// rows depend on the MAXAGENTS setting passed in the context.
bool boundedByMaxAgents(const ParameterEntry& row) {
    for (const RuleRange& range : valueRuleFor(row).ranges()) {
        if (range.low.source == ArgumentSource::MaxAgents ||
            range.high.source == ArgumentSource::MaxAgents) {
            return true;
        }
    }
    return false;
}

// The same phrases that the problem messages use, such as "at most 64 characters" for
// VEXO_NODENAME; a rule of kind None gives an empty text.
std::string acceptedValues(const ParameterEntry& row, const ValueContext& context) {
    const ValueRule& rule = valueRuleFor(row);
    switch (rule.kind) {
        case RuleKind::WholeNumber:
        case RuleKind::Number:
            return rangesText(row, rule, context);
        case RuleKind::Length:
            return "at most " + std::to_string(rowLength(row)) + " characters";
        case RuleKind::Word:
            return wordsText(rule);
        case RuleKind::WordList:
            return "one or more of " + wordsText(rule) + ", separated by commas";
        case RuleKind::Hexadecimal:
            return hexadecimalText(rowLength(row));
        case RuleKind::NumberList:
            return "whole numbers " + rangesText(row, rule, context) + ", separated by commas";
        case RuleKind::None:
            break;
    }
    return {};
}

std::optional<ValueProblem> checkParameterValue(const ParameterEntry& row, std::string_view value,
                                                const ValueContext& context) {
    const ValueRule& rule = valueRuleFor(row);
    // A control byte would end or break the line for the installer, whatever the rule.
    for (std::size_t at = 0; at < value.size(); ++at) {
        if (isControl(value[at]) && value[at] != '\t') {
            return problem(ValueFault::ControlCharacter, at, 1,
                           "is a control character, which no value may hold (Tab is the only one "
                           "that may)");
        }
    }
    // An empty value is an error under every rule but Length, where its length of 0 fits any
    // limit.
    if (value.empty() && rule.kind != RuleKind::Length) {
        return problem(ValueFault::NotAccepted, 0, 0, "is not " + acceptedValues(row, context));
    }
    switch (rule.kind) {
        case RuleKind::WholeNumber:
        case RuleKind::Number:
            return checkRanges(row, rule, value, context, 0);
        case RuleKind::Length:
            return checkLength(row, value, context);
        case RuleKind::Word:
            return checkWord(rule, value, 0);
        case RuleKind::WordList:
            return checkList(row, value, context, [&](std::string_view item, std::size_t offset) {
                return checkWord(rule, item, offset);
            });
        case RuleKind::NumberList:
            return checkList(row, value, context, [&](std::string_view item, std::size_t offset) {
                return checkRanges(row, rule, item, context, offset);
            });
        case RuleKind::Hexadecimal: {
            // The value must have exactly as many digits as the row's maximum, in either letter
            // case: for IPX_SOCKET "12ab" fits, while "12a" and "12abc" do not.
            const std::size_t digits = rowLength(row);
            bool fits = value.size() == digits;
            for (char c : value) {
                fits = fits && isHexDigit(c);
            }
            if (fits) {
                return std::nullopt;
            }
            return problem(ValueFault::NotAccepted, 0, value.size(),
                           "is not " + std::to_string(digits) +
                               " hexadecimal digits: " + hexadecimalText(digits));
        }
        // No table rule has the kind None, so this path returns no problem.
        case RuleKind::None:
            break;
    }
    return std::nullopt;
}

}  // namespace kx7
