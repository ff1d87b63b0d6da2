#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

// A fuzz input read front to back as fixed fields in the machine's byte order, then text.
// Bytes past the end read as zero, so every input, however short, is a whole case and seed
// files stay easy to write by hand.
class FuzzInput {
  public:
    FuzzInput(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    template <typename T>
    T take() {
        static_assert(std::is_trivially_copyable_v<T>);
        unsigned char raw[sizeof(T)] = {};
        copyOut(raw, sizeof raw);
        T value;
        std::memcpy(&value, raw, sizeof value);
        return value;
    }

    // The next `length` bytes, or fewer at the end.
    std::string text(std::size_t length) {
        std::string out(std::min(length, remaining()), '\0');
        copyOut(out.data(), out.size());
        return out;
    }

    std::string rest() { return text(remaining()); }

    std::size_t remaining() const { return size_ - offset_; }

  private:
    void copyOut(void* to, std::size_t length) {
        const std::size_t n = std::min(length, remaining());
        if (n > 0) {
            std::memcpy(to, bytes_ + offset_, n);
        }
        offset_ += n;
    }

    const std::uint8_t* bytes_;
    std::size_t size_;
    std::size_t offset_ = 0;
};
