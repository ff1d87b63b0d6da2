#pragma once

// The help tables, stored as the 16-bit words of their resources.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "resources/kx7resp.h"

namespace kx7 {

// clang-format off
// HELP_TABLE_MAIN: per entry the window, its subtable, 0xFFFF and the extended help panel;
// a single 0 word closes the table. Message 515 has no entry.
inline constexpr std::array<std::uint16_t, 17> HelpTableMain{
    DLG_RESPONSE,      HELP_SUBTABLE_DIALOG,   0xFFFF, PANEL_DIALOG,
    MSG_BAD_DIRECTORY, HELP_SUBTABLE_MESSAGES, 0xFFFF, PANEL_BAD_DIRECTORY,
    MSG_SAVE_FAILED,   HELP_SUBTABLE_MESSAGES, 0xFFFF, PANEL_SAVE_FAILED,
    MSG_EXIT_UNSAVED,  HELP_SUBTABLE_MESSAGES, 0xFFFF, PANEL_EXIT_UNSAVED,
    0,
};

// Subtables: the number of words per entry (2), then (control, panel) pairs, then a 0 word.
inline constexpr std::array<std::uint16_t, 18> HelpSubtableDialog{
    2,
    PB_SAVE,           PANEL_DIALOG,
    PB_EXIT,           PANEL_DIALOG,
    PB_HELP,           PANEL_DIALOG,
    EF_FILE_DIRECTORY, PANEL_DIALOG,
    CK_UPDATE_CONFIG,  PANEL_DIALOG,
    CK_SAVE_BACKUP,    PANEL_DIALOG,
    CB_PRODUCT,        PANEL_DIALOG,
    LB_COMPONENTS,     PANEL_DIALOG,
    0,
};

inline constexpr std::array<std::uint16_t, 2> HelpSubtableMessages{2, 0};
// clang-format on

static_assert(HelpTableMain.back() == 0 && HelpSubtableDialog.back() == 0 &&
              HelpSubtableMessages.back() == 0);

// The panel that answers a help request for a control of the given window, as the help
// tables resolve it: the subtable's panel for the control, else the window's extended help
// panel; nothing when the window has no entry.
constexpr std::optional<std::uint16_t> helpPanelFor(std::uint16_t window, std::uint16_t control) {
    for (std::size_t i = 0; i + 3 < HelpTableMain.size() && HelpTableMain[i] != 0; i += 4) {
        if (HelpTableMain[i] != window) {
            continue;
        }
        std::span<const std::uint16_t> subtable =
            HelpTableMain[i + 1] == HELP_SUBTABLE_DIALOG
                ? std::span<const std::uint16_t>(HelpSubtableDialog)
                : std::span<const std::uint16_t>(HelpSubtableMessages);
        for (std::size_t j = 1; j + 1 < subtable.size() && subtable[j] != 0; j += subtable[0]) {
            if (subtable[j] == control) {
                return subtable[j + 1];
            }
        }
        return HelpTableMain[i + 3];
    }
    return std::nullopt;
}

static_assert(*helpPanelFor(DLG_RESPONSE, LB_COMPONENTS) == PANEL_DIALOG);
static_assert(*helpPanelFor(DLG_RESPONSE, ID_NONE) == PANEL_DIALOG);
static_assert(!helpPanelFor(MSG_CONFIRM_OVERWRITE, 0));

}  // namespace kx7
