#include "dialog/directory_check.h"

#include <string>

#include "dialog/message_presenter.h"
#include "resources/text_resources.h"
#include "response/directory_rule.h"

namespace kx7 {

int checkFileDirectory(DialogWindow& dialog, const CodeSet& codeSet) {
    // At most 259 bytes of the field take part, as a buffer of PATH_BUFFER would hold them.
    const std::string copy = dialog.queryText(EF_FILE_DIRECTORY, PATH_BUFFER);
    if (isFullyQualifiedDirectory(copy, codeSet)) {
        return DIRECTORY_ACCEPTED;
    }
    showMessage(dialog.desktop(), HWND_DESKTOP, MSG_BAD_DIRECTORY, ERROR_STYLE, false);
    dialog.setFocus(EF_FILE_DIRECTORY);
    return DIRECTORY_REJECTED;
}

}  // namespace kx7
