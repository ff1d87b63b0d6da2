#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dialog/window_system.h"

namespace kx7 {

inline constexpr std::uint16_t ERROR_STYLE = MB_OK | MB_ERROR | MB_MOVEABLE;
inline constexpr std::uint16_t QUESTION_STYLE = MB_YESNO | MB_ICONQUESTION | MB_MOVEABLE;
static_assert(ERROR_STYLE == 0x4040 && QUESTION_STYLE == 0x4014);

// Shows message messageId in a message box with the program's caption; message 513 names
// fileName, whole, however long it is (other messages ignore it). Returns the button that
// closed the box as a signed 16-bit value, -1 when the message has no text (the alarm then
// sounds and no box is shown).
std::int16_t showMessage(Desktop& desktop, Owner owner, ResourceId messageId, std::uint16_t style,
                         bool alarm, std::string_view fileName = {});

// Message 513's text with fileName in place of its insertion mark: the text is split at its
// first run of "%" and "1" characters, and fileName goes between head and tail unchanged.
std::string composeSaveFailedText(std::string_view loaded, std::string_view fileName);

}  // namespace kx7
