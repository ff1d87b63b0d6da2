// One save of the largest response file through the Save command, for counting its system
// calls: the in-memory window system holds the choices and answers the file dialog with the
// name given, and the real file layer writes the file. With "replace", the file exists and
// the overwrite question is answered Yes.

#include <cstdio>
#include <string>
#include <string_view>

#include "bench/hub_choices.h"
#include "dialog/save_command.h"
#include "tests/support/fake_window_system.h"

namespace {

// The controls as the dialog leaves them for the choices.
void fillControls(kx7::test::FakeWindowSystem& fake, const kx7::ResponseChoices& choices) {
    fake.control(kx7::CB_PRODUCT).items = {{choices.productText, choices.productRow, true}};
    for (const std::string& component : choices.components) {
        fake.control(kx7::LB_COMPONENTS).items.push_back({component, 0, true});
    }
    fake.control(kx7::EF_FILE_DIRECTORY).text = choices.directory;
    fake.control(kx7::CK_UPDATE_CONFIG).checked = choices.updateConfig;
    fake.control(kx7::CK_SAVE_BACKUP).checked = choices.saveBackup;
}

}  // namespace

int main(int argc, char** argv) {
    const bool replace = argc == 3 && std::string_view(argv[2]) == "replace";
    if (argc != 2 && !replace) {
        std::fprintf(stderr, "usage: %s RESPONSE-FILE [replace]\n", argv[0]);
        return 2;
    }
    kx7::test::FakeWindowSystem fake;
    fillControls(fake, kx7::bench::hubWithEverything());
    fake.fileDialogAnswers = {std::string(argv[1])};
    if (replace) {
        fake.messageBoxAnswers = {kx7::MBID_YES};
    }
    kx7::SaveCommand save{kx7::CodeSet()};
    save.run(fake);
    // Any other message means that the save did not go as scripted.
    const std::size_t expectedBoxes = replace ? 1 : 0;
    if (fake.boxes.size() != expectedBoxes || !fake.messageBoxAnswers.empty()) {
        std::fprintf(stderr, "the save did not go as scripted (%zu message boxes)\n",
                     fake.boxes.size());
        return 1;
    }
    return 0;
}
