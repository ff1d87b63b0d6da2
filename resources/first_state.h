#pragma once

// The dialog's first state: what its controls hold before the user changes anything. The
// dialog starts from it, and kx7resp-tool generate takes it for whatever the command line or
// a batch row leaves out, so that the two start alike.

#include <array>
#include <cstddef>

#include "resources/kx7resp.h"
#include "resources/text_resources.h"

namespace kx7 {

// The text of EF_FILE_DIRECTORY.
inline constexpr const char* INITIAL_DIRECTORY = "C:\\PENTAK";

// The directory field holds at most this many bytes: what a path buffer holds without its
// terminating NUL, which is what the dialog reads of the field.
inline constexpr std::size_t DIRECTORY_FIELD_LIMIT = PATH_BUFFER - 1;
static_assert(DIRECTORY_FIELD_LIMIT == 259);

struct InitialCheck {
    ControlId control;
    bool checked;
};

// clang-format off
//  control            checked
inline constexpr std::array<InitialCheck, 2> INITIAL_CHECKS{{
    {CK_UPDATE_CONFIG, true},
    {CK_SAVE_BACKUP,   false},
}};
// clang-format on

// Whether the check box starts checked; a control that is no check box does not.
constexpr bool initiallyChecked(ControlId control) {
    for (const InitialCheck& box : INITIAL_CHECKS) {
        if (box.control == control) {
            return box.checked;
        }
    }
    return false;
}

}  // namespace kx7
