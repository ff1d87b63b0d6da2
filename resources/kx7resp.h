/*
 * Gives each resource of the program a 16-bit number, in separate blocks by kind: the dialog at
 * 300, strings from 400, messages from 512, controls from 600 to 800, help tables from 850 and
 * help panels from 950. The help tables store these numbers as 16-bit words, so every value must
 * fit in std::uint16_t.
 */
#pragma once

// Identifiers of the program's resources: strings, messages, the dialog and its
// controls, and the help tables and panels.

#include <cstdint>

namespace kx7 {

using ResourceId = std::uint16_t;
using ControlId = std::uint16_t;

inline constexpr ResourceId IDS_TITLE = 400;
inline constexpr ResourceId IDS_OR = 401;

// The message numbers run without gaps; the message table asserts that it starts at 512 and ends
// at 515.
inline constexpr ResourceId MSG_BAD_DIRECTORY = 512;
inline constexpr ResourceId MSG_SAVE_FAILED = 513;
inline constexpr ResourceId MSG_EXIT_UNSAVED = 514;
inline constexpr ResourceId MSG_CONFIRM_OVERWRITE = 515;

inline constexpr ResourceId DLG_RESPONSE = 300;

inline constexpr ControlId PB_SAVE = 600;
inline constexpr ControlId PB_EXIT = 601;
inline constexpr ControlId PB_HELP = 602;
inline constexpr ControlId EF_FILE_DIRECTORY = 650;
inline constexpr ControlId CK_UPDATE_CONFIG = 700;
inline constexpr ControlId CK_SAVE_BACKUP = 701;
inline constexpr ControlId CB_PRODUCT = 750;
inline constexpr ControlId LB_COMPONENTS = 800;
// 65535 is the largest 16-bit value and lies outside every block above.
inline constexpr ControlId ID_NONE = 65535;  // labels

inline constexpr ResourceId HELP_TABLE_MAIN = 850;
inline constexpr ResourceId HELP_SUBTABLE_DIALOG = 900;
inline constexpr ResourceId HELP_SUBTABLE_MESSAGES = 901;

inline constexpr ResourceId PANEL_DIALOG = 950;
inline constexpr ResourceId PANEL_BAD_DIRECTORY = 1000;
inline constexpr ResourceId PANEL_SAVE_FAILED = 1001;
inline constexpr ResourceId PANEL_EXIT_UNSAVED = 1002;

}  // namespace kx7
