#pragma once

#include "response/text_stream.h"

namespace kx7::test {

// A stream in memory that fails where a test wants it to: at the failAtWrite-th write
// (counted from 1; 0 never) or at the close. What was written before the failure is kept.
class FailingStream : public StringStream {
  public:
    int failAtWrite = 0;
    bool failAtClose = false;

    // How often the bytes of a write reached the stream, the failed write included.
    int writeCalls() const { return writeCalls_; }
    int finishCalls() const { return finishCalls_; }

  protected:
    bool writeBytes(std::string_view bytes) override {
        return ++writeCalls_ != failAtWrite && StringStream::writeBytes(bytes);
    }
    bool finish() override {
        ++finishCalls_;
        return !failAtClose;
    }

  private:
    int writeCalls_ = 0;
    int finishCalls_ = 0;
};

}  // namespace kx7::test
