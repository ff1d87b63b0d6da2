#include "dialog/save_command.h"

#include "dialog/message_presenter.h"
#include "dialog/response_choices.h"
#include "files/save_file.h"
#include "resources/text_resources.h"

namespace kx7 {
namespace {

constexpr std::uint32_t FILE_DIALOG_FLAGS = FDS_CENTER | FDS_SAVEAS_DIALOG | FDS_ENABLEFILELB;
static_assert(FILE_DIALOG_FLAGS == 0xA01);

}  // namespace

bool writeResponseFile(DialogWindow& dialog, const std::string& path, const CodeSet& codeSet) {
    std::string bytes;
    if (const std::optional<ResponseChoices> choices = readResponseChoices(dialog)) {
        bytes =
            composeResponseFile(*choices, dialog.desktop().loadString(IDS_OR, OR_BUFFER), codeSet);
    }
    // A save never loses the old file: the new bytes reach the disk beside it first.
    files::FileResult result;
    dialog.runAside([&] { result = files::saveFile(path, bytes); });
    if (result.ok()) {
        return true;
    }
    showMessage(dialog.desktop(), HWND_DESKTOP, MSG_SAVE_FAILED, ERROR_STYLE, false, path);
    return false;
}

bool SaveCommand::chooseResponsePath(DialogWindow& dialog) {
    FileDialogRequest request{FILE_DIALOG_FLAGS,
                              dialog.desktop().loadString(IDS_TITLE, TEXT_BUFFER), responsePath_};
    std::optional<std::string> chosen = dialog.fileDialog(request);
    if (!chosen) {
        return false;
    }
    responsePath_ = std::move(*chosen);
    return true;
}

void SaveCommand::run(DialogWindow& dialog) {
    bool proceed = false;
    while (!proceed) {
        if (!chooseResponsePath(dialog)) {
            return;
        }
        std::optional<files::FileStatus> status;
        dialog.runAside([&] { status = files::queryFileStatus(responsePath_); });
        if (!status || status->directory) {
            // A directory is not asked about: the write below fails and names it.
            proceed = true;
        } else if (showMessage(dialog.desktop(), HWND_DESKTOP, MSG_CONFIRM_OVERWRITE,
                               QUESTION_STYLE, false) == MBID_YES) {
            // A read-only file becomes readable and writable by its owner, once the new
            // bytes are safe: the save gives the new file those bits.
            proceed = true;
        }
    }
    writeResponseFile(dialog, responsePath_, codeSet_);
    responsePath_.clear();
}

}  // namespace kx7
