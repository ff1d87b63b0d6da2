// Message 513 with any file name: the box shows the message's head, the whole name and the
// message's tail, and nothing else. A second part composes any message text of the load's
// length with the name: the result never holds more than the two together.
//
// Input: one byte n, then a message text of (n % 100) bytes for the second part; the rest
// is the file name.

#include <cstddef>
#include <cstdint>
#include <string>

#include "dialog/message_presenter.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "resources/kx7resp.h"
#include "resources/text_resources.h"
#include "tests/support/fake_window_system.h"

namespace {

const std::string HEAD = "VPQ0002E: Error saving file ";
const std::string TAIL = ". Try a different name.";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static const bool messageAsExpected = kx7::loadText(kx7::messageTable(), kx7::MSG_SAVE_FAILED,
                                                        kx7::TEXT_BUFFER) == HEAD + "%1" + TAIL;
    KX7_FUZZ_CHECK(messageAsExpected);

    FuzzInput input(bytes, size);
    const std::string message = input.text(input.take<std::uint8_t>() % kx7::TEXT_BUFFER);
    const std::string fileName = input.rest();

    kx7::test::FakeWindowSystem fake;
    fake.messageBoxHandler = [](const kx7::test::ShownBox&) { return kx7::MBID_OK; };
    kx7::showMessage(fake, kx7::HWND_DESKTOP, kx7::MSG_SAVE_FAILED, kx7::ERROR_STYLE, false,
                     fileName);
    KX7_FUZZ_CHECK(fake.boxes.size() == 1);
    KX7_FUZZ_CHECK(fake.boxes[0].text == HEAD + fileName + TAIL);

    const std::string composed = kx7::composeSaveFailedText(message, fileName);
    KX7_FUZZ_CHECK(composed.size() <= message.size() + fileName.size());
    KX7_FUZZ_CHECK(composed.find(fileName) != std::string::npos);
    return 0;
}
