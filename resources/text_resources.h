#pragma once

// The program's string and message tables, and the load that copies one text into a
// caller's buffer.

#include <cstddef>
#include <span>
#include <string>

#include "resources/kx7resp.h"

namespace kx7 {

struct TextResource {
    ResourceId id;
    const char* text;
};

// Sizes of the buffers that texts are loaded into.
inline constexpr std::size_t TEXT_BUFFER = 100;
inline constexpr std::size_t OR_BUFFER = 16;
inline constexpr std::size_t PATH_BUFFER = 260;

std::span<const TextResource> stringTable();
std::span<const TextResource> messageTable();

// Copies the text with the given id into buffer, cut to the buffer's length less one and
// NUL-terminated; returns its length, 0 when the table has no such text (the buffer then
// holds the empty text, if it has room for it).
std::size_t loadText(std::span<const TextResource> table, ResourceId id, std::span<char> buffer);

// The same load into a string of at most bufferSize - 1 bytes.
std::string loadText(std::span<const TextResource> table, ResourceId id, std::size_t bufferSize);

}  // namespace kx7
