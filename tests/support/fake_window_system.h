#pragma once

// An in-memory window system with the platform's semantics, for tests without a display.
// It records every call in order, under the names of DialogWindow's and Desktop's methods,
// a posted or delivered message under the name of its type. Most tests compare the end state
// (the controls, the boxes shown, the focus); where the order is itself the behaviour, a test
// states the expected sequence as a table of Calls, where a row may take any arguments or be
// optional, and compares it with matchCalls(), which prints expected against actual. It needs no
// test framework: a box or file dialog that nobody answers goes to the unexpected-event handler.

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "dialog/window_system.h"

namespace kx7::test {

enum class Via {
    Send,      // sent to a control, answered at once
    Post,      // posted, handled later by the loop
    Dispatch,  // delivered to the dialog procedure
    Call,      // any other service: resources, boxes, alarm, focus, file dialog
};

// Marks of an expected call.
inline constexpr unsigned ANY_ARGS = 1;       // matches whatever the arguments
inline constexpr unsigned OPTIONAL_CALL = 2;  // may be missing from the actual sequence

struct Call {
    Via via;
    std::uint16_t target;  // control or dialog identifier, 0 for the desktop
    std::string what;      // the method's name; for a message, its type's
    std::string args;      // its arguments, ", "-separated
    unsigned marks = 0;    // expected calls only

    bool operator==(const Call&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Call& call);

// Whether actual is the expected sequence: each expected call matches the next actual one,
// or is optional and skipped. Empty when it is; otherwise a table of expected against actual.
std::string matchCalls(const std::vector<Call>& expected, const std::vector<Call>& actual);

// What happens to an event that nobody set an answer for, such as a message box: by default
// it is printed and the process aborts; test mains make it a test failure.
void setUnexpectedHandler(std::function<void(const std::string& what)> handler);

struct ShownBox {
    Owner owner;
    std::string text;
    std::string caption;
    std::uint16_t windowId;
    std::uint16_t style;
};

class FakeWindowSystem : public Desktop, public DialogWindow {
  public:
    struct Item {
        std::string text;
        std::uint32_t handle = 0;
        bool selected = false;
    };
    struct Control {
        std::vector<Item> items;  // combobox and list box
        std::string text;         // entry field
        int textLimit = 32;       // entry field; the platform's default until EM_SETTEXTLIMIT
        bool checked = false;     // check box
    };

    FakeWindowSystem();

    // WinLoadDlg: makes the controls from the template and delivers InitDialog.
    void load(DialogProcedure procedure);
    // Handles the posted messages in the order posted, until none is left or the dialog has
    // been ended.
    void pump();
    bool ended() const { return ended_; }

    // What a user does; each ends with pump().
    void userSelect(ControlId control, int index);  // combobox: select; list box: toggle
    // Replaces the entry field's text, within its limit and the path buffer that the core
    // reads it into; control characters but Tab are dropped, as the field drops them from
    // pasted text.
    void userType(ControlId control, const std::string& text);
    void userClick(ControlId control);  // check box toggles; push buttons send their command
    void userCommand(std::uint16_t id);

    Control& control(ControlId id) { return controls_.at(id); }
    std::vector<std::string> itemTexts(ControlId id) const;
    std::vector<int> selectedIndexes(ControlId id) const;
    ControlId focus() const { return focus_; }

    // Modal answers, taken in order; an unanswered box or file dialog fails the test.
    std::deque<std::uint16_t> messageBoxAnswers;
    std::deque<std::optional<std::string>> fileDialogAnswers;
    // When set, answers message boxes in place of messageBoxAnswers.
    std::function<std::uint16_t(const ShownBox&)> messageBoxHandler;
    std::function<std::optional<std::string>(const FileDialogRequest&)> fileDialogHandler;

    // Resource texts that differ from the program's; an empty text means "no such text".
    std::map<ResourceId, std::string> stringOverrides;
    std::map<ResourceId, std::string> messageOverrides;
    // Item texts that the lists refuse to insert (answering LIT_MEMERROR).
    std::set<std::string> refusedItems;

    std::vector<ShownBox> boxes;
    std::vector<FileDialogRequest> fileDialogs;
    int alarms = 0;
    std::vector<Help> helpRequests;

    std::vector<Call> calls;

    // Desktop
    std::string loadString(ResourceId id, std::size_t bufferSize) override;
    std::string loadMessage(ResourceId id, std::size_t bufferSize) override;
    void alarm() override;
    std::uint16_t messageBox(Owner owner, const std::string& text, const std::string& caption,
                             std::uint16_t windowId, std::uint16_t style) override;

    // DialogWindow
    Desktop& desktop() override { return *this; }
    int insertItem(ControlId control, int position, const std::string& text) override;
    bool setItemHandle(ControlId control, int index, std::uint32_t handle) override;
    std::uint32_t queryItemHandle(ControlId control, int index) override;
    int querySelection(ControlId control, int after) override;
    std::string queryItemText(ControlId control, int index, std::size_t bufferSize) override;
    void deleteAll(ControlId control) override;
    bool queryCheck(ControlId control) override;
    std::string queryText(ControlId control, std::size_t bufferSize) override;
    void setFocus(ControlId control) override;
    void post(ControlId control, const ControlMessage& message) override;
    void post(const DialogMessage& message) override;
    bool defaultProcedure(const DialogMessage& message) override;
    std::optional<std::string> fileDialog(const FileDialogRequest& request) override;
    // Runs work at once, on this thread.
    void runAside(const std::function<void()>& work) override;

  private:
    void record(Via via, std::uint16_t target, std::string what, std::string args = {});
    void dispatch(const DialogMessage& message);
    void selectInCombo(ControlId control, int index, bool select);
    bool isList(ControlId control) const;

    std::map<ControlId, Control> controls_;
    std::deque<std::variant<std::pair<ControlId, ControlMessage>, DialogMessage>> queue_;
    DialogProcedure procedure_ = nullptr;
    ControlId focus_ = 0;
    bool ended_ = false;
};

}  // namespace kx7::test
