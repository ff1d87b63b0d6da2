#pragma once

#include <optional>

#include "dialog/window_system.h"
#include "response/response_file.h"

namespace kx7 {

// The dialog's current choices, read from its controls once, in the order the product, the
// directory, the product's row, the selected components and the two check boxes are asked
// for. Nothing when no product is selected. Texts are cut as the controls' buffers cut them:
// 99 bytes of an item text, 259 of the directory.
std::optional<ResponseChoices> readResponseChoices(DialogWindow& dialog);

}  // namespace kx7
