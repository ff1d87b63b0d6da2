/*
 * Reads the dialog's controls into one ResponseChoices value, which the save composes into the
 * response file.
 */
#include "dialog/response_choices.h"

#include "resources/text_resources.h"

namespace kx7 {

std::optional<ResponseChoices> readResponseChoices(DialogWindow& dialog) {
    const int productIndex = dialog.querySelection(CB_PRODUCT, LIT_FIRST);
    // Without a product selection, no other control is queried.
    if (productIndex < 0) {
        return std::nullopt;
    }
    ResponseChoices choices;
    choices.productText = dialog.queryItemText(CB_PRODUCT, productIndex, TEXT_BUFFER);
    choices.directory = dialog.queryText(EF_FILE_DIRECTORY, PATH_BUFFER);
    // The list is sorted, so the item handle, not the index, is the product's row.
    choices.productRow = dialog.queryItemHandle(CB_PRODUCT, productIndex);
    // Each call passes the last index found to get the next selected component. LIT_NONE ends the
    // loop, so no selection leaves the list empty.
    for (int index = dialog.querySelection(LB_COMPONENTS, LIT_FIRST); index >= 0;
         index = dialog.querySelection(LB_COMPONENTS, index)) {
        choices.components.push_back(dialog.queryItemText(LB_COMPONENTS, index, TEXT_BUFFER));
    }
    choices.updateConfig = dialog.queryCheck(CK_UPDATE_CONFIG);
    choices.saveBackup = dialog.queryCheck(CK_SAVE_BACKUP);
    return choices;
}

}  // namespace kx7
