/*
 * Quotes text for messages with each control byte escaped, and writes one message line with the
 * program's name to standard error, retrying until the whole line is out.
 */
#include "tool/diagnostics.h"

#include <unistd.h>

#include <cerrno>

namespace kx7::tool {

std::string inQuotes(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out = "'";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Only bytes 0x00 to 0x1F and 0x7F are escaped: a tab, 0x09, gives high nibble 0 and low
        // nibble 9, so \x09. Bytes 0x80 and up pass through.
        if (byte < 0x20 || byte == 0x7F) {
            out.append("\\x").push_back(HEX[byte >> 4]);
            out.push_back(HEX[byte & 0xF]);
        } else {
            out.push_back(c);
        }
    }
    return out + "'";
}

void reportError(std::string_view message) {
    std::string line;
    line.append(PROGRAM_NAME).append(": ").append(message).append("\n");
    // write may take only part of the line, so the loop goes on from where it stopped. EINTR
    // retries. Any other failure, or a write of zero bytes, gives up quietly, since standard error
    // itself is what failed.
    for (std::size_t at = 0; at < line.size();) {
        const ssize_t written = write(STDERR_FILENO, line.data() + at, line.size() - at);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;  // nowhere left to say it
        }
        at += static_cast<std::size_t>(written);
    }
}

}  // namespace kx7::tool
