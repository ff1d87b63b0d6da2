#pragma once

// The framing of the language server's messages: a header of "Name: value" lines, each ended
// by CR LF, with Content-Length, then an empty line and that many bytes of JSON. The reader is
// fed bytes as they come and gives whole messages; a message longer than its bound is passed
// over as it comes, never held in memory.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kx7 {

struct Frame {
    enum class Kind {
        Message,    // body holds the message's bytes
        Malformed,  // a header without a readable Content-Length: the bytes up to its end
                    // are passed over; problem says what was wrong
        TooLarge,   // a message longer than the bound; its bytes are passed over as they come
    };
    Kind kind;
    std::string body;
    std::string problem;
};

class MessageReader {
  public:
    // limit: the longest body that is read.
    explicit MessageReader(std::size_t limit) : limit_(limit) {}

    // Takes the next bytes of the stream.
    void feed(std::string_view bytes);
    // The next whole frame, if the bytes fed so far hold one.
    std::optional<Frame> next();
    // Bytes of a frame begun but not ended, at the end of the stream.
    bool partial() const { return buffer_.size() > used_ || skip_ > 0 || body_.has_value(); }

    // A header is never longer: a few fields of some dozen bytes each.
    static constexpr std::size_t HEADER_LIMIT = 4096;

  private:
    std::size_t limit_;
    std::string buffer_;
    std::size_t used_ = 0;             // bytes at the front of buffer_ already taken
    std::size_t skip_ = 0;             // bytes of a message too large still to pass over
    std::optional<std::size_t> body_;  // the length of the body whose header has been read
    bool resynchronising_ = false;     // after a header too long, until the end of one is seen
};

// body with its header.
std::string framed(std::string_view body);

}  // namespace kx7
