// One save of the largest response file through the Save command, for counting its system
// calls: the in-memory window system answers the file dialog with the name given, and the
// real file layer writes the file. With "replace", the file exists and the overwrite
// question is answered Yes.

#include <cstdio>
#include <string>
#include <string_view>

#include "bench/hub_choices.h"
#include "dialog/response_path.h"
#include "dialog/save_command.h"

int main(int argc, char** argv) {
    const bool replace = argc == 3 && std::string_view(argv[2]) == "replace";
    if (argc != 2 && !replace) {
        std::fprintf(stderr, "usage: %s RESPONSE-FILE [replace]\n", argv[0]);
        return 2;
    }
    kx7::test::FakeWindowSystem fake;
    kx7::bench::chooseHubWithEverything(fake);
    fake.fileDialogAnswers = {std::string(argv[1])};
    if (replace) {
        fake.messageBoxAnswers = {kx7::MBID_YES};
    }
    kx7::runSaveCommand(fake);
    // Any other message means that the save did not go as scripted.
    const std::size_t expectedBoxes = replace ? 1 : 0;
    if (fake.boxes.size() != expectedBoxes || !fake.messageBoxAnswers.empty()) {
        std::fprintf(stderr, "the save did not go as scripted (%zu message boxes)\n",
                     fake.boxes.size());
        return 1;
    }
    return 0;
}
