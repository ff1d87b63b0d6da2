#pragma once

#include <string>
#include <string_view>

namespace kx7 {

// A text stream that writes every "\n" as CR LF and adds nothing else, on every platform.
// Once a write has failed, every later write and the close fail too.
class TextStream {
public:
    virtual ~TextStream() = default;

    // Writes text; false when the write failed.
    bool write(std::string_view text);
    // Writes whatever is still held back and closes; false when anything failed.
    bool close();

    bool failed() const { return failed_; }

protected:
    virtual bool writeBytes(std::string_view bytes) = 0;
    virtual bool finish() = 0;

private:
    bool failed_ = false;
    bool closed_ = false;
    std::string converted_;  // kept between writes, so that a write allocates nothing
};

// Keeps the bytes in memory.
class StringStream : public TextStream {
public:
    const std::string& bytes() const { return bytes_; }

protected:
    bool writeBytes(std::string_view bytes) override;
    bool finish() override { return true; }

private:
    std::string bytes_;
};

}  // namespace kx7
