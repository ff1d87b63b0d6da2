/*
 * Splits the editor's byte stream into messages: a header of CR LF lines ended by an empty line,
 * then a body of Content-Length bytes. framed writes outgoing bodies in the same form. feed
 * appends bytes to a buffer whose first used_ bytes are already consumed, and next is called until
 * it returns nothing. body_ holds the size of a body whose header has been read, and skip_ counts
 * bytes of an oversized body still to drop. resynchronising_ marks that an overlong header was
 * reported and its rest is being passed over.
 */
#include "tool/lsp_message.h"

#include <algorithm>
#include <charconv>

#include "text/ascii_text.h"

namespace kx7 {
namespace {

constexpr std::string_view HEADER_END = "\r\n\r\n";
constexpr std::string_view CONTENT_LENGTH = "Content-Length";

// The length that the header's fields give, or what is wrong with them.
std::optional<std::size_t> contentLength(std::string_view header, std::string& problem) {
    std::optional<std::size_t> length;
    while (!header.empty()) {
        const std::size_t end = std::min(header.find("\r\n"), header.size());
        const std::string_view field = header.substr(0, end);
        // The last field may have no CR LF, so the cut is clamped to what is left.
        header.remove_prefix(std::min(end + 2, header.size()));
        if (field.empty()) {
            continue;
        }
        const std::size_t colon = field.find(':');
        if (colon == std::string_view::npos) {
            problem = "a header line without \":\"";
            return std::nullopt;
        }
        if (!equalIgnoringCase(trimmed(field.substr(0, colon)), CONTENT_LENGTH)) {
            continue;  // Content-Type, or a field of a later version
        }
        const std::string_view digits = trimmed(field.substr(colon + 1));
        std::size_t value = 0;
        const auto [rest, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // "12a" fails because rest stops short of the end, and a value too large for size_t gives
        // an error.
        if (digits.empty() || error != std::errc{} || rest != digits.data() + digits.size()) {
            problem = "a Content-Length that is no number";
            return std::nullopt;
        }
        // A repeated Content-Length with the same value is accepted.
        if (length && *length != value) {
            problem = "two different Content-Length fields";
            return std::nullopt;
        }
        length = value;
    }
    if (!length) {
        problem = "a header without Content-Length";
    }
    return length;
}

}  // namespace

void MessageReader::feed(std::string_view bytes) {
    // What a message too large still holds is passed over here, before it is stored.
    const std::size_t skipped = std::min(skip_, bytes.size());
    skip_ -= skipped;
    bytes.remove_prefix(skipped);
    // Compacting only once the consumed part is half the buffer keeps erases rare; 50 used of 100
    // held triggers one.
    if (used_ > 0 && used_ * 2 >= buffer_.size()) {
        buffer_.erase(0, used_);
        used_ = 0;
    }
    buffer_.append(bytes);
}

std::optional<Frame> MessageReader::next() {
    if (skip_ > 0) {
        return std::nullopt;
    }
    const std::string_view rest = std::string_view(buffer_).substr(used_);
    if (body_) {
        if (rest.size() < *body_) {
            return std::nullopt;
        }
        Frame frame{Frame::Kind::Message, std::string(rest.substr(0, *body_)), {}};
        used_ += *body_;
        body_.reset();
        return frame;
    }
    const std::size_t end = rest.find(HEADER_END);
    if (end == std::string_view::npos) {
        if (rest.size() <= HEADER_LIMIT) {
            return std::nullopt;
        }
        // No header is this long: keep only what may start the end of one, and say so once.
        used_ += rest.size() - (HEADER_END.size() - 1);
        if (resynchronising_) {
            return std::nullopt;
        }
        resynchronising_ = true;
        return Frame{Frame::Kind::Malformed,
                     {},
                     "a header longer than " + std::to_string(HEADER_LIMIT) + " bytes"};
    }
    const std::string_view header = rest.substr(0, end);
    used_ += end + HEADER_END.size();
    // While resynchronising, a long header end is not reported again.
    if (end > HEADER_LIMIT && !resynchronising_) {
        return Frame{Frame::Kind::Malformed,
                     {},
                     "a header longer than " + std::to_string(HEADER_LIMIT) + " bytes"};
    }
    std::string problem;
    const std::optional<std::size_t> length = contentLength(header, problem);
    // The header ending here is the tail of one already reported, so its fields are ignored.
    if (resynchronising_) {
        // The end of the header whose start was passed over, told already: what follows is a
        // new header.
        resynchronising_ = false;
        return next();
    }
    if (!length) {
        return Frame{Frame::Kind::Malformed, {}, std::move(problem)};
    }
    if (*length > limit_) {
        // With 5 MiB announced and 1 MiB held, the held part is consumed and skip_ makes feed drop
        // the other 4 MiB.
        const std::size_t held = std::min(*length, buffer_.size() - used_);
        used_ += held;
        skip_ = *length - held;
        return Frame{Frame::Kind::TooLarge,
                     {},
                     "a message of " + std::to_string(*length) + " bytes, more than " +
                         std::to_string(limit_)};
    }
    body_ = *length;
    // If the body is already buffered, this call returns it at once.
    return next();
}

std::string framed(std::string_view body) {
    std::string out = std::string(CONTENT_LENGTH) + ": " + std::to_string(body.size()) + "\r\n\r\n";
    out.append(body);
    return out;
}

}  // namespace kx7
