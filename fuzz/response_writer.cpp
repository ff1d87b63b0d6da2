// The response file over any choices and any control texts: the controls are read into the
// choices as the dialog reads them, and the choices composed into bytes.
//
// Input: the product's row as its item handle (one byte; 7 and above lie outside the
// table), a byte of flags (1: a product is selected, 2: CK_UPDATE_CONFIG, 4: CK_SAVE_BACKUP),
// the number of component items (one byte, % 9) and the mask of the selected ones (one
// byte); the rest holds the product's text, the directory field's text and the component
// texts in turn, each ended by a NUL. The directory is typed into its field as a user would;
// the item texts are the program's own, which hold no CR or LF, so those are dropped.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "dialog/response_choices.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "resources/kx7resp.h"
#include "response/response_file.h"
#include "tests/support/fake_window_system.h"

namespace {

std::string nextText(std::string& rest) {
    const std::size_t end = rest.find('\0');
    std::string text = rest.substr(0, end);
    rest.erase(0, end == std::string::npos ? rest.size() : end + 1);
    return text;
}

std::string itemText(std::string& rest) {
    std::string text = nextText(rest);
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzInput input(bytes, size);
    const auto productRow = input.take<std::uint8_t>();
    const auto flags = input.take<std::uint8_t>();
    const int componentCount = input.take<std::uint8_t>() % 9;
    const auto componentMask = input.take<std::uint8_t>();
    std::string rest = input.rest();

    kx7::test::FakeWindowSystem fake;
    fake.messageBoxHandler = [](const kx7::test::ShownBox&) { return kx7::MBID_OK; };
    const int index = fake.insertItem(kx7::CB_PRODUCT, kx7::LIT_END, itemText(rest));
    fake.setItemHandle(kx7::CB_PRODUCT, index, productRow);
    fake.control(kx7::CB_PRODUCT).items[index].selected = (flags & 1) != 0;
    fake.control(kx7::EF_FILE_DIRECTORY).textLimit = 260;
    fake.userType(kx7::EF_FILE_DIRECTORY, nextText(rest));
    for (int i = 0; i < componentCount; ++i) {
        const int item = fake.insertItem(kx7::LB_COMPONENTS, kx7::LIT_END, itemText(rest));
        fake.control(kx7::LB_COMPONENTS).items[item].selected = (componentMask >> i) & 1;
    }
    fake.control(kx7::CK_UPDATE_CONFIG).checked = (flags & 2) != 0;
    fake.control(kx7::CK_SAVE_BACKUP).checked = (flags & 4) != 0;

    const std::optional<kx7::ResponseChoices> choices = kx7::readResponseChoices(fake);
    KX7_FUZZ_CHECK(fake.boxes.empty());
    if ((flags & 1) == 0) {
        KX7_FUZZ_CHECK(!choices);
        return 0;
    }
    KX7_FUZZ_CHECK(choices.has_value());
    const std::string file = kx7::composeResponseFile(*choices, "or", kx7::CodeSet());
    KX7_FUZZ_CHECK(file.starts_with("* "));
    KX7_FUZZ_CHECK(file.ends_with("\r\n"));
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (file[i] == '\r') {
            KX7_FUZZ_CHECK(i + 1 < file.size() && file[i + 1] == '\n');
        } else if (file[i] == '\n') {
            KX7_FUZZ_CHECK(i > 0 && file[i - 1] == '\r');
        }
    }
    return 0;
}
