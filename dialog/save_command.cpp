#include "dialog/save_command.h"

#include "dialog/file_system.h"
#include "dialog/message_presenter.h"
#include "dialog/response_path.h"
#include "resources/text_resources.h"
#include "response/response_writer.h"

namespace kx7 {
namespace {

constexpr std::uint32_t FILE_DIALOG_FLAGS = FDS_CENTER | FDS_SAVEAS_DIALOG | FDS_ENABLEFILELB;
static_assert(FILE_DIALOG_FLAGS == 0xA01);

void reportSaveFailed(DialogWindow& dialog) {
    showMessage(dialog.desktop(), HWND_DESKTOP, MSG_SAVE_FAILED, ERROR_STYLE, false);
}

}  // namespace

bool chooseResponsePath(DialogWindow& dialog) {
    FileDialogRequest request{FILE_DIALOG_FLAGS,
                              dialog.desktop().loadString(IDS_TITLE, TEXT_BUFFER), ResponsePath};
    std::optional<std::string> chosen = dialog.fileDialog(request);
    if (!chosen) {
        return false;
    }
    ResponsePath = std::move(*chosen);
    return true;
}

void runSaveCommand(DialogWindow& dialog) {
    bool proceed = false;
    while (!proceed) {
        if (!chooseResponsePath(dialog)) {
            return;
        }
        const std::optional<FileStatus> status = queryFileStatus(ResponsePath);
        if (!status || status->directory) {
            // A directory is not asked about: the open below fails and names it.
            proceed = true;
        } else if (showMessage(dialog.desktop(), HWND_DESKTOP, MSG_CONFIRM_OVERWRITE,
                               QUESTION_STYLE, false) == MBID_YES) {
            proceed = true;
            if (!status->writable) {
                // When this fails, the open fails too and reports the file.
                makeWritable(ResponsePath);
            }
        }
    }

    std::unique_ptr<TextStream> stream = openForWriting(ResponsePath);
    if (!stream) {
        reportSaveFailed(dialog);
        ResponsePath.clear();
        return;
    }
    // The writer reports its own failures, and then the close is not reported again.
    const bool writerReported = !writeResponseFile(dialog, *stream);
    if (!stream->close() && !writerReported) {
        reportSaveFailed(dialog);
    }
    ResponsePath.clear();
}

}  // namespace kx7
