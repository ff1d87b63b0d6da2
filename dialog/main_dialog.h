#pragma once

#include "dialog/save_command.h"
#include "dialog/window_system.h"

namespace kx7 {

// The program's dialog: fills the product list at InitDialog, follows the chosen product in
// the component list, and turns "Save..." and "Exit" into the Save command and the end of the
// dialog. Everything else goes to the default procedure. It keeps no copy of the choices,
// which live in the controls; what outlives one message is the Save command's chosen name
// and whether Exit has been pressed.
class MainDialog {
  public:
    // The directory is checked and written in the code set.
    explicit MainDialog(const CodeSet& codeSet) : codeSet_(codeSet), saveCommand_(codeSet) {}

    bool procedure(DialogWindow& dialog, const DialogMessage& message);

    // The procedure as the window system calls it; this object must outlive the dialog.
    DialogProcedure procedure() {
        return [this](DialogWindow& dialog, const DialogMessage& message) {
            return procedure(dialog, message);
        };
    }

    const SaveCommand& saveCommand() const { return saveCommand_; }

  private:
    bool command(DialogWindow& dialog, const Command& command);

    CodeSet codeSet_;
    SaveCommand saveCommand_;
    // Once Exit has been pressed the dialog is on its way out: a command that was queued
    // behind it (Enter typed at once) must not start a save in a window that is going away.
    bool exiting_ = false;
};

// Empties the component list and fills it with the components that product row `row`
// allows, in component-table order.
void fillComponentList(DialogWindow& dialog, std::uint32_t row);

}  // namespace kx7
