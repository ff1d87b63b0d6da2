#pragma once

// The dialog template DLG_RESPONSE: the frame, then its child windows in Tab order.
// Positions and sizes are dialog units; (x, y) is a window's lower-left corner relative to
// its parent's lower-left corner, with y counted upwards.

#include <array>
#include <cstdint>

#include "resources/first_state.h"
#include "resources/kx7resp.h"

namespace kx7 {

enum class WindowClass { Frame, Static, ComboBox, ListBox, EntryField, Button };

// Style bits of the template's windows (this program's own encoding).
enum Style : std::uint32_t {
    WS_VISIBLE = 1u << 0,
    WS_GROUP = 1u << 1,
    WS_TABSTOP = 1u << 2,
    WS_CLIPSIBLINGS = 1u << 3,
    WS_SAVEBITS = 1u << 4,
    FS_DLGBORDER = 1u << 5,
    SS_TEXT = 1u << 6,
    DT_LEFT = 1u << 7,
    DT_TOP = 1u << 8,
    DT_WORDBREAK = 1u << 9,
    CBS_DROPDOWNLIST = 1u << 10,
    LS_MULTIPLESEL = 1u << 11,
    ES_LEFT = 1u << 12,
    ES_AUTOSCROLL = 1u << 13,
    ES_MARGIN = 1u << 14,
    BS_AUTOCHECKBOX = 1u << 15,
    BS_PUSHBUTTON = 1u << 16,
    BS_DEFAULT = 1u << 17,
    BS_HELP = 1u << 18,
    BS_NOPOINTERFOCUS = 1u << 19,
};

// Frame creation flags, stored as the frame's control data with the top bit set.
inline constexpr std::uint32_t FCF_TITLEBAR = 0x00000001;
inline constexpr std::uint32_t FCF_SYSMENU = 0x00000002;
inline constexpr std::uint32_t FRAME_CONTROL_DATA = 0x80000000u | FCF_TITLEBAR | FCF_SYSMENU;

struct DialogItem {
    WindowClass windowClass;
    ControlId id;
    const char* text;
    std::int16_t x, y, cx, cy;
    std::uint32_t style;
};

inline constexpr std::uint32_t LABEL = SS_TEXT | DT_LEFT | DT_TOP | WS_GROUP | WS_VISIBLE;

// clang-format off
//  class                     id                 text                                            x    y    cx   cy   style
inline constexpr DialogItem DialogFrame =
    {WindowClass::Frame,      DLG_RESPONSE,      "ORV KX7 Create Installation Response File",    24,  32,  290, 157, WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER};

inline constexpr std::array<DialogItem, 11> DialogItems{{
    {WindowClass::Static,     ID_NONE,           "Product:",                                     10,  135, 75,  8,   LABEL},
    {WindowClass::ComboBox,   CB_PRODUCT,        "",                                             90,  92,  190, 51,  CBS_DROPDOWNLIST | WS_GROUP | WS_TABSTOP | WS_VISIBLE},
    {WindowClass::Static,     ID_NONE,           "Optional components:",                         10,  104, 75,  16,  LABEL | DT_WORDBREAK},
    {WindowClass::ListBox,    LB_COMPONENTS,     "",                                             90,  80,  190, 40,  LS_MULTIPLESEL | WS_TABSTOP | WS_VISIBLE},
    {WindowClass::Static,     ID_NONE,           "File directory:",                              10,  65,  75,  8,   LABEL},
    {WindowClass::EntryField, EF_FILE_DIRECTORY, INITIAL_DIRECTORY,                              90,  65,  190, 8,   ES_LEFT | ES_AUTOSCROLL | ES_MARGIN | WS_TABSTOP | WS_VISIBLE},
    {WindowClass::Button,     CK_UPDATE_CONFIG,  "Update CONFIG.SYS",                            10,  45,  250, 8,   BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE},
    {WindowClass::Button,     CK_SAVE_BACKUP,    "Save backup if product is already installed",  10,  30,  250, 8,   BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE},
    {WindowClass::Button,     PB_SAVE,           "Save...",                                      10,  5,   50,  14,  BS_PUSHBUTTON | BS_DEFAULT | WS_GROUP | WS_TABSTOP | WS_VISIBLE},
    {WindowClass::Button,     PB_EXIT,           "Exit",                                         70,  5,   50,  14,  BS_PUSHBUTTON | WS_VISIBLE},
    {WindowClass::Button,     PB_HELP,           "Help",                                         130, 5,   50,  14,  BS_PUSHBUTTON | BS_HELP | BS_NOPOINTERFOCUS | WS_VISIBLE},
}};
// clang-format on

}  // namespace kx7
