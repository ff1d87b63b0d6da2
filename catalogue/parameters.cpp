#include "catalogue/parameters.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace kx7 {
namespace {

// Where a conversion of a description's format takes its value from.
enum class Source { OrWord, Minimum, Maximum, Constant };

struct Argument {
    Source source;
    double constant = 0;
};

constexpr Argument OR{Source::OrWord};
constexpr Argument MIN{Source::Minimum};
constexpr Argument MAX{Source::Maximum};
constexpr Argument K(double value) {
    return {Source::Constant, value};
}

struct Description {
    const char* format;
    std::array<Argument, 4> arguments;
};

struct SpecialDescription {
    std::int16_t id;
    Description description;
};

// clang-format off
//  id  format                                          arguments
constexpr std::array<SpecialDescription, 28> SPECIAL{{
    {3,  {"-1 %s 200 - 231 %s 300 - 331 %s 400 - 431\n", {OR, OR, OR}}},
    {8,  {"-1 %s %g - %g\n",                             {OR, K(1e-10), MAX}}},
    {11, {"ON %s OFF\n",                                 {OR}}},
    {12, {"ON %s OFF\n",                                 {OR}}},
    {13, {"ON %s OFF\n",                                 {OR}}},
    {14, {"ON %s OFF\n",                                 {OR}}},
    {15, {"ON %s OFF\n",                                 {OR}}},
    {16, {"ON %s OFF\n",                                 {OR}}},
    {58, {"ON %s OFF\n",                                 {OR}}},
    {19, {"YES %s NO\n",                                 {OR}}},
    {27, {"YES %s NO\n",                                 {OR}}},
    {25, {"APPC, IPXSPX, NETBIOS, NPIPE, TCPIP\n",       {}}},
    {65, {"APPC, IPXSPX, NETBIOS, NPIPE, TCPIP\n",       {}}},
    {26, {"0000 - FFFF\n",                               {}}},
    {29, {"-1, %li - MAXAGENTS\n",                       {K(1)}}},
    {30, {"%li - MAXAGENTS\n",                           {MIN}}},
    {32, {"%li - MAXAGENTS\n",                           {MIN}}},
    {56, {">= %li\n",                                    {MIN}}},
    {57, {">= %li\n",                                    {MIN}}},
    {60, {">= %li\n",                                    {MIN}}},
    {63, {">= %li\n",                                    {MIN}}},
    {75, {">= %li\n",                                    {MIN}}},
    {67, {"%i, %i, ..., %i\n",                           {K(0), K(1), K(15)}}},
    {69, {"%i - %i, %i - %i, ...\n",                     {K(1), K(10), K(1), K(10)}}},
    {73, {"%i - %i, %i - %i, ...\n",                     {K(5), K(254), K(5), K(254)}}},
    {74, {"%i - %i, %i - %i, ...\n",                     {K(5), K(254), K(5), K(254)}}},
    {76, {"CS, RR, %s UR\n",                             {OR}}},
    {77, {"EXCLUSIVE %s SHARE\n",                        {OR}}},
}};
// clang-format on

constexpr Description INTEGER_DEFAULT{"%li - %li\n", {MIN, MAX}};
constexpr Description FLOAT_DEFAULT{"%g - %g\n", {MIN, MAX}};
constexpr Description TEXT_DEFAULT{"char(%lu)\n", {MAX}};

// The special descriptions by identifier, so that finding one is a single look-up.
constexpr std::int16_t SPECIAL_ID_LIMIT = 78;
constexpr auto SPECIAL_BY_ID = [] {
    std::array<const Description*, SPECIAL_ID_LIMIT> byId{};
    for (const auto& special : SPECIAL) {
        if (byId[special.id] == nullptr) {
            byId[special.id] = &special.description;
        }
    }
    return byId;
}();
static_assert([] {
    for (const auto& special : SPECIAL) {
        if (special.id < 0 || special.id >= SPECIAL_ID_LIMIT) {
            return false;
        }
    }
    return true;
}());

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
    if (!(value > -2147483649.0 && value < 2147483648.0)) {
        return INT32_MIN;
    }
    return static_cast<std::int32_t>(value);
}

template <typename T>
void appendNumber(std::string& out, T value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// printf's %g: six significant digits, the C locale's ".", no trailing zeros.
void appendG(std::string& out, double value) {
    char buffer[64];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    out.append(buffer, result.ptr);
}

}  // namespace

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
        bool isLong = p[1] == 'l';
        char conversion = isLong ? p[2] : p[1];
        p += isLong ? 3 : 2;
        const Argument& argument = description.arguments[next++];
        double number = argument.source == Source::Minimum   ? row.minimum
                        : argument.source == Source::Maximum ? row.maximum
                                                             : argument.constant;
        switch (conversion) {
            case 's':
                out.append(orWord);
                break;
            case 'g':
                appendG(out, number);
                break;
            case 'u':
                appendNumber(out, static_cast<std::uint32_t>(toInt32(number)));
                break;
            default:  // 'i'
                appendNumber(out, toInt32(number));
                break;
        }
    }
}

std::string formatRangeDescription(const ParameterEntry& row, std::string_view orWord) {
    std::string out;
    appendRangeDescription(out, row, orWord);
    return out;
}

}  // namespace kx7
