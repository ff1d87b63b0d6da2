#pragma once

// Bytes looked at eight at a time, in a 64-bit word loaded from memory as it lies: the marks
// are exact, a high bit in the byte of each match and in no other, so that the first match
// is the first byte marked.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kx7 {

inline constexpr std::uint64_t EACH_BYTE = 0x0101010101010101;
inline constexpr std::uint64_t HIGH_BITS = 0x8080808080808080;
inline constexpr std::uint64_t LOW_BITS = ~HIGH_BITS;

inline std::uint64_t loadWord(const char* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The bytes that are 0.
constexpr std::uint64_t zeroBytes(std::uint64_t word) {
    return ~(((word & LOW_BITS) + LOW_BITS) | word | LOW_BITS);
}

// The bytes equal to c.
constexpr std::uint64_t bytesEqual(std::uint64_t word, unsigned char c) {
    return zeroBytes(word ^ (EACH_BYTE * c));
}

// The bytes below bound, which is at most 0x80.
constexpr std::uint64_t bytesBelow(std::uint64_t word, unsigned char bound) {
    return ~(((word | HIGH_BITS) - EACH_BYTE * bound) | word) & HIGH_BITS;
}

// The place in the word's bytes, as they lay in memory, of the first byte marked; marks is
// not 0.
inline std::size_t firstMarked(std::uint64_t marks) {
    const int bit = std::endian::native == std::endian::little ? std::countr_zero(marks)
                                                               : std::countl_zero(marks);
    return static_cast<std::size_t>(bit / 8);
}

static_assert(zeroBytes(0x0100FF7F80000001) == 0x0080000000808000);
static_assert(bytesEqual(0x225C22215C000A0D, '\\') == 0x0080000080000000);
static_assert(bytesBelow(0x0D0E0A7F80200009, 0x0E) == 0x8000800000008080);

}  // namespace kx7
