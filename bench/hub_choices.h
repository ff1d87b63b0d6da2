#pragma once

#include <string>

#include "catalogue/products.h"
#include "resources/text_resources.h"
#include "response/response_file.h"

namespace kx7::bench {

inline constexpr int HUB_ROW = 0;

// The choices of the largest response file: "++HubProd++" with every component it allows,
// the directory of the worked example and the initial options.
inline ResponseChoices hubWithEverything() {
    auto text = [](std::uint32_t id) {
        return loadText(stringTable(), static_cast<ResourceId>(id), TEXT_BUFFER);
    };
    ResponseChoices choices{
        HUB_ROW, text(ProductTable[HUB_ROW].displayStringId), "C:\\PENTAK", {}, true, false};
    for (const ComponentEntry& c : ComponentTable) {
        if (c.bit & ProductTable[HUB_ROW].componentMask) {
            choices.components.push_back(text(c.stringId));
        }
    }
    return choices;
}

}  // namespace kx7::bench
