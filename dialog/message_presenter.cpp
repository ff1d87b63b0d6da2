/*
 * Builds and shows the program's message boxes. showMessage loads a message, puts the file name
 * into the save-failure message through composeSaveFailedText, and adds a caption cut from the
 * title string.
 */
#include "dialog/message_presenter.h"

#include <algorithm>

#include "resources/text_resources.h"

namespace kx7 {
namespace {

// Message 513's insertion mark is taken as a set of separator characters, not as a token.
constexpr std::string_view MARK = "%1";

// How many bytes of string 400 stand before the caption.
constexpr std::size_t TITLE_PREFIX = 4;

}  // namespace

std::string composeSaveFailedText(std::string_view loaded, std::string_view fileName) {
    // The four bounds mark the head and the tail around the first run of mark characters, each
    // clamped to the size so that a missing mark gives empty ranges. Example: "Cannot save %1."
    // with "a.rsp" gives head 0..12 and tail 14..15, so "Cannot save a.rsp."
    auto headBegin = std::min(loaded.find_first_not_of(MARK), loaded.size());
    auto headEnd = std::min(loaded.find_first_of(MARK, headBegin), loaded.size());
    auto tailBegin = std::min(loaded.find_first_not_of(MARK, headEnd), loaded.size());
    auto tailEnd = std::min(loaded.find_first_of(MARK, tailBegin), loaded.size());

    std::string text;
    text.reserve(headEnd - headBegin + fileName.size() + tailEnd - tailBegin);
    text.append(loaded.substr(headBegin, headEnd - headBegin));
    text.append(fileName);
    text.append(loaded.substr(tailBegin, tailEnd - tailBegin));
    return text;
}

std::int16_t showMessage(Desktop& desktop, Owner owner, ResourceId messageId, std::uint16_t style,
                         bool alarm, std::string_view fileName) {
    std::string text = desktop.loadMessage(messageId, TEXT_BUFFER);
    if (text.empty()) {
        desktop.alarm();
        return -1;
    }
    if (messageId == MSG_SAVE_FAILED) {
        text = composeSaveFailedText(text, fileName);
    }
    if (alarm) {
        desktop.alarm();
    }
    std::string title = desktop.loadString(IDS_TITLE, TEXT_BUFFER);
    // A title of four bytes or fewer gives an empty caption.
    std::string caption = title.size() > TITLE_PREFIX ? title.substr(TITLE_PREFIX) : std::string();
    // MBID_ERROR, 0xFFFF, reads back as -1, the same as a message without text.
    return static_cast<std::int16_t>(desktop.messageBox(owner, text, caption, 0, style));
}

}  // namespace kx7
