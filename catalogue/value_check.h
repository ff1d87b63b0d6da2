#pragma once

// Whether a value set for a parameter in a hand-edited response file follows the rule kept
// beside the parameter's description (valueRuleFor), so that what the file says a value may
// be and what is accepted cannot drift apart.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/parameters.h"
#include "text/ascii_text.h"

namespace kx7 {

enum class Severity : std::uint8_t { Warning, Error };

struct ValueContext {
    // The file's own MAXAGENTS setting, for the rows bounded by it; without one the row's own
    // maximum bounds them.
    std::optional<double> maxAgents;
    // The number of characters in a text as the caller's code set counts them (a character
    // of several bytes may count once); none counts one a byte.
    std::function<std::size_t(std::string_view text)> countCharacters;
    // What the code set calls a character of more than one byte, in a message about a text
    // that is longer in bytes than in characters.
    std::string_view wideCharacter = "double-byte character";
};

// What kind of wrong a value is; each kind has one severity.
enum class ValueFault : std::uint8_t {
    ControlCharacter,  // a control byte but Tab
    NotAccepted,       // no number, no word of the list, an empty item, not the digits asked
    OutOfRange,        // a number, but outside the ranges
    TooLong,           // more characters than the row's length
    LongerInBytes,     // more bytes than the row's length, but not more characters
    Beyond32Bits,      // a whole number above the largest 32-bit one
    LetterCase,        // a word of the list in other letters
};

constexpr Severity severityOf(ValueFault fault) {
    switch (fault) {
        case ValueFault::LongerInBytes:
        case ValueFault::Beyond32Bits:
        case ValueFault::LetterCase:
            return Severity::Warning;
        case ValueFault::ControlCharacter:
        case ValueFault::NotAccepted:
        case ValueFault::OutOfRange:
        case ValueFault::TooLong:
            break;
    }
    return Severity::Error;
}

// What is wrong with a value, or with one part of it (an item of a list).
struct ValueProblem {
    ValueFault fault;
    Severity severity;    // the fault's
    std::size_t offset;   // of the part inside the value
    std::size_t length;   // of the part; the value's own length when it is the whole value
    std::string message;  // a predicate about the part: "is not 0 - 4"
};

// The first error in value, or when there is none the first warning; none for a value the
// row accepts. value is taken as written, without the blanks around it. A control byte but
// Tab is an error in any value. Words are accepted
// in any letter case, with a warning; a text longer than `maximum` in bytes but not in
// characters is a warning.
std::optional<ValueProblem> checkParameterValue(const ParameterEntry& row, std::string_view value,
                                                const ValueContext& context = {});

// The values the row's rule accepts, in the words of its description, with the bound that
// MAXAGENTS stands for written as a number: "-1 or 1 - 400".
std::string acceptedValues(const ParameterEntry& row, const ValueContext& context = {});

// The value as the row's rule reads it, for telling whether two values mean the same: the
// words of a word-valued row in capitals, numbers by their value (02, +2 and 2.0 alike where a
// number may have a fraction), the items of a list each so, joined by commas. Two values of
// the row mean the same when their keys are equal. value is taken without the blanks around
// it; what the rule cannot read stays as written.
std::string valueKey(const ParameterEntry& row, std::string_view value);

// The value with each word of a word-valued row (one word, or a list of them) that is one of
// the rule's words in other letters written as the description spells it; anything else as
// it stands.
std::string valueAsDescribed(const ParameterEntry& row, std::string_view value);

// Calls each(begin, end) with the span of every comma-separated item of text, without the
// blanks around it, until it returns false.
template <typename Each>
void forEachItem(std::string_view text, Each each) {
    for (std::size_t start = 0;;) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        std::size_t begin = start;
        std::size_t end = comma;
        while (begin < end && isBlank(text[begin])) {
            ++begin;
        }
        while (end > begin && isBlank(text[end - 1])) {
            --end;
        }
        if (!each(begin, end) || comma == text.size()) {
            return;
        }
        start = comma + 1;
    }
}

// Whether the row's rule is bounded by MAXAGENTS.
bool boundedByMaxAgents(const ParameterEntry& row);

}  // namespace kx7
