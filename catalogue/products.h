#pragma once

// The products a response file can be made for, the optional components, and which
// components each product allows. A product is identified by its row number, never by
// its bit: the bits do not follow the row order.

#include <array>
#include <cstdint>

namespace kx7 {

struct ComponentEntry {
    std::uint32_t bit;
    std::uint32_t stringId;
};

struct ProductEntry {
    std::uint32_t bit;
    std::uint32_t displayStringId;
    std::uint32_t componentIdStringId;
    std::uint32_t componentMask;
};

// Walked from the first row until the row whose bit is 0.
//  bit     stringId
inline constexpr std::array<ComponentEntry, 12> ComponentTable{{
    {0x001, 418},  // ++ToolboxComp++
    {0x002, 419},  // ++GaugeComp++
    {0x004, 420},  // ++LensComp++
    {0x008, 421},  // ++DeskComp++
    {0x010, 422},  // ++RelayComp++
    {0x020, 423},  // ++DemoComp++, allowed by no product
    {0x040, 424},  // ++GuideComp++
    {0x080, 425},  // ++CodeSetAComp++
    {0x100, 426},  // ++CodeSetBComp++
    {0x200, 427},  // ++CodeSetCComp++
    {0x400, 428},  // ++CodeSetDComp++
    {0, 0},
}};

// Walked until the row whose displayStringId is 0, and indexed by row number.
//  bit    displayStringId  componentIdStringId  componentMask
inline constexpr std::array<ProductEntry, 8> ProductTable{{
    {0x01, 402, 410, 0x7CF},  // ++HubProd++
    {0x02, 403, 411, 0x04F},  // ++LoneProd++
    {0x10, 404, 412, 0x045},  // ++KitProd++
    {0x40, 405, 413, 0x044},  // ++ConsoleProd++
    {0x08, 406, 414, 0x7CD},  // ++GateLoneProd++
    {0x04, 407, 415, 0x7DD},  // ++GateFleetProd++
    {0x20, 408, 416, 0x044},  // ++ReachProd++
    {0, 0, 0, 0},
}};

inline constexpr int PRODUCT_COUNT = 7;

namespace catalogue_checks {

constexpr bool closedByZeroRows() {
    const auto& c = ComponentTable.back();
    const auto& p = ProductTable.back();
    return c.bit == 0 && c.stringId == 0 && p.bit == 0 && p.displayStringId == 0 &&
           p.componentIdStringId == 0 && p.componentMask == 0;
}

constexpr bool masksHoldComponentBitsOnly() {
    std::uint32_t all = 0;
    for (const auto& c : ComponentTable) {
        all |= c.bit;
    }
    for (const auto& p : ProductTable) {
        if ((p.componentMask & ~all) != 0) {
            return false;
        }
    }
    return true;
}

static_assert(closedByZeroRows());
static_assert(masksHoldComponentBitsOnly());
static_assert(ProductTable.size() == PRODUCT_COUNT + 1 && ComponentTable.size() == 12);

}  // namespace catalogue_checks
}  // namespace kx7
