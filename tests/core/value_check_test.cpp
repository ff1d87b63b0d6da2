/*
 * Checks the catalogue's value rules: checkParameterValue's verdicts, acceptedValues's summaries
 * and formatRangeDescription's text, on ParameterCatalogue rows found by name. The first test
 * walks every row and checks each rule's bounds from both sides against the words of its
 * description. The second is a table of values with the expected problem's severity, offset,
 * length and message. The third passes a character counter through the context, and the last
 * checks the short summaries of what a row takes.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "catalogue/parameters.h"
#include "catalogue/value_check.h"

namespace kx7 {
namespace {

// The scan stops at the row whose name is null; an unknown name fails the test and still returns a
// reference, the catalogue's last element, so the caller can go on.
const ParameterEntry& row(std::string_view name) {
    for (const ParameterEntry* r = ParameterCatalogue.data(); r->name; ++r) {
        if (name == r->name) {
            return *r;
        }
    }
    ADD_FAILURE() << "no row " << name;
    return ParameterCatalogue.back();
}

bool accepts(const ParameterEntry& r, const std::string& value) {
    const auto problem = checkParameterValue(r, value);
    // A warning still counts as accepted; only an error refuses the value.
    return !problem || problem->severity == Severity::Warning;
}

// The words of a description: "-1 or 200 - 231" gives -1, or, 200, -, 231.
std::set<std::string> tokens(std::string text) {
    std::set<std::string> out;
    for (char& c : text) {
        // Commas and line feeds become spaces, so both ranges and word lists split on spaces
        // alone; runs of spaces yield no empty words.
        c = c == ',' || c == '\n' ? ' ' : c;
    }
    for (std::size_t at = 0; at < text.size();) {
        // Past the last space find returns npos; min clamps it to the size so the last word is
        // still taken.
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (end > at) {
            out.insert(text.substr(at, end - at));
        }
        at = end + 1;
    }
    return out;
}

// The bound as the description writes it: six significant digits in general form for real numbers,
// a plain integer for the other kinds, so 1e-10 is looked up as "1e-10".
std::string printed(RuleKind kind, double value) {
    char buffer[64];
    auto result = kind == RuleKind::Number
                      ? std::to_chars(buffer, buffer + 64, value, std::chars_format::general, 6)
                      : std::to_chars(buffer, buffer + 64, static_cast<long long>(value));
    return {buffer, result.ptr};
}

// The shortest text that reads back as the same double, so the value checked is the bound itself
// or exactly one step beyond it, not a rounding that lands back on the bound.
std::string number(RuleKind kind, double value) {
    char buffer[64];
    auto result = kind == RuleKind::Number
                      ? std::to_chars(buffer, buffer + 64, value)
                      : std::to_chars(buffer, buffer + 64, static_cast<long long>(value));
    return {buffer, result.ptr};
}

// Every row has a rule, and the values at the rule's bounds are accepted, those just beyond
// them refused, and the bounds are what the row's description writes.
TEST(ValueRules, EveryRowHasARuleThatAgreesWithItsDescription) {
    std::size_t rows = 0;
    // Rows are counted up to the null-name end and the total is checked once the loop ends.
    for (const ParameterEntry* r = ParameterCatalogue.data(); r->name; ++r, ++rows) {
        SCOPED_TRACE(r->name);
        const ValueRule& rule = valueRuleFor(*r);
        const std::string description = formatRangeDescription(*r, "or");
        const auto words = tokens(description);
        switch (rule.kind) {
            case RuleKind::WholeNumber:
            case RuleKind::Number:
            case RuleKind::NumberList: {
                ASSERT_GT(rule.ranges().size(), 0u);
                // One step beyond a bound: 1 for whole numbers, 1e-11 for real numbers; for
                // CPUSPEED's range 1e-10 - 1 that tries 9e-11 below and 1.00000000001 above.
                const double step = rule.kind == RuleKind::Number ? 1e-11 : 1;
                for (const RuleRange& range : rule.ranges()) {
                    const double low = argumentValue(range.low, *r, r->maximum);
                    const double high = argumentValue(range.high, *r, r->maximum);
                    EXPECT_TRUE(accepts(*r, number(rule.kind, low)));
                    EXPECT_TRUE(words.count(printed(rule.kind, low))) << description;
                    // A value just beyond one range may fall inside another range of the same
                    // rule; only when it does not is it expected to be refused. For AGENTPRI, 199
                    // is below 200 - 231 and in no other range, so it must be refused.
                    bool belowInOther = false, aboveInOther = false;
                    for (const RuleRange& other : rule.ranges()) {
                        const double otherLow = argumentValue(other.low, *r, r->maximum);
                        const double otherHigh = argumentValue(other.high, *r, r->maximum);
                        belowInOther |=
                            &other != &range && otherLow <= low - step && low - step <= otherHigh;
                        aboveInOther |=
                            &other != &range && otherLow <= high + step && high + step <= otherHigh;
                    }
                    if (!belowInOther) {
                        EXPECT_FALSE(accepts(*r, number(rule.kind, low - step)));
                    }
                    // An upper bound taken from MAXAGENTS is described by that word rather than a
                    // number; here argumentValue is given r->maximum for it, and that value must
                    // be accepted.
                    if (range.high.source == ArgumentSource::MaxAgents) {
                        EXPECT_TRUE(words.count("MAXAGENTS")) << description;
                        EXPECT_TRUE(accepts(*r, number(rule.kind, high)));
                    } else if (high == std::numeric_limits<double>::max()) {
                        EXPECT_TRUE(words.count(">=")) << description;
                        EXPECT_TRUE(accepts(*r, "2147483647"));
                        continue;
                    } else {
                        EXPECT_TRUE(accepts(*r, number(rule.kind, high)));
                        EXPECT_TRUE(words.count(printed(rule.kind, high))) << description;
                    }
                    if (!aboveInOther) {
                        EXPECT_FALSE(accepts(*r, number(rule.kind, high + step)));
                    }
                }
                break;
            }
            case RuleKind::Length: {
                // The row's maximum is the length limit: exactly that many characters and the
                // empty value pass, one more fails, and the description is just char(n).
                const auto length = static_cast<std::size_t>(r->maximum);
                EXPECT_EQ(description, "char(" + std::to_string(length) + ")\n");
                EXPECT_TRUE(accepts(*r, std::string(length, 'x')));
                EXPECT_TRUE(accepts(*r, ""));
                EXPECT_FALSE(accepts(*r, std::string(length + 1, 'x')));
                break;
            }
            case RuleKind::Word:
            case RuleKind::WordList: {
                // The description must name exactly the rule's words, joined by "or" or commas;
                // each word must itself fit the row's maximum and pass, and "X" must fail.
                std::set<std::string> described = words;
                described.erase("or");
                std::set<std::string> accepted;
                for (std::string_view word : rule.words()) {
                    accepted.emplace(word);
                    EXPECT_LE(word.size(), r->maximum);
                    EXPECT_TRUE(accepts(*r, std::string(word)));
                }
                EXPECT_EQ(accepted, described);
                EXPECT_FALSE(accepts(*r, "X"));
                break;
            }
            case RuleKind::Hexadecimal: {
                // The row's maximum is the digit count; with 4 digits, 0000 and FFFF pass, while
                // 10000 (one digit more) and 000 (one fewer) fail.
                const auto digits = static_cast<std::size_t>(r->maximum);
                const std::string low(digits, '0'), high(digits, 'F');
                EXPECT_EQ(description, low + " - " + high + "\n");
                EXPECT_TRUE(accepts(*r, low));
                EXPECT_TRUE(accepts(*r, high));
                EXPECT_FALSE(accepts(*r, "1" + low));
                EXPECT_FALSE(accepts(*r, low.substr(1)));
                break;
            }
            case RuleKind::None:
                ADD_FAILURE() << "no rule";
                break;
        }
    }
    EXPECT_EQ(rows, 77u);
}

TEST(ValueRules, EachKindOfRuleAcceptsAndRefuses) {
    struct Case {
        const char* name;
        std::string value;
        std::optional<double> maxAgents;
        // Expected problem: severity, offset, length, message; no message for none.
        Severity severity;
        std::size_t offset, length;
        const char* message;
    };
    // Severity, offset and length are compared only when a message is expected; in rows with
    // nullptr the E is never checked.
    constexpr auto E = Severity::Error;
    constexpr auto W = Severity::Warning;
    const std::nullopt_t none = std::nullopt;
    const char* const control =
        "is a control character, which no value may hold (Tab is the only one that may)";
    // Offsets and lengths mark the offending part: in "TCPIP, FOO" the bad item starts at byte 7
    // and is 3 long, an empty item has length 0 at its position, and a control character is marked
    // alone, such as the NUL at byte 2 of "ab\0cd". Numbers beyond 2147483647 are only warnings,
    // while their negatives below a range stay errors. A maximum agent count of 400 lowers
    // MAXCAGENTS's top from 64000 to 400, and letter-case mismatches in words are warnings.
    const Case cases[] = {
        {"AGENTPRI", "250", none, E, 0, 3, "is not -1 or 200 - 231 or 300 - 331 or 400 - 431"},
        {"AGENTPRI", "-1", none, E, 0, 0, nullptr},
        {"AGENTPRI", "+431", none, E, 0, 0, nullptr},
        {"AGENTPRI", "0", none, E, 0, 1, "is not -1 or 200 - 231 or 300 - 331 or 400 - 431"},
        {"AGENTPRI", "20O", none, E, 0, 3,
         "is not a whole number: -1 or 200 - 231 or 300 - 331 or 400 - 431"},
        {"AGENTPRI", "", none, E, 0, 0, "is not -1 or 200 - 231 or 300 - 331 or 400 - 431"},
        {"DIAGLEVEL", "4.0", none, E, 0, 3, "is not a whole number: 0 - 4"},
        {"DIAGLEVEL", "0 - 4", none, E, 0, 5, "is not a whole number: 0 - 4"},
        {"DIAGLEVEL", "0x4", none, E, 0, 3, "is not a whole number: 0 - 4"},
        {"DIAGLEVEL", "-0", none, E, 0, 0, nullptr},
        {"KX7BQTIME", "0", none, E, 0, 1, "is not >= 1"},
        {"KX7BQTRY", "0", none, E, 0, 0, nullptr},
        {"KX7BQTIME", "3000000000", none, W, 0, 10,
         "is more than 2147483647, the largest 32-bit whole number"},
        {"PWQSQLLIMIT", std::string(400, '9'), none, W, 0, 400,
         "is more than 2147483647, the largest 32-bit whole number"},
        {"PWQSQLLIMIT", "-" + std::string(400, '9'), none, E, 0, 401, "is not >= 0"},
        {"MAXCAGENTS", "-1", 400.0, E, 0, 0, nullptr},
        {"MAXCAGENTS", "400", 400.0, E, 0, 0, nullptr},
        {"MAXCAGENTS", "401", 400.0, E, 0, 3, "is not -1 or 1 - 400"},
        {"MAXCAGENTS", "0", 400.0, E, 0, 1, "is not -1 or 1 - 400"},
        {"MAXCAGENTS", "64000", none, E, 0, 0, nullptr},
        {"MAXCAGENTS", "64001", none, E, 0, 5, "is not -1 or 1 - 64000"},
        {"MAXDARI", "-1", 10.0, E, 0, 0, nullptr},
        {"MAXDARI", "-2", 10.0, E, 0, 2, "is not -1 - 10"},
        {"MAXDARI", "11", 10.0, E, 0, 2, "is not -1 - 10"},
        {"MAX_IDLEAGENTS", "0", 10.0, E, 0, 0, nullptr},
        {"MAX_IDLEAGENTS", "-1", 10.0, E, 0, 2, "is not 0 - 10"},
        {"MAX_IDLEAGENTS", "64001", none, E, 0, 5, "is not 0 - 64000"},
        {"CPUSPEED", "-1", none, E, 0, 0, nullptr},
        {"CPUSPEED", "-1.0", none, E, 0, 0, nullptr},
        {"CPUSPEED", "1e-10", none, E, 0, 0, nullptr},
        {"CPUSPEED", ".5", none, E, 0, 0, nullptr},
        {"CPUSPEED", "1", none, E, 0, 0, nullptr},
        {"CPUSPEED", "0", none, E, 0, 1, "is not -1 or 1e-10 - 1"},
        {"CPUSPEED", "9e-11", none, E, 0, 5, "is not -1 or 1e-10 - 1"},
        {"CPUSPEED", "1.000001", none, E, 0, 8, "is not -1 or 1e-10 - 1"},
        {"CPUSPEED", "1e-999", none, E, 0, 6, "is not -1 or 1e-10 - 1"},
        {"CPUSPEED", "1e999", none, E, 0, 5, "is not -1 or 1e-10 - 1"},
        {"CPUSPEED", "nan", none, E, 0, 3, "is not a number: -1 or 1e-10 - 1"},
        {"CPUSPEED", "inf", none, E, 0, 3, "is not a number: -1 or 1e-10 - 1"},
        {"CPUSPEED", "0x1p-3", none, E, 0, 6, "is not a number: -1 or 1e-10 - 1"},
        {"CPUSPEED", "1e", none, E, 0, 2, "is not a number: -1 or 1e-10 - 1"},
        {"CPUSPEED", "0,5", none, E, 0, 3, "is not a number: -1 or 1e-10 - 1"},
        {"NNAME", "ABCDEFGH", none, E, 0, 0, nullptr},
        {"NNAME", "ABCDEFGHI", none, E, 0, 9, "is 9 characters long, more than 8"},
        {"NNAME", "", none, E, 0, 0, nullptr},
        {"NNAME", std::string("ab\0cd", 5), none, E, 2, 1, control},
        {"NNAME", "a\tb", none, E, 0, 0, nullptr},
        {"DIAGLEVEL", "3\x7F", none, E, 1, 1, control},
        {"KX7COMM", "TCPIP,\x1B", none, E, 6, 1, control},
        {"DIR_CACHE", "YES", none, E, 0, 0, nullptr},
        {"DIR_CACHE", "yes", none, W, 0, 3, "differs from YES in letter case"},
        {"DIR_CACHE", "MAYBE", none, E, 0, 5, "is not YES or NO"},
        {"DFT_MON_LOCK", "OFF", none, E, 0, 0, nullptr},
        {"KX7CHKPTR", "OFFF", none, E, 0, 4, "is not ON or OFF"},
        {"PWQSQLRTYPE", "UR", none, E, 0, 0, nullptr},
        {"PWQSQLRTYPE", "XX", none, E, 0, 2, "is not CS, RR or UR"},
        {"PWQSQLUTYPE", "Share", none, W, 0, 5, "differs from SHARE in letter case"},
        {"PWQSQLUTYPE", "", none, E, 0, 0, "is not EXCLUSIVE or SHARE"},
        {"KX7COMM", "TCPIP", none, E, 0, 0, nullptr},
        {"KX7COMM", "TCPIP, NETBIOS,APPC", none, E, 0, 0, nullptr},
        {"KX7COMM", "TCPIP, FOO", none, E, 7, 3, "is not APPC, IPXSPX, NETBIOS, NPIPE or TCPIP"},
        {"KX7COMM", "tcpip,npipe", none, W, 0, 5, "differs from TCPIP in letter case"},
        {"KX7COMM", "tcpip,FOO", none, E, 6, 3, "is not APPC, IPXSPX, NETBIOS, NPIPE or TCPIP"},
        {"KX7COMM", "TCPIP,,APPC", none, E, 6, 0, "has an empty item"},
        {"KX7COMM", "TCPIP,", none, E, 6, 0, "has an empty item"},
        {"INDEXREC", "NETBIOS", none, E, 0, 0, nullptr},
        {"INDEXREC", "APPC,TCPIP", none, E, 0, 10, "is 10 characters long, more than 7"},
        {"IPX_SOCKET", "12ab", none, E, 0, 0, nullptr},
        {"IPX_SOCKET", "12345", none, E, 0, 5, "is not 4 hexadecimal digits: 0000 - FFFF"},
        {"IPX_SOCKET", "12G4", none, E, 0, 4, "is not 4 hexadecimal digits: 0000 - FFFF"},
        {"KX7NBADAPTERS", "0, 15", none, E, 0, 0, nullptr},
        {"KX7NBADAPTERS", "16", none, E, 0, 2, "is not 0 - 15"},
        {"KX7NBINTRLISTENS", "1, x", none, E, 3, 1, "is not a whole number: 1 - 10"},
        {"KX7NBSESSIONS", "5, 300", none, E, 3, 3, "is not 5 - 254"},
        {"KX7NBXTRANCBS", "254,5", none, E, 0, 0, nullptr},
        {"KX7NBXTRANCBS", "4", none, E, 0, 1, "is not 5 - 254"},
    };
    // Each case gets a fresh context, so only cases that give a maximum agent count have one.
    for (const Case& c : cases) {
        // The value is cut to 40 characters so the 400-digit cases keep the trace short.
        SCOPED_TRACE(std::string(c.name) + " = " + c.value.substr(0, 40));
        ValueContext context;
        context.maxAgents = c.maxAgents;
        const auto problem = checkParameterValue(row(c.name), c.value, context);
        if (c.message == nullptr) {
            // The message is streamed only when the check fails, that is when a problem exists.
            EXPECT_FALSE(problem) << problem->message;
            continue;
        }
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->severity, c.severity);
        EXPECT_EQ(problem->offset, c.offset);
        EXPECT_EQ(problem->length, c.length);
        EXPECT_EQ(problem->message, c.message);
    }
}

// A text that is too long in bytes but not once double-byte characters count once is only a
// warning: the installer may count either way.
TEST(ValueRules, TextLengthCountsCharactersAsTheCallerDoes) {
    ValueContext context;
    // Counts every two bytes as one character, rounding up: the ten-byte value counts as 5, within
    // NNAME's 8, so it is only a warning; 18 bytes count as 9, more than 8, so that stays an
    // error.
    context.countCharacters = [](std::string_view text) { return (text.size() + 1) / 2; };
    const auto problem =
        checkParameterValue(row("NNAME"), "\x95\x5C\x95\x5C\x95\x5C\x95\x5C\x95\x5C", context);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->severity, Severity::Warning);
    EXPECT_EQ(problem->message,
              "is 10 bytes long, more than 8; it fits only if a double-byte character counts "
              "once (5 characters)");
    EXPECT_EQ(checkParameterValue(row("NNAME"), std::string(18, 'x'), context)->severity,
              Severity::Error);
}

TEST(ValueRules, AcceptedValuesSayWhatARowTakes) {
    // With a maximum agent count of 400, MAXCAGENTS's top bound follows it; without a context the
    // bound is 64000.
    ValueContext withAgents;
    withAgents.maxAgents = 400;
    EXPECT_EQ(acceptedValues(row("MAXCAGENTS"), withAgents), "-1 or 1 - 400");
    EXPECT_EQ(acceptedValues(row("MAXCAGENTS")), "-1 or 1 - 64000");
    EXPECT_EQ(acceptedValues(row("KX7RQTIME")), ">= 1");
    EXPECT_EQ(acceptedValues(row("DIAGPATH")), "at most 215 characters");
    EXPECT_EQ(acceptedValues(row("KX7COMM")),
              "one or more of APPC, IPXSPX, NETBIOS, NPIPE or TCPIP, separated by commas");
    EXPECT_EQ(acceptedValues(row("KX7NBADAPTERS")), "whole numbers 0 - 15, separated by commas");
    // Matches the table above, where a maximum agent count of 10 makes MAXDARI's range -1 - 10.
    EXPECT_TRUE(boundedByMaxAgents(row("MAXDARI")));
    EXPECT_FALSE(boundedByMaxAgents(row("MAXAGENTS")));
}

}  // namespace
}  // namespace kx7
