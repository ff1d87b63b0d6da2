// formatRangeDescription over any row and any word the string load can yield.
//
// Input, in the machine's byte order (the seeds are little-endian); missing bytes read as zero:
//   offset  0  int16   id
//           2  int16   valueType (any value, not only the three named ones)
//           4  uint32  flags
//           8  double  minimum (raw bits: NaN, infinities and denormals included)
//          16  double  maximum
//          24  uint32  productMask
//          28  bytes   orWord, the first 15; NUL and LF are dropped, as the 16-byte load
//                      of a one-line string never yields them

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "catalogue/parameters.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"

namespace {

// A bound as printf's %li sees it after the truncation into 32 bits, where that truncation is
// plain (the value's whole part fits).
std::optional<long> plainInt32(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) {
        return std::nullopt;
    }
    return static_cast<long>(std::trunc(value));
}

// The default descriptions as the C library's printf writes them in the "C" locale, in which
// this process runs; nullopt where the row's bounds leave the plain case.
std::optional<std::string> printfDefault(const kx7::ParameterEntry& row) {
    char buffer[128];
    const auto minimum = plainInt32(row.minimum);
    const auto maximum = plainInt32(row.maximum);
    switch (row.valueType) {
        case kx7::ValueType::Float:
            std::snprintf(buffer, sizeof buffer, "%g - %g\n", row.minimum, row.maximum);
            return buffer;
        case kx7::ValueType::Text:
            if (!maximum) {
                return std::nullopt;
            }
            std::snprintf(buffer, sizeof buffer, "char(%lu)\n",
                          static_cast<unsigned long>(static_cast<std::uint32_t>(*maximum)));
            return buffer;
        default:
            if (!minimum || !maximum) {
                return std::nullopt;
            }
            std::snprintf(buffer, sizeof buffer, "%li - %li\n", *minimum, *maximum);
            return buffer;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzInput input(bytes, size);
    const std::string name = "FUZZ_PARAMETER";
    kx7::ParameterEntry row{name.c_str(), nullptr, 0, kx7::ValueType::Integer, 0, 0, 0, 0};
    row.id = input.take<std::int16_t>();
    row.valueType = static_cast<kx7::ValueType>(input.take<std::int16_t>());
    row.flags = input.take<std::uint32_t>();
    row.minimum = input.take<double>();
    row.maximum = input.take<double>();
    row.productMask = input.take<std::uint32_t>();
    std::string orWord = input.text(15);
    std::erase_if(orWord, [](char c) { return c == '\0' || c == '\n'; });

    const std::string description = kx7::formatRangeDescription(row, orWord);

    KX7_FUZZ_CHECK(!description.empty() && description.back() == '\n');
    KX7_FUZZ_CHECK(description.find('\n') == description.size() - 1);
    KX7_FUZZ_CHECK(description.find('\0') == std::string::npos);
    // At most three words and four numbers of at most 14 characters beside the format's text.
    KX7_FUZZ_CHECK(description.size() <= 64 + 3 * orWord.size());
    KX7_FUZZ_CHECK(kx7::formatRangeDescription(row, orWord) == description);
    // Identifiers outside 0 to 77 have no special description.
    if (row.id < 0 || row.id > 77) {
        const auto expected = printfDefault(row);
        KX7_FUZZ_CHECK(!expected || description == *expected);
    }
    return 0;
}
