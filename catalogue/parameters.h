#pragma once

// The configuration parameters that a response file lists, the rule that turns a
// parameter's bounds into the description of its permitted values, and beside each
// description the rule that a value set in a hand-edited file must follow.

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

namespace kx7 {

enum class ValueType : std::int16_t { Integer = 0, Float = 1, Text = 2 };

struct ParameterEntry {
    const char* name;  // null on the closing row
    const char* aliasName;
    std::int16_t id;  // selects a special description; not the row's position
    ValueType valueType;
    std::uint32_t flags;
    double minimum;
    double maximum;  // on Text rows, the largest length of the value
    std::uint32_t productMask;
};

namespace parameter_rows {
inline constexpr double DMAX = std::numeric_limits<double>::max();
inline constexpr ValueType I = ValueType::Integer;
inline constexpr ValueType F = ValueType::Float;
inline constexpr ValueType T = ValueType::Text;
}  // namespace parameter_rows

// In catalogue order; the identifiers are not sorted (64 stands before 63, 66 before 65).
// clang-format off
inline constexpr std::array<ParameterEntry, 78> ParameterCatalogue = [] {
    using namespace parameter_rows;
    return std::array<ParameterEntry, 78>{{
        // name                aliasName              id  type flags  minimum maximum  productMask
        {"VEXO_NODENAME",      nullptr,                0, T, 0,    0,     64,     0x7},
        {"VEXO_OWNER",         nullptr,                1, T, 0,    0,     64,     0x7},
        {"VEXO_PASSWORD",      nullptr,                2, T, 0,    0,     64,     0x7},
        {"AGENTPRI",           nullptr,                3, I, 0,   -1,     431,    0xF},
        {"AGENT_STACK_SZ",     nullptr,                4, I, 0,    8,     1000,   0xF},
        {"ASLHEAPSZ",          nullptr,                5, I, 0,    1,     524288, 0xF},
        {"AUTHENTICATION",     nullptr,                6, I, 0,    0,     2,      0x3},
        {"BACKBUFSZ",          nullptr,                7, I, 0,    16,    524288, 0x3},
        {"CPUSPEED",           nullptr,                8, F, 0,   -1,     1,      0x3},
        {"DFTDBPATH",          nullptr,                9, T, 0,    0,     2,      0x3},
        {"DFT_ACCOUNT_STR",    nullptr,               10, T, 0,    0,     25,     0xC},
        {"DFT_MON_BUFPOOL",    nullptr,               11, T, 0,    0,     3,      0x3},
        {"DFT_MON_LOCK",       nullptr,               12, T, 0,    0,     3,      0x3},
        {"DFT_MON_SORT",       nullptr,               13, T, 0,    0,     3,      0x3},
        {"DFT_MON_STMT",       nullptr,               14, T, 0,    0,     3,      0x3},
        {"DFT_MON_TABLE",      nullptr,               15, T, 0,    0,     3,      0x3},
        {"DFT_MON_UOW",        nullptr,               16, T, 0,    0,     3,      0x3},
        {"DIAGLEVEL",          nullptr,               17, I, 0,    0,     4,      0xFFFF},
        {"DIAGPATH",           nullptr,               18, T, 0,    0,     215,    0xFFFF},
        {"DIR_CACHE",          nullptr,               19, T, 0,    0,     3,      0xFFFF},
        {"DIR_OBJ_NAME",       nullptr,               20, T, 0,    0,     255,    0x5},
        {"DIR_PATH_NAME",      nullptr,               21, T, 0,    0,     255,    0x5},
        {"DOS_RQRIOBLK",       nullptr,               22, I, 0,    4096,  65535,  0x30F},
        {"DRDA_HEAP_SZ",       nullptr,               23, I, 0,    16,    60000,  0xFFFF},
        {"FILESERVER",         nullptr,               24, T, 0,    0,     48,     0x5},
        {"INDEXREC",           nullptr,               25, T, 0,    0,     7,      0x3},
        {"IPX_SOCKET",         nullptr,               26, T, 0,    4,     4,      0x5},
        {"KEEPDARI",           nullptr,               27, T, 0,    0,     3,      0x1},
        {"MAXAGENTS",          nullptr,               28, I, 0,    1,     64000,  0xF},
        {"MAXCAGENTS",         nullptr,               29, I, 0,   -1,     64000,  0xF},
        {"MAXDARI",            nullptr,               30, I, 0,   -1,     64000,  0x1},
        {"MAXTOTFILOP",        nullptr,               31, I, 0,    100,   32768,  0x7},
        {"MAX_IDLEAGENTS",     nullptr,               32, I, 0,    0,     64000,  0xF},
        {"MIN_PRIV_MEM",       nullptr,               33, I, 0,    32,    112000, 0xF},
        {"MON_HEAP_SZ",        nullptr,               34, I, 0,    0,     60000,  0x3},
        {"NNAME",              nullptr,               35, T, 1,    0,     8,      0xFFFF},
        {"NUMDB",              nullptr,               36, I, 0,    1,     60000,  0x3},
        {"OBJECTNAME",         nullptr,               37, T, 0,    0,     48,     0x5},
        {"PRIV_MEM_THRESH",    nullptr,               38, I, 0,    32,    112000, 0xF},
        {"QUERY_HEAP_SZ",      nullptr,               39, I, 0,    2,     524288, 0x7},
        {"RESTBUFSZ",          nullptr,               40, I, 0,    16,    524288, 0x3},
        {"RESYNC_INTERVAL",    nullptr,               41, I, 0,    60,    60000,  0x7},
        {"RQRIOBLK",           nullptr,               42, I, 0,    4096,  65535,  0xFF},
        {"SHEAPTHRES",         nullptr,               43, I, 0,    250,   524288, 0x3},
        {"SPM_LOG_FILE_SZ",    nullptr,               44, I, 0,    4,     1000,   0x7},
        {"SPM_MAX_RESYNC",     nullptr,               45, I, 0,    10,    256,    0x7},
        {"SPM_NAME",           nullptr,               46, T, 0,    0,     8,      0x7},
        {"SQLSTMTSZ",          nullptr,               47, I, 0,    0,     32767,  0x3},
        {"SVCENAME",           nullptr,               48, T, 0,    0,     14,     0x5},
        {"SYSADM_GROUP",       nullptr,               49, T, 1,    0,     8,      0xFFFF},
        {"SYSCTRL_GROUP",      nullptr,               50, T, 1,    0,     8,      0xFFFF},
        {"SYSMAINT_GROUP",     nullptr,               51, T, 1,    0,     8,      0xFFFF},
        {"TM_DATABASE",        nullptr,               52, T, 1,    0,     8,      0xFFFF},
        {"TPNAME",             nullptr,               53, T, 0,    0,     64,     0x5},
        {"TP_MON_NAME",        nullptr,               54, T, 0,    0,     19,     0xFFFF},
        {"UDF_MEM_SZ",         nullptr,               55, I, 0,    128,   60000,  0x3},
        {"KX7BQTIME",          "KX7BQTIMERF",         56, I, 0,    1,     DMAX,   0xFFFF},
        {"KX7BQTRY",           "KX7BQTRYRF",          57, I, 0,    0,     DMAX,   0xFFFF},
        {"KX7CHKPTR",          "KX7CHKPTRRF",         58, T, 0,    0,     3,      0xFFFF},
        {"KX7DBDFT",           "KX7DBDFTRF",          59, T, 0,    0,     8,      0xFFFF},
        {"KX7IQTIME",          "KX7IQTIMERF",         60, I, 0,    1,     DMAX,   0xFFFF},
        {"KX7LOADREC",         "KX7LOADRECRF",        61, T, 0,    0,     260,    0x3},
        {"KX7OPTIONS",         "KX7OPTIONSRF",        64, T, 0,    0,     1024,   0xFFFF},
        {"KX7RQTIME",          "KX7RQTIMERF",         63, I, 0,    1,     DMAX,   0xFFFF},
        {"KX7ACCOUNT",         "KX7ACCOUNTRF",        66, T, 0,    0,     25,     0xFFFF},
        {"KX7COMM",            "KX7COMMRF",           65, T, 0,    0,     1024,   0xF},
        {"KX7NBADAPTERS",      "KX7NBADAPTERSRF",     67, T, 0,    0,     1024,   0x5},
        {"KX7NBCHECKUPTIME",   "KX7NBCHECKUPTIMERF",  68, I, 0,    0,     720,    0x5},
        {"KX7NBINTRLISTENS",   "KX7NBINTRLISTENSRF",  69, T, 0,    0,     1024,   0x5},
        {"KX7NBRECVBUFFSIZE",  "KX7NBRECVBUFFSIZERF", 70, I, 0,    4096,  65536,  0x5},
        {"KX7NBRECVNCBS",      "KX7NBRECVNCBSRF",     71, I, 0,    1,     99,     0x5},
        {"KX7NBSENDNCBS",      "KX7NBSENDNCBSRF",     72, I, 0,    1,     99,     0x5},
        {"KX7NBSESSIONS",      "KX7NBSESSIONSRF",     73, T, 0,    0,     1024,   0x5},
        {"KX7NBXTRANCBS",      "KX7NBXTRANCBSRF",     74, T, 0,    0,     1024,   0x5},
        {"PWQSQLLIMIT",        "PWQSQLLIMITRF",       75, I, 0,    0,     DMAX,   0x7F},
        {"PWQSQLRTYPE",        "PWQSQLRTYPERF",       76, T, 0,    0,     2,      0x7F},
        {"PWQSQLUTYPE",        "PWQSQLUTYPERF",       77, T, 0,    0,     9,      0x7F},
        {nullptr,              nullptr,                0, I, 0,    0,     0,      0},
    }};
}();
// clang-format on

namespace catalogue_checks {
constexpr bool parameterCatalogueClosed() {
    const auto& last = ParameterCatalogue.back();
    for (std::size_t i = 0; i + 1 < ParameterCatalogue.size(); ++i) {
        if (ParameterCatalogue[i].name == nullptr) {
            return false;
        }
    }
    return last.name == nullptr && last.aliasName == nullptr && last.id == 0 && last.flags == 0 &&
           last.minimum == 0 && last.maximum == 0 && last.productMask == 0;
}
static_assert(parameterCatalogueClosed(), "77 named rows, then the all-zero closing row");
}  // namespace catalogue_checks

// True when the product's bit is in the low 16 bits of the row's product mask.
constexpr bool appliesToProduct(const ParameterEntry& row, std::uint32_t productBit) {
    return (productBit & (row.productMask & 0xFFFFu)) != 0;
}

// The text that follows "= " on the row's line of the response file, ending in one "\n".
// orWord is inserted as it stands. Independent of the process's locale.
std::string formatRangeDescription(const ParameterEntry& row, std::string_view orWord);
// The same text, appended to out.
void appendRangeDescription(std::string& out, const ParameterEntry& row, std::string_view orWord);

// Where a number of a description or of a checking rule comes from: the row's bounds, a
// constant of the rule, or the file's own MAXAGENTS setting.
enum class ArgumentSource : std::uint8_t { OrWord, Minimum, Maximum, Constant, MaxAgents };

struct Argument {
    ArgumentSource source;
    double constant = 0;
};

// What a value set for a row must be.
enum class RuleKind : std::uint8_t {
    None,         // never in a table: a description without a rule does not build
    WholeNumber,  // a whole number inside one of the ranges
    Number,       // a decimal number inside one of the ranges
    Length,       // a text of at most `maximum` characters
    Word,         // one of the words
    WordList,     // one or more of the words, separated by commas; at most `maximum` characters
    Hexadecimal,  // exactly `maximum` hexadecimal digits
    NumberList,   // whole numbers inside the first range, separated by commas; at most `maximum`
};

struct RuleRange {
    Argument low;
    Argument high;
};

struct ValueRule {
    RuleKind kind = RuleKind::None;
    std::array<RuleRange, 4> rangeSlots{};
    std::size_t rangeCount = 0;
    std::array<std::string_view, 5> wordSlots{};
    std::size_t wordCount = 0;

    constexpr std::span<const RuleRange> ranges() const { return {rangeSlots.data(), rangeCount}; }
    constexpr std::span<const std::string_view> words() const {
        return {wordSlots.data(), wordCount};
    }
};

// The rule kept beside the row's description: the special one for its identifier, else the
// default for its value type.
const ValueRule& valueRuleFor(const ParameterEntry& row);

// The number an argument stands for in the row; maxAgents stands in for MaxAgents.
double argumentValue(const Argument& argument, const ParameterEntry& row, double maxAgents);

}  // namespace kx7
