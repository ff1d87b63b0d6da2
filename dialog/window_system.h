#pragma once

// The window system as the program's logic sees it: the desktop (resources, message
// boxes, the alarm) and the one dialog with its controls, addressed by identifier.
// The Qt layer implements it for the real program, an in-memory layer for the tests.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "resources/kx7resp.h"

namespace kx7 {

// Positions and answers of the list and combobox controls. They are the platform's 16-bit
// values; an answer read back through a wider type is compared as a 16-bit value.
inline constexpr int LIT_END = -1;
inline constexpr int LIT_SORTASCENDING = -2;
inline constexpr int LIT_FIRST = -1;
inline constexpr int LIT_NONE = -1;
inline constexpr int LIT_MEMERROR = -2;
inline constexpr int LIT_ERROR = -3;

// Notification of the combobox when its selection changes.
inline constexpr std::uint16_t CBN_LBSELECT = 4;

// Command identifiers that do not come from a control of the dialog.
inline constexpr std::uint16_t DID_OK = 1;
inline constexpr std::uint16_t DID_CANCEL = 2;

// Message box styles and results.
inline constexpr std::uint16_t MB_OK = 0x0000;
inline constexpr std::uint16_t MB_YESNO = 0x0004;
inline constexpr std::uint16_t MB_ICONQUESTION = 0x0010;
inline constexpr std::uint16_t MB_ERROR = 0x0040;
inline constexpr std::uint16_t MB_MOVEABLE = 0x4000;
inline constexpr std::uint16_t MB_BUTTONS = 0x000F;
inline constexpr std::uint16_t MB_ICONS = 0x00F0;

inline constexpr std::uint16_t MBID_OK = 1;
inline constexpr std::uint16_t MBID_YES = 6;
inline constexpr std::uint16_t MBID_NO = 7;
inline constexpr std::uint16_t MBID_ERROR = 0xFFFF;

// Save As file dialog flags.
inline constexpr std::uint32_t FDS_CENTER = 0x001;
inline constexpr std::uint32_t FDS_SAVEAS_DIALOG = 0x200;
inline constexpr std::uint32_t FDS_ENABLEFILELB = 0x800;

enum class Owner { Desktop, Dialog };
inline constexpr Owner HWND_DESKTOP = Owner::Desktop;

// Messages that are posted to a control: queued, and handled in the order posted after
// the current message, once the modal loop runs.
struct SelectItem {
    int index;
    bool select;
};
struct SetTextLimit {
    int limit;
};
struct SetCheck {
    int state;
};
using ControlMessage = std::variant<SelectItem, SetTextLimit, SetCheck>;

// Messages that reach the dialog procedure.
struct InitDialog {};
struct ControlNotify {
    ControlId control;
    std::uint16_t code;
};
// Where a command came from is not carried: a click and the Enter key act alike.
struct Command {
    std::uint16_t id;
};
struct Close {};
struct Help {
    ControlId control;  // the control that had the focus
};
using DialogMessage = std::variant<InitDialog, ControlNotify, Command, Close, Help>;

struct FileDialogRequest {
    std::uint32_t flags;
    std::string title;
    std::string initialName;
};

class Desktop {
  public:
    virtual ~Desktop() = default;

    // A string or message of the program's resources, cut to bufferSize - 1 bytes;
    // empty when there is no such text.
    virtual std::string loadString(ResourceId id, std::size_t bufferSize) = 0;
    virtual std::string loadMessage(ResourceId id, std::size_t bufferSize) = 0;

    // The audible error signal.
    virtual void alarm() = 0;

    // A modal message box; returns the button that closed it, MBID_ERROR when it could not
    // be shown.
    virtual std::uint16_t messageBox(Owner owner, const std::string& text,
                                     const std::string& caption, std::uint16_t windowId,
                                     std::uint16_t style) = 0;
};

class DialogWindow {
  public:
    virtual ~DialogWindow() = default;

    virtual Desktop& desktop() = 0;

    // Sent to a control: handled at once, and its answer returned.
    virtual int insertItem(ControlId control, int position, const std::string& text) = 0;
    virtual bool setItemHandle(ControlId control, int index, std::uint32_t handle) = 0;
    virtual std::uint32_t queryItemHandle(ControlId control, int index) = 0;
    // With LIT_FIRST the first selected index, else the next one after the given index;
    // LIT_NONE when there is none.
    virtual int querySelection(ControlId control, int after) = 0;
    virtual std::string queryItemText(ControlId control, int index, std::size_t bufferSize) = 0;
    virtual void deleteAll(ControlId control) = 0;
    virtual bool queryCheck(ControlId control) = 0;
    // An entry field's text, cut to bufferSize - 1 bytes.
    virtual std::string queryText(ControlId control, std::size_t bufferSize) = 0;
    virtual void setFocus(ControlId control) = 0;

    virtual void post(ControlId control, const ControlMessage& message) = 0;
    virtual void post(const DialogMessage& message) = 0;

    // What the dialog procedure hands on: Close ends the modal loop, Help goes to the
    // help instance.
    virtual bool defaultProcedure(const DialogMessage& message) = 0;

    // The modal Save As dialog, owned by this dialog: the chosen full name, or nothing when
    // the user cancelled or the dialog could not be shown.
    virtual std::optional<std::string> fileDialog(const FileDialogRequest& request) = 0;

    // Runs work, which touches files and may take any time (a slow disk, a hung network
    // share), away from the thread that draws the dialog, and returns once it has finished.
    // Meanwhile the dialog is still drawn but takes no input. work must not use the window
    // system.
    virtual void runAside(const std::function<void()>& work) = 0;
};

using DialogProcedure = std::function<bool(DialogWindow& dialog, const DialogMessage& message)>;

}  // namespace kx7
