#pragma once

#include <string>

#include "catalogue/products.h"
#include "resources/text_resources.h"
#include "tests/support/fake_window_system.h"

namespace kx7::bench {

inline constexpr int HUB_ROW = 0;

// The controls as the dialog leaves them for the largest response file: the products sorted
// with their rows as handles, "++HubProd++" chosen with every component it allows, the
// directory of the worked example and the initial options. The record of calls starts after.
inline void chooseHubWithEverything(test::FakeWindowSystem& fake) {
    auto text = [](std::uint32_t id) {
        return loadText(stringTable(), static_cast<ResourceId>(id), TEXT_BUFFER);
    };
    for (int row = 0; row < PRODUCT_COUNT; ++row) {
        int index =
            fake.insertItem(CB_PRODUCT, LIT_SORTASCENDING, text(ProductTable[row].displayStringId));
        fake.setItemHandle(CB_PRODUCT, index, row);
    }
    for (auto& item : fake.control(CB_PRODUCT).items) {
        item.selected = item.handle == HUB_ROW;
    }
    for (const ComponentEntry& c : ComponentTable) {
        if (c.bit & ProductTable[HUB_ROW].componentMask) {
            fake.insertItem(LB_COMPONENTS, LIT_END, text(c.stringId));
        }
    }
    for (auto& item : fake.control(LB_COMPONENTS).items) {
        item.selected = true;
    }
    fake.control(EF_FILE_DIRECTORY).text = "C:\\PENTAK";
    fake.control(CK_UPDATE_CONFIG).checked = true;
    fake.control(CK_SAVE_BACKUP).checked = false;
    fake.calls.clear();
}

}  // namespace kx7::bench
