#include "dialog/save_command.h"

#include "dialog/file_system.h"
#include "dialog/message_presenter.h"
#include "dialog/response_choices.h"
#include "resources/text_resources.h"

namespace kx7 {
namespace {

constexpr std::uint32_t FILE_DIALOG_FLAGS = FDS_CENTER | FDS_SAVEAS_DIALOG | FDS_ENABLEFILELB;
static_assert(FILE_DIALOG_FLAGS == 0xA01);

}  // namespace

bool writeResponseFile(DialogWindow& dialog, const std::string& path) {
    std::string bytes;
    if (const std::optional<ResponseChoices> choices = readResponseChoices(dialog)) {
        bytes = composeResponseFile(*choices, dialog.desktop().loadString(IDS_OR, OR_BUFFER));
    }
    bool saved = false;
    dialog.runAside([&] { saved = replaceFileContent(path, bytes); });
    if (saved) {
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
        std::optional<FileStatus> status;
        dialog.runAside([&] { status = queryFileStatus(responsePath_); });
        if (!status || status->directory) {
            // A directory is not asked about: the write below fails and names it.
            proceed = true;
        } else if (showMessage(dialog.desktop(), HWND_DESKTOP, MSG_CONFIRM_OVERWRITE,
                               QUESTION_STYLE, false) == MBID_YES) {
            proceed = true;
            if (!status->writable) {
                // When this fails, the write fails too and reports the file.
                dialog.runAside([&] { makeWritable(responsePath_); });
            }
        }
    }
    writeResponseFile(dialog, responsePath_);
    responsePath_.clear();
}

}  // namespace kx7
