/*
 * Gives each catalogue row a printf-style description of its permitted values and the ValueRule
 * kept beside it, both taken from one Description. A row whose id has an entry in SPECIAL uses
 * that entry, and any other row falls back to the integer, float or text default for its value
 * type. appendRangeDescription walks the chosen format, copies its literal text and fills each
 * conversion from the next Argument, resolved against the row's bounds by argumentValue.
 * Compile-time checks require every table rule to fit its description and every special id to fit
 * the look-up array.
 */
#include "catalogue/parameters.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace kx7 {
namespace {

// Shorthands for the tables below: OR fills a %s with the caller's or-word, MIN and MAX stand for
// the row's own bounds, MAXAGENTS for the file's MAXAGENTS setting, and K for a fixed number.
constexpr Argument OR{ArgumentSource::OrWord};
constexpr Argument MIN{ArgumentSource::Minimum};
constexpr Argument MAX{ArgumentSource::Maximum};
constexpr Argument MAXAGENTS{ArgumentSource::MaxAgents};
constexpr Argument K(double value) {
    return {ArgumentSource::Constant, value};
}

// Builds a rule of the given kind from the listed ranges, filling rangeSlots in order and counting
// them; the list must fit the four slots of rangeSlots.
constexpr ValueRule ranges(RuleKind kind, std::initializer_list<RuleRange> list) {
    ValueRule rule{kind};
    for (const RuleRange& range : list) {
        rule.rangeSlots[rule.rangeCount++] = range;
    }
    return rule;
}

// The same for words, which must fit the five slots of wordSlots; each string_view here refers to
// a string literal, so the rules may live for the whole program.
constexpr ValueRule words(RuleKind kind, std::initializer_list<std::string_view> list) {
    ValueRule rule{kind};
    for (std::string_view word : list) {
        rule.wordSlots[rule.wordCount++] = word;
    }
    return rule;
}

// The rules that the descriptions below share.
constexpr ValueRule WHOLE_ROW = ranges(RuleKind::WholeNumber, {{MIN, MAX}});
// NUMBER_ROW and WHOLE_ROW admit anything between the row's own bounds; LENGTH and HEXADECIMAL
// take no ranges, as they read the row's maximum as a length or a digit count.
constexpr ValueRule NUMBER_ROW = ranges(RuleKind::Number, {{MIN, MAX}});
constexpr ValueRule LENGTH = {RuleKind::Length};
constexpr ValueRule HEXADECIMAL = {RuleKind::Hexadecimal};
// -1 alone, or one of three bands of 32 values; a single value is written as a range whose low and
// high are the same constant.
constexpr ValueRule AGENT_PRIORITY = ranges(
    RuleKind::WholeNumber, {{K(-1), K(-1)}, {K(200), K(231)}, {K(300), K(331)}, {K(400), K(431)}});
// -1, or any number from 1e-10 up to the row's maximum, so zero and values between -1 and 1e-10
// are out.
constexpr ValueRule CPU_SPEED = ranges(RuleKind::Number, {{K(-1), K(-1)}, {K(1e-10), MAX}});
// The MAXAGENTS ends are resolved when a value is checked, from the file's MAXAGENTS setting, not
// from the row.
constexpr ValueRule MINUS_ONE_OR_UP_TO_AGENTS =
    ranges(RuleKind::WholeNumber, {{K(-1), K(-1)}, {K(1), MAXAGENTS}});
constexpr ValueRule UP_TO_AGENTS = ranges(RuleKind::WholeNumber, {{MIN, MAXAGENTS}});
constexpr ValueRule ON_OFF = words(RuleKind::Word, {"ON", "OFF"});
constexpr ValueRule YES_NO = words(RuleKind::Word, {"YES", "NO"});
constexpr ValueRule READ_TYPES = words(RuleKind::Word, {"CS", "RR", "UR"});
constexpr ValueRule UPDATE_TYPES = words(RuleKind::Word, {"EXCLUSIVE", "SHARE"});
constexpr ValueRule PROTOCOLS =
    words(RuleKind::WordList, {"APPC", "IPXSPX", "NETBIOS", "NPIPE", "TCPIP"});
// Each of these list rules has one range, which every item of the list must fall in.
constexpr ValueRule ADAPTERS = ranges(RuleKind::NumberList, {{K(0), K(15)}});
constexpr ValueRule ONE_TO_TEN_EACH = ranges(RuleKind::NumberList, {{K(1), K(10)}});
constexpr ValueRule FIVE_TO_254_EACH = ranges(RuleKind::NumberList, {{K(5), K(254)}});

// A format with at most four conversions (%s, %g, %i, %li or %lu), the arguments that fill them in
// order, and the rule a value must follow.
struct Description {
    const char* format;
    std::array<Argument, 4> arguments;
    ValueRule rule;
};

// Binds a description to the row id that selects it; ids are those of ParameterEntry::id, not row
// positions.
struct SpecialDescription {
    std::int16_t id;
    Description description;
};

// clang-format off
//  id  format                                          arguments                     rule
constexpr std::array<SpecialDescription, 28> SPECIAL{{
    {3,  {"-1 %s 200 - 231 %s 300 - 331 %s 400 - 431\n", {OR, OR, OR},                 AGENT_PRIORITY}},
    {8,  {"-1 %s %g - %g\n",                             {OR, K(1e-10), MAX},          CPU_SPEED}},
    {11, {"ON %s OFF\n",                                 {OR},                         ON_OFF}},
    {12, {"ON %s OFF\n",                                 {OR},                         ON_OFF}},
    {13, {"ON %s OFF\n",                                 {OR},                         ON_OFF}},
    {14, {"ON %s OFF\n",                                 {OR},                         ON_OFF}},
    {15, {"ON %s OFF\n",                                 {OR},                         ON_OFF}},
    {16, {"ON %s OFF\n",                                 {OR},                         ON_OFF}},
    {58, {"ON %s OFF\n",                                 {OR},                         ON_OFF}},
    {19, {"YES %s NO\n",                                 {OR},                         YES_NO}},
    {27, {"YES %s NO\n",                                 {OR},                         YES_NO}},
    {25, {"APPC, IPXSPX, NETBIOS, NPIPE, TCPIP\n",       {},                           PROTOCOLS}},
    {65, {"APPC, IPXSPX, NETBIOS, NPIPE, TCPIP\n",       {},                           PROTOCOLS}},
    {26, {"0000 - FFFF\n",                               {},                           HEXADECIMAL}},
    {29, {"-1, %li - MAXAGENTS\n",                       {K(1)},                       MINUS_ONE_OR_UP_TO_AGENTS}},
    {30, {"%li - MAXAGENTS\n",                           {MIN},                        UP_TO_AGENTS}},
    {32, {"%li - MAXAGENTS\n",                           {MIN},                        UP_TO_AGENTS}},
    {56, {">= %li\n",                                    {MIN},                        WHOLE_ROW}},
    {57, {">= %li\n",                                    {MIN},                        WHOLE_ROW}},
    {60, {">= %li\n",                                    {MIN},                        WHOLE_ROW}},
    {63, {">= %li\n",                                    {MIN},                        WHOLE_ROW}},
    {75, {">= %li\n",                                    {MIN},                        WHOLE_ROW}},
    {67, {"%i, %i, ..., %i\n",                           {K(0), K(1), K(15)},          ADAPTERS}},
    {69, {"%i - %i, %i - %i, ...\n",                     {K(1), K(10), K(1), K(10)},   ONE_TO_TEN_EACH}},
    {73, {"%i - %i, %i - %i, ...\n",                     {K(5), K(254), K(5), K(254)}, FIVE_TO_254_EACH}},
    {74, {"%i - %i, %i - %i, ...\n",                     {K(5), K(254), K(5), K(254)}, FIVE_TO_254_EACH}},
    {76, {"CS, RR, %s UR\n",                             {OR},                         READ_TYPES}},
    {77, {"EXCLUSIVE %s SHARE\n",                        {OR},                         UPDATE_TYPES}},
}};
// clang-format on

constexpr Description INTEGER_DEFAULT{"%li - %li\n", {MIN, MAX}, WHOLE_ROW};
// The defaults for rows without a special entry: INTEGER_DEFAULT prints AGENT_STACK_SZ (8 to 1000)
// as "8 - 1000", and TEXT_DEFAULT prints VEXO_NODENAME's maximum of 64 as "char(64)".
constexpr Description FLOAT_DEFAULT{"%g - %g\n", {MIN, MAX}, NUMBER_ROW};
constexpr Description TEXT_DEFAULT{"char(%lu)\n", {MAX}, LENGTH};

// Every description carries a rule, its ranges take no word, and a word of a rule is one the
// description writes.
constexpr bool contains(std::string_view text, std::string_view word) {
    // A plain substring search, so a word counts as written when it appears anywhere in the
    // format.
    return text.find(word) != std::string_view::npos;
}
// Holds when the rule has a kind, no range end is the or-word placeholder, every word is non-empty
// and appears in the format, and the rule has ranges exactly when its kind checks numbers and
// words exactly when its kind checks words. ON_OFF passes: ON and OFF both appear in "ON %s OFF\n"
// and it has no ranges.
constexpr bool ruleFits(const Description& description) {
    const ValueRule& rule = description.rule;
    if (rule.kind == RuleKind::None) {
        return false;
    }
    for (const RuleRange& range : rule.ranges()) {
        if (range.low.source == ArgumentSource::OrWord ||
            range.high.source == ArgumentSource::OrWord) {
            return false;
        }
    }
    for (std::string_view word : rule.words()) {
        if (word.empty() || !contains(description.format, word)) {
            return false;
        }
    }
    const bool hasRanges = rule.kind == RuleKind::WholeNumber || rule.kind == RuleKind::Number ||
                           rule.kind == RuleKind::NumberList;
    const bool hasWords = rule.kind == RuleKind::Word || rule.kind == RuleKind::WordList;
    return hasRanges == (rule.rangeCount > 0) && hasWords == (rule.wordCount > 0);
}
// Any description that breaks these rules stops the build, so the checking code can count on every
// rule having a kind and every word being shown in its description.
static_assert(
    [] {
        for (const auto& special : SPECIAL) {
            if (!ruleFits(special.description)) {
                return false;
            }
        }
        return ruleFits(INTEGER_DEFAULT) && ruleFits(FLOAT_DEFAULT) && ruleFits(TEXT_DEFAULT);
    }(),
    "every description has a rule that fits it");

// The special descriptions by identifier, so that finding one is a single look-up.
constexpr std::int16_t SPECIAL_ID_LIMIT = 78;
// One slot for each possible id, null where an id has no special entry; were an id listed twice in
// SPECIAL, its first entry would win.
constexpr auto SPECIAL_BY_ID = [] {
    std::array<const Description*, SPECIAL_ID_LIMIT> byId{};
    for (const auto& special : SPECIAL) {
        if (byId[special.id] == nullptr) {
            byId[special.id] = &special.description;
        }
    }
    return byId;
}();
// Every special id must lie from 0 to 77 so that it indexes SPECIAL_BY_ID.
static_assert([] {
    for (const auto& special : SPECIAL) {
        if (special.id < 0 || special.id >= SPECIAL_ID_LIMIT) {
            return false;
        }
    }
    return true;
}());

// The id is looked up before the value type, so a Text row such as DFT_MON_LOCK (id 12) prints "ON
// %s OFF" rather than char(3). Ids outside 0 to 77 go straight to the defaults, and any value type
// other than Float or Text takes the integer default.
const Description& descriptionFor(const ParameterEntry& row) {
    if (row.id >= 0 && row.id < SPECIAL_ID_LIMIT && SPECIAL_BY_ID[row.id] != nullptr) {
        return *SPECIAL_BY_ID[row.id];
    }
    switch (row.valueType) {
        case ValueType::Float:
            return FLOAT_DEFAULT;
        case ValueType::Text:
            return TEXT_DEFAULT;
        case ValueType::Integer:
        default:
            return INTEGER_DEFAULT;
    }
}

// Truncation toward zero into a 32-bit signed integer. A value outside that range (none in
// the catalogue) gives INT32_MIN, as the processor's own conversion does, never undefined
// behaviour.
std::int32_t toInt32(double value) {
    // The negated test also sends NaN to INT32_MIN, since every comparison with NaN is false. The
    // bounds are exclusive: -2147483648.5 still truncates to INT32_MIN and 2147483647.9 to
    // INT32_MAX.
    if (!(value > -2147483649.0 && value < 2147483648.0)) {
        return INT32_MIN;
    }
    return static_cast<std::int32_t>(value);
}

template <typename T>
void appendNumber(std::string& out, T value) {
    // 32 bytes hold any 32-bit integer, so result.ptr always marks the end of the digits written.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// printf's %g: six significant digits, the C locale's ".", no trailing zeros.
void appendG(std::string& out, double value) {
    // 64 bytes hold the longest six-digit form, such as 1.79769e+308 for the largest double.
    char buffer[64];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    out.append(buffer, result.ptr);
}

}  // namespace

// Scans the format once: each run up to the next '%' is copied as it stands, and each conversion
// takes the next of the description's arguments. For AGENT_PRIORITY with the or-word "or", the
// three %s give "-1 or 200 - 231 or 300 - 331 or 400 - 431\n".
void appendRangeDescription(std::string& out, const ParameterEntry& row, std::string_view orWord) {
    const Description& description = descriptionFor(row);
    int next = 0;
    const char* p = description.format;
    while (*p != '\0') {
        if (*p != '%') {
            const char* literal = p;
            while (*p != '\0' && *p != '%') {
                ++p;
            }
            out.append(literal, static_cast<std::size_t>(p - literal));
            continue;
        }
        // A conversion is '%', an optional 'l', then one letter; the 'l' only lengthens the step
        // over the format, because every number is printed from a double.
        bool isLong = p[1] == 'l';
        char conversion = isLong ? p[2] : p[1];
        p += isLong ? 3 : 2;
        const Argument& argument = description.arguments[next++];
        // No description takes a MaxAgents argument, so the 0 passed for it never reaches the
        // output; descriptions write the word MAXAGENTS as literal text.
        const double number = argumentValue(argument, row, 0);
        switch (conversion) {
            // An OrWord argument lands here, and its number is not used: the caller's word is
            // appended as it stands.
            case 's':
                out.append(orWord);
                break;
            case 'g':
                appendG(out, number);
                break;
            // Only TEXT_DEFAULT uses %lu, for the row's maximum length, which goes through the
            // same 32-bit truncation.
            case 'u':
                appendNumber(out, static_cast<std::uint32_t>(toInt32(number)));
                break;
            default:  // 'i'
                appendNumber(out, toInt32(number));
                break;
        }
    }
}

// Uses the same look-up as the description, so the check on a row always matches the text that its
// description prints.
const ValueRule& valueRuleFor(const ParameterEntry& row) {
    return descriptionFor(row).rule;
}

// OrWord and Constant both fall through to the default and return the stored constant, which is 0
// for OrWord.
double argumentValue(const Argument& argument, const ParameterEntry& row, double maxAgents) {
    switch (argument.source) {
        case ArgumentSource::Minimum:
            return row.minimum;
        case ArgumentSource::Maximum:
            return row.maximum;
        case ArgumentSource::MaxAgents:
            return maxAgents;
        default:
            return argument.constant;
    }
}

// Starts from an empty string, so the result is exactly the description, ending in its "\n".
std::string formatRangeDescription(const ParameterEntry& row, std::string_view orWord) {
    std::string out;
    appendRangeDescription(out, row, orWord);
    return out;
}

}  // namespace kx7
