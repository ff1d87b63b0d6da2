#include "dialog/main_dialog.h"

#include <string>

#include "catalogue/products.h"
#include "dialog/directory_check.h"
#include "dialog/save_command.h"
#include "resources/first_state.h"
#include "resources/text_resources.h"

namespace kx7 {
namespace {

// The field's text limit is a path buffer's size; the dialog reads one byte less of it.
constexpr int FILE_DIRECTORY_LIMIT = static_cast<int>(PATH_BUFFER);
static_assert(FILE_DIRECTORY_LIMIT == DIRECTORY_FIELD_LIMIT + 1);

// The products go in sorted by text, so each item carries its row number as its handle:
// the index in the list is not the row number.
bool initialise(DialogWindow& dialog) {
    for (std::uint32_t row = 0; ProductTable[row].displayStringId != 0; ++row) {
        std::string text = dialog.desktop().loadString(
            static_cast<ResourceId>(ProductTable[row].displayStringId), TEXT_BUFFER);
        int index = dialog.insertItem(CB_PRODUCT, LIT_SORTASCENDING, text);
        if (index != LIT_MEMERROR && index != LIT_ERROR) {
            dialog.setItemHandle(CB_PRODUCT, index, row);
        }
    }
    // Posted, so they take effect once the modal loop runs; selecting item 0 comes back as
    // CBN_LBSELECT and fills the component list.
    dialog.post(CB_PRODUCT, SelectItem{0, true});
    dialog.post(EF_FILE_DIRECTORY, SetTextLimit{FILE_DIRECTORY_LIMIT});
    // Check boxes are created unchecked; those that start checked are checked here.
    for (const InitialCheck& box : INITIAL_CHECKS) {
        if (box.checked) {
            dialog.post(box.control, SetCheck{1});
        }
    }
    return true;
}

bool productChanged(DialogWindow& dialog, const ControlNotify& notify) {
    if (notify.control != CB_PRODUCT || notify.code != CBN_LBSELECT) {
        return true;
    }
    // The answer is the control's 16-bit index, so "none" is compared at that width.
    int index = dialog.querySelection(CB_PRODUCT, LIT_FIRST);
    if (static_cast<std::int16_t>(index) == LIT_NONE) {
        return true;
    }
    fillComponentList(dialog, dialog.queryItemHandle(CB_PRODUCT, index));
    return true;
}

}  // namespace

void fillComponentList(DialogWindow& dialog, std::uint32_t row) {
    dialog.deleteAll(LB_COMPONENTS);
    if (row >= static_cast<std::uint32_t>(PRODUCT_COUNT)) {
        return;
    }
    for (const ComponentEntry* component = ComponentTable.data(); component->bit != 0;
         ++component) {
        if (component->bit & ProductTable[row].componentMask) {
            dialog.insertItem(LB_COMPONENTS, LIT_END,
                              dialog.desktop().loadString(
                                  static_cast<ResourceId>(component->stringId), TEXT_BUFFER));
        }
    }
}

bool MainDialog::command(DialogWindow& dialog, const Command& command) {
    if (exiting_) {
        return true;
    }
    switch (command.id) {
        case PB_SAVE:
            if (checkFileDirectory(dialog, codeSet_) == DIRECTORY_ACCEPTED) {
                saveCommand_.run(dialog);
            }
            break;
        case PB_EXIT:
            exiting_ = true;
            dialog.post(Close{});
            break;
        default:  // the cancel command too: only Close ends the dialog
            break;
    }
    return true;
}

bool MainDialog::procedure(DialogWindow& dialog, const DialogMessage& message) {
    if (std::holds_alternative<InitDialog>(message)) {
        return initialise(dialog);
    }
    if (auto* notify = std::get_if<ControlNotify>(&message)) {
        return productChanged(dialog, *notify);
    }
    if (auto* cmd = std::get_if<Command>(&message)) {
        return command(dialog, *cmd);
    }
    return dialog.defaultProcedure(message);
}

}  // namespace kx7
