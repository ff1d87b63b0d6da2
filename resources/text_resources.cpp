/*
 * Keeps the program's strings and messages in two tables ordered by number and copies a text out
 * into a caller's buffer, truncating it and ending it with NUL. Compile-time checks bind each
 * table to its first and last number, so a row added, removed or out of order stops the build.
 * Lookups are linear and yield an empty text for an unknown number.
 */
#include "resources/text_resources.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kx7 {
namespace {

// clang-format off
// The strings are stored in code page 437; all of them are plain ASCII.
//  id   text
constexpr std::array<TextResource, 29> STRINGS{{
    {400, "ORV KX7 Create Installation Response File"},
    {401, "or"},
    {402, "++HubProd++"},
    {403, "++LoneProd++"},
    {404, "++KitProd++"},
    {405, "++ConsoleProd++"},
    {406, "++GateLoneProd++"},
    {407, "++GateFleetProd++"},
    {408, "++ReachProd++"},
    {409, "++PortalProd++"},
    {410, "++HubComp++"},
    {411, "++LoneComp++"},
    {412, "++KitComp++"},
    {413, "++ConsoleComp++"},
    {414, "++GateLoneComp++"},
    {415, "++GateFleetComp++"},
    {416, "++ReachComp++"},
    {417, "++PortalComp++"},
    {418, "++ToolboxComp++"},
    {419, "++GaugeComp++"},
    {420, "++LensComp++"},
    {421, "++DeskComp++"},
    {422, "++RelayComp++"},
    {423, "++DemoComp++"},
    {424, "++GuideComp++"},
    {425, "++CodeSetAComp++"},
    {426, "++CodeSetBComp++"},
    {427, "++CodeSetCComp++"},
    {428, "++CodeSetDComp++"},
}};

//  id   text
constexpr std::array<TextResource, 4> MESSAGES{{
    {512, "VPQ0001E: Invalid File directory entry. Enter a fully qualified OS/2 path name."},
    {513, "VPQ0002E: Error saving file %1. Try a different name."},
    {514, "VPQ0003E: Do you want to exit without saving your changes?"},
    {515, "VPQ0004E: Do you want to overwrite the file?"},
}};
// clang-format on

constexpr bool idsRunFrom(std::span<const TextResource> table, ResourceId first) {
    // Each row's number must equal first plus its index; for STRINGS, row 2 must be 402. An empty
    // table passes.
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].id != first + i) {
            return false;
        }
    }
    return true;
}
// With 29 rows starting at 400, the last number must be 428.
static_assert(idsRunFrom(STRINGS, IDS_TITLE) && STRINGS.back().id == 428);
static_assert(idsRunFrom(MESSAGES, MSG_BAD_DIRECTORY) &&
              MESSAGES.back().id == MSG_CONFIRM_OVERWRITE);

// Linear search; nullptr when no row has the number.
const char* find(std::span<const TextResource> table, ResourceId id) {
    auto row = std::find_if(table.begin(), table.end(),
                            [id](const TextResource& r) { return r.id == id; });
    return row == table.end() ? nullptr : row->text;
}

}  // namespace

// Both tables are static, so the returned views stay valid for the whole run.
std::span<const TextResource> stringTable() {
    return STRINGS;
}
std::span<const TextResource> messageTable() {
    return MESSAGES;
}

std::size_t loadText(std::span<const TextResource> table, ResourceId id, std::span<char> buffer) {
    // An empty buffer has no room even for the terminating NUL, so nothing is written.
    if (buffer.empty()) {
        return 0;
    }
    const char* text = find(table, id);
    // At most size - 1 bytes are copied: "or" into a 2-byte buffer gives length 1 and "o\0". An
    // unknown number writes just "\0" and returns 0.
    std::size_t length = text ? std::min(std::strlen(text), buffer.size() - 1) : 0;
    std::memcpy(buffer.data(), text ? text : "", length);
    buffer[length] = '\0';
    return length;
}

std::string loadText(std::span<const TextResource> table, ResourceId id, std::size_t bufferSize) {
    // The string serves as the buffer of bufferSize bytes and is then cut to the copied length;
    // IDS_OR with bufferSize 10 yields "or", and a bufferSize of 0 yields an empty string.
    std::string text(bufferSize, '\0');
    text.resize(loadText(table, id, text));
    return text;
}

}  // namespace kx7
