#pragma once

#include "dialog/window_system.h"

namespace kx7 {

// The procedure of the program's dialog: fills the product list at InitDialog, follows the
// chosen product in the component list, and turns "Save..." and "Exit" into the Save
// command and the end of the dialog. Everything else goes to the default procedure.
bool mainDialogProcedure(DialogWindow& dialog, const DialogMessage& message);

// Empties the component list and fills it with the components that product row `row`
// allows, in component-table order.
void FillComponentList(DialogWindow& dialog, std::uint32_t row);

}  // namespace kx7
