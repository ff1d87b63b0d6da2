// The directory check over any field text in any code set of lead-byte ranges, and the double-byte
// walks that it uses over texts allocated to their exact length.
//
// Input: one byte n, then (n % 5) lead-byte ranges as (first, last) byte pairs, first above
// last included; the rest is the text of the directory field.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "dialog/directory_check.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "resources/kx7resp.h"
#include "response/dbcs.h"
#include "tests/support/fake_window_system.h"

namespace {

// A walk result lies inside the text and points at a character that was looked for.
void checkFound(const char* found, const char* text, std::size_t length, const char* set) {
    if (found != nullptr) {
        KX7_FUZZ_CHECK(found >= text && found < text + length);
        KX7_FUZZ_CHECK(std::strchr(set, *found) != nullptr);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzInput input(bytes, size);
    kx7::LeadByteRanges ranges(input.take<std::uint8_t>() % 5);
    for (auto& range : ranges) {
        range.first = input.take<std::uint8_t>();
        range.last = input.take<std::uint8_t>();
    }
    const kx7::CodeSet codeSet(ranges);
    const std::string field = input.rest();

    // The walks over a NUL-terminated copy with no byte to spare, so that a read past the
    // terminator is a sanitizer report.
    const std::size_t length = std::strlen(field.c_str());
    auto text = std::make_unique<char[]>(length + 1);
    std::memcpy(text.get(), field.c_str(), length + 1);
    checkFound(kx7::dbcsStrchr(text.get(), '\\', codeSet), text.get(), length, "\\");
    constexpr char FORBIDDEN[] = "\"/:*|<>?";
    checkFound(kx7::dbcsStrpbrk(text.get(), FORBIDDEN, codeSet), text.get(), length, FORBIDDEN);

    kx7::test::FakeWindowSystem fake;
    fake.messageBoxHandler = [](const kx7::test::ShownBox&) { return kx7::MBID_OK; };
    fake.control(kx7::EF_FILE_DIRECTORY).text = field;
    const int result = kx7::checkFileDirectory(fake, codeSet);

    KX7_FUZZ_CHECK(result == kx7::DIRECTORY_ACCEPTED || result == kx7::DIRECTORY_REJECTED);
    KX7_FUZZ_CHECK(fake.boxes.size() == (result == kx7::DIRECTORY_REJECTED ? 1u : 0u));
    if (result == kx7::DIRECTORY_REJECTED) {
        KX7_FUZZ_CHECK(fake.focus() == kx7::EF_FILE_DIRECTORY);
    }
    KX7_FUZZ_CHECK(fake.control(kx7::EF_FILE_DIRECTORY).text == field);
    return 0;
}
