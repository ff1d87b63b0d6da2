#include "response/text_stream.h"

#include <cstring>

namespace kx7 {

bool TextStream::write(std::string_view text) {
    // Nothing reaches the stream after a failure, so a file never gets a gap in it.
    if (failed_ || closed_) {
        failed_ = true;
        return false;
    }
    converted_.clear();
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at != end) {
        const auto* lineEnd =
            static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
        if (lineEnd == nullptr) {
            break;
        }
        converted_.append(at, static_cast<std::size_t>(lineEnd - at)).append("\r\n", 2);
        at = lineEnd + 1;
    }
    converted_.append(at, static_cast<std::size_t>(end - at));
    if (!writeBytes(converted_)) {
        failed_ = true;
    }
    return !failed_;
}

bool TextStream::close() {
    // finish() also releases what the stream holds, so it runs even after a failed write.
    if (!closed_) {
        closed_ = true;
        if (!finish()) {
            failed_ = true;
        }
    }
    return !failed_;
}

bool StringStream::writeBytes(std::string_view bytes) {
    bytes_.append(bytes);
    return true;
}

}  // namespace kx7
