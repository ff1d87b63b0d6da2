#include "response/text_stream.h"

namespace kx7 {

bool TextStream::write(std::string_view text) {
    // Nothing reaches the stream after a failure, so a file never gets a gap in it.
    if (failed_ || closed_) {
        failed_ = true;
        return false;
    }
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 16 + 2);
    for (char c : text) {
        if (c == '\n') {
            bytes += '\r';
        }
        bytes += c;
    }
    if (!writeBytes(bytes)) {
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
