/*
 * Plays the platform's dialog window and desktop in memory: the controls are built from the dialog
 * template, the core's sends and queries act on them at once, and posted messages wait in a queue
 * until pump() handles them in order. Every service call, post and delivery is appended to calls
 * as a Call row, and matchCalls() compares such rows with an expected table. The user* methods act
 * as the user would, deliver what that produces to the loaded procedure, and then pump. Message
 * boxes and file dialogs are answered by a handler or by queued answers, and anything left
 * unanswered goes to the replaceable unexpected-event handler.
 */
#include "tests/support/fake_window_system.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <sstream>

#include "resources/dialog_template.h"
#include "resources/text_resources.h"

namespace kx7::test {
namespace {

// Values outside the four enumerators print as "?".
const char* viaName(Via via) {
    switch (via) {
        case Via::Send:
            return "send";
        case Via::Post:
            return "post";
        case Via::Dispatch:
            return "dispatch";
        case Via::Call:
            return "call";
    }
    return "?";
}

// Puts ", " only after a non-empty prefix, so {"3", "5"} gives "3, 5" but {"", "x"} gives "x",
// with no separator.
std::string join(std::initializer_list<std::string> parts) {
    std::string out;
    for (const auto& part : parts) {
        out += (out.empty() ? "" : ", ") + part;
    }
    return out;
}

// Uppercase hexadecimal with a 0x prefix; 26 prints as 0x1A.
std::string hex(unsigned value) {
    std::ostringstream out;
    out << "0x" << std::hex << std::uppercase << value;
    return out.str();
}

// Mimics a C buffer that keeps one byte for the terminator: a buffer of 5 yields at most 4
// characters of the text, and a buffer of 0 yields nothing.
std::string cut(const std::string& text, std::size_t bufferSize) {
    return bufferSize == 0 ? std::string() : text.substr(0, bufferSize - 1);
}

// Names the message by its variant alternative; anything that is not one of the four types named
// first is reported as "Help".
std::string messageName(const DialogMessage& message) {
    return std::visit(
        [](const auto& m) -> std::string {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, InitDialog>) {
                return "InitDialog";
            } else if constexpr (std::is_same_v<M, ControlNotify>) {
                return "ControlNotify";
            } else if constexpr (std::is_same_v<M, Command>) {
                return "Command";
            } else if constexpr (std::is_same_v<M, Close>) {
                return "Close";
            } else {
                return "Help";
            }
        },
        message);
}

// A function-local static, so the handler exists on first use and setUnexpectedHandler() replaces
// it for the whole process; the default prints the event and aborts.
std::function<void(const std::string&)>& unexpectedHandler() {
    static std::function<void(const std::string&)> handler = [](const std::string& what) {
        std::fprintf(stderr, "in-memory window system: %s\n", what.c_str());
        std::abort();
    };
    return handler;
}

// Only the expected call's marks count: with ANY_ARGS in them the args are not compared, and the
// actual call's marks are ignored, unlike Call's defaulted equality, which compares marks as well.
bool matches(const Call& expected, const Call& actual) {
    return expected.via == actual.via && expected.target == actual.target &&
           expected.what == actual.what &&
           ((expected.marks & ANY_ARGS) != 0 || expected.args == actual.args);
}

// InitDialog and Close carry no arguments and give an empty string; a notification gives "control,
// code".
std::string messageArgs(const DialogMessage& message) {
    if (auto* notify = std::get_if<ControlNotify>(&message)) {
        return join({std::to_string(notify->control), std::to_string(notify->code)});
    }
    if (const auto* command = std::get_if<Command>(&message)) {
        return std::to_string(command->id);
    }
    if (auto* help = std::get_if<Help>(&message)) {
        return std::to_string(help->control);
    }
    return {};
}

}  // namespace

// Prints a row as "via target what(args)", with "*" for the args of an ANY_ARGS row and "
// optional" after an OPTIONAL_CALL row.
std::ostream& operator<<(std::ostream& out, const Call& call) {
    out << viaName(call.via) << " " << call.target << " " << call.what << "("
        << ((call.marks & ANY_ARGS) != 0 ? "*" : call.args) << ")";
    if ((call.marks & OPTIONAL_CALL) != 0) {
        out << " optional";
    }
    return out;
}

void setUnexpectedHandler(std::function<void(const std::string& what)> handler) {
    unexpectedHandler() = std::move(handler);
}

// Walks both sequences greedily without backtracking: a match advances both, an optional expected
// row that does not match is skipped, and any other mismatch stops the walk. Expected [A, B
// optional, C] against actual [A, C]: A matches, B is skipped against C, C matches, so both are
// used up and the result is empty.
std::string matchCalls(const std::vector<Call>& expected, const std::vector<Call>& actual) {
    std::size_t e = 0;
    std::size_t a = 0;
    while (e < expected.size() && a < actual.size()) {
        if (matches(expected[e], actual[a])) {
            ++e;
            ++a;
        } else if ((expected[e].marks & OPTIONAL_CALL) != 0) {
            ++e;
        } else {
            break;
        }
    }
    // Optional rows left at the end of the expected table may be missing from the actual sequence.
    while (e < expected.size() && (expected[e].marks & OPTIONAL_CALL) != 0) {
        ++e;
    }
    if (e == expected.size() && a == actual.size()) {
        return {};
    }
    std::ostringstream table;
    // e and a are where the walk stopped; both rows are marked with "=>" in the table below.
    table << "calls differ at expected row " << e << ", actual row " << a
          << " (expected | actual):\n";
    // The table runs to the longer sequence, leaving the shorter side blank beyond its end.
    for (std::size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        std::ostringstream left, right;
        if (i < expected.size()) {
            left << expected[i];
        }
        if (i < actual.size()) {
            right << actual[i];
        }
        table << (i == e || i == a ? "=> " : "   ") << std::setw(3) << i << "  " << std::left
              << std::setw(64) << left.str() << " | " << right.str() << "\n";
    }
    return table.str();
}

// Each template item with an identifier gets a control holding the template's text; an identifier
// that appears twice keeps the later text.
FakeWindowSystem::FakeWindowSystem() {
    for (const DialogItem& item : DialogItems) {
        if (item.id != ID_NONE) {
            controls_[item.id].text = item.text;
        }
    }
}

void FakeWindowSystem::record(Via via, std::uint16_t target, std::string what, std::string args) {
    calls.push_back({via, target, std::move(what), std::move(args)});
}

// The delivery is recorded before the procedure runs, so the calls it makes follow it in calls;
// with no procedure loaded, defaultProcedure() handles the message and records itself too.
void FakeWindowSystem::dispatch(const DialogMessage& message) {
    record(Via::Dispatch, DLG_RESPONSE, messageName(message), messageArgs(message));
    if (procedure_) {
        procedure_(*this, message);
    } else {
        defaultProcedure(message);
    }
}

// InitDialog is delivered at once, not through the queue, so whatever the procedure posts while
// initialising waits for the first pump().
void FakeWindowSystem::load(DialogProcedure procedure) {
    procedure_ = procedure;
    dispatch(InitDialog{});
}

void FakeWindowSystem::pump() {
    // Once a Close reaches defaultProcedure the loop stops, and any messages still queued stay
    // unhandled.
    while (!queue_.empty() && !ended_) {
        // The message is taken off the queue before it is handled, so what its handling posts
        // lines up behind the messages already waiting.
        auto next = std::move(queue_.front());
        queue_.pop_front();
        if (auto* dialogMessage = std::get_if<DialogMessage>(&next)) {
            dispatch(*dialogMessage);
            continue;
        }
        // A control message addressed to an identifier with no control throws from at().
        auto& [id, message] = std::get<std::pair<ControlId, ControlMessage>>(next);
        Control& c = controls_.at(id);
        if (auto* select = std::get_if<SelectItem>(&message)) {
            // Selecting in the product combobox goes through selectInCombo(), which also notifies
            // the procedure; a list box item only changes its selection, and an index out of range
            // is ignored.
            if (id == CB_PRODUCT) {
                selectInCombo(id, select->index, select->select);
            } else if (select->index >= 0 && select->index < static_cast<int>(c.items.size())) {
                c.items[select->index].selected = select->select;
            }
        } else if (auto* limit = std::get_if<SetTextLimit>(&message)) {
            c.textLimit = limit->limit;
        } else if (auto* check = std::get_if<SetCheck>(&message)) {
            // Any nonzero state counts as checked.
            c.checked = check->state != 0;
        }
    }
}

// A combobox holds one selection: every item is cleared first, then the chosen one takes select,
// so a deselect leaves nothing selected; the notification goes out even then, but not for an index
// out of range.
void FakeWindowSystem::selectInCombo(ControlId id, int index, bool select) {
    Control& c = controls_.at(id);
    if (index < 0 || index >= static_cast<int>(c.items.size())) {
        return;
    }
    for (auto& item : c.items) {
        item.selected = false;
    }
    c.items[index].selected = select;
    dispatch(ControlNotify{id, CBN_LBSELECT});
}

bool FakeWindowSystem::isList(ControlId id) const {
    return id == CB_PRODUCT || id == LB_COMPONENTS;
}

// The list box path toggles the item and sends no notification; an index out of range throws from
// at().
void FakeWindowSystem::userSelect(ControlId id, int index) {
    if (id == CB_PRODUCT) {
        selectInCombo(id, index, true);
    } else {
        auto& items = controls_.at(id).items;
        items.at(index).selected = !items.at(index).selected;
    }
    pump();
}

void FakeWindowSystem::userType(ControlId id, const std::string& text) {
    Control& c = controls_.at(id);
    std::string typed = text;
    // Control bytes other than Tab, and the DEL byte, are dropped before the limit is applied, so
    // they use up no room in the field.
    std::erase_if(typed, [](char ch) {
        const auto byte = static_cast<unsigned char>(ch);
        return (byte < 0x20 && byte != '\t') || byte == 0x7F;
    });
    // The field holds no more than the core reads of it, a path buffer's text.
    const auto limit =
        std::min(static_cast<std::size_t>(std::max(c.textLimit, 0)), PATH_BUFFER - 1);
    // With the default limit of 32 and a longer path buffer, 40 typed characters keep the first
    // 32; a negative limit keeps nothing.
    c.text = typed.substr(0, limit);
    pump();
}

void FakeWindowSystem::userClick(ControlId id) {
    // The two check boxes toggle silently, with no message to the procedure; the help button asks
    // for help on the control that has the focus, and every other control sends its own identifier
    // as a command.
    if (id == CK_UPDATE_CONFIG || id == CK_SAVE_BACKUP) {
        controls_.at(id).checked = !controls_.at(id).checked;
    } else if (id == PB_HELP) {
        dispatch(Help{focus_});
    } else {
        dispatch(Command{id});
    }
    pump();
}

void FakeWindowSystem::userCommand(std::uint16_t id) {
    dispatch(Command{id});
    pump();
}

std::vector<std::string> FakeWindowSystem::itemTexts(ControlId id) const {
    std::vector<std::string> out;
    for (const auto& item : controls_.at(id).items) {
        out.push_back(item.text);
    }
    return out;
}

std::vector<int> FakeWindowSystem::selectedIndexes(ControlId id) const {
    std::vector<int> out;
    const auto& items = controls_.at(id).items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].selected) {
            out.push_back(static_cast<int>(i));
        }
    }
    return out;
}

std::string FakeWindowSystem::loadString(ResourceId id, std::size_t bufferSize) {
    // The call is recorded before the lookup, so it appears even when no text is found; an
    // override takes the place of the program's table and is cut to the buffer like it.
    record(Via::Call, 0, "loadString", join({std::to_string(id), std::to_string(bufferSize)}));
    auto found = stringOverrides.find(id);
    return found != stringOverrides.end() ? cut(found->second, bufferSize)
                                          : loadText(stringTable(), id, bufferSize);
}

std::string FakeWindowSystem::loadMessage(ResourceId id, std::size_t bufferSize) {
    record(Via::Call, 0, "loadMessage", join({std::to_string(id), std::to_string(bufferSize)}));
    auto found = messageOverrides.find(id);
    return found != messageOverrides.end() ? cut(found->second, bufferSize)
                                           : loadText(messageTable(), id, bufferSize);
}

void FakeWindowSystem::alarm() {
    record(Via::Call, 0, "alarm");
    ++alarms;
}

std::uint16_t FakeWindowSystem::messageBox(Owner owner, const std::string& text,
                                           const std::string& caption, std::uint16_t windowId,
                                           std::uint16_t style) {
    // The box is stored before it is answered, so a handler or a later check sees it in boxes;
    // messageBoxHandler takes precedence over the queued answers.
    record(Via::Call, 0, "messageBox",
           join({owner == Owner::Desktop ? "desktop" : "dialog", hex(style), text}));
    boxes.push_back({owner, text, caption, windowId, style});
    if (messageBoxHandler) {
        return messageBoxHandler(boxes.back());
    }
    if (messageBoxAnswers.empty()) {
        // If the unexpected-event handler returns instead of aborting, the box answers MBID_ERROR.
        unexpectedHandler()("unexpected message box: " + text);
        return MBID_ERROR;
    }
    auto answer = messageBoxAnswers.front();
    messageBoxAnswers.pop_front();
    return answer;
}

int FakeWindowSystem::insertItem(ControlId id, int position, const std::string& text) {
    record(Via::Send, id, "insertItem", join({std::to_string(position), text}));
    // A control other than the two lists answers LIT_ERROR before the refused texts are checked;
    // the call is recorded either way.
    if (!isList(id)) {
        return LIT_ERROR;
    }
    if (refusedItems.count(text)) {
        return LIT_MEMERROR;
    }
    auto& items = controls_.at(id).items;
    auto at = items.end();
    // upper_bound places a text after any equal texts already there, so equal items keep the order
    // they were inserted in; a position outside the list, negative included, appends.
    if (position == LIT_SORTASCENDING) {
        at = std::upper_bound(items.begin(), items.end(), text,
                              [](const std::string& t, const Item& item) { return t < item.text; });
    } else if (position >= 0 && position < static_cast<int>(items.size())) {
        at = items.begin() + position;
    }
    at = items.insert(at, Item{text});
    // The answer is the index where the item landed, which for a sorted insert can differ from the
    // position asked for.
    return static_cast<int>(at - items.begin());
}

bool FakeWindowSystem::setItemHandle(ControlId id, int index, std::uint32_t handle) {
    record(Via::Send, id, "setItemHandle", join({std::to_string(index), std::to_string(handle)}));
    auto& items = controls_.at(id).items;
    if (index < 0 || index >= static_cast<int>(items.size())) {
        return false;
    }
    items[index].handle = handle;
    return true;
}

std::uint32_t FakeWindowSystem::queryItemHandle(ControlId id, int index) {
    record(Via::Send, id, "queryItemHandle", std::to_string(index));
    auto& items = controls_.at(id).items;
    // An index outside the list answers handle 0, the same as an item whose handle was never set.
    return index >= 0 && index < static_cast<int>(items.size()) ? items[index].handle : 0;
}

int FakeWindowSystem::querySelection(ControlId id, int after) {
    record(Via::Send, id, "querySelection", std::to_string(after));
    auto& items = controls_.at(id).items;
    // Searches after the given index: with items 1 and 3 selected, LIT_FIRST gives 1, after 1
    // gives 3, and after 3 gives LIT_NONE.
    for (int i = after == LIT_FIRST ? 0 : after + 1; i < static_cast<int>(items.size()); ++i) {
        if (items[i].selected) {
            return i;
        }
    }
    return LIT_NONE;
}

std::string FakeWindowSystem::queryItemText(ControlId id, int index, std::size_t bufferSize) {
    record(Via::Send, id, "queryItemText",
           join({std::to_string(index), std::to_string(bufferSize)}));
    auto& items = controls_.at(id).items;
    return index >= 0 && index < static_cast<int>(items.size()) ? cut(items[index].text, bufferSize)
                                                                : std::string();
}

void FakeWindowSystem::deleteAll(ControlId id) {
    record(Via::Send, id, "deleteAll");
    controls_.at(id).items.clear();
}

bool FakeWindowSystem::queryCheck(ControlId id) {
    record(Via::Send, id, "queryCheck");
    return controls_.at(id).checked;
}

std::string FakeWindowSystem::queryText(ControlId id, std::size_t bufferSize) {
    // Recorded as a Call, not a Send, unlike the other control queries.
    record(Via::Call, id, "queryText", std::to_string(bufferSize));
    return cut(controls_.at(id).text, bufferSize);
}

void FakeWindowSystem::setFocus(ControlId id) {
    record(Via::Call, id, "setFocus");
    // The focus is what a click on the help button names in its Help message.
    focus_ = id;
}

// The message is recorded now under its type's name and acts on the control only when pump()
// reaches it.
void FakeWindowSystem::post(ControlId id, const ControlMessage& message) {
    if (auto* select = std::get_if<SelectItem>(&message)) {
        record(Via::Post, id, "SelectItem",
               join({std::to_string(select->index), select->select ? "1" : "0"}));
    } else if (auto* limit = std::get_if<SetTextLimit>(&message)) {
        record(Via::Post, id, "SetTextLimit", std::to_string(limit->limit));
    } else if (auto* check = std::get_if<SetCheck>(&message)) {
        record(Via::Post, id, "SetCheck", std::to_string(check->state));
    }
    queue_.emplace_back(std::pair{id, message});
}

void FakeWindowSystem::post(const DialogMessage& message) {
    // A posted dialog message is recorded here as a Post and again as a Dispatch when pump()
    // delivers it.
    record(Via::Post, DLG_RESPONSE, messageName(message), messageArgs(message));
    queue_.emplace_back(message);
}

// Always answers false; a Close ends the dialog, which stops pump(), and a Help is kept in
// helpRequests.
bool FakeWindowSystem::defaultProcedure(const DialogMessage& message) {
    record(Via::Call, DLG_RESPONSE, "defaultProcedure", messageName(message));
    if (std::holds_alternative<Close>(message)) {
        ended_ = true;
    } else if (auto* help = std::get_if<Help>(&message)) {
        helpRequests.push_back(*help);
    }
    return false;
}

// Answered like messageBox(): the request is kept first, a handler takes precedence over queued
// answers, and with neither the unexpected-event handler is called and the dialog answers nothing.
std::optional<std::string> FakeWindowSystem::fileDialog(const FileDialogRequest& request) {
    record(Via::Call, DLG_RESPONSE, "fileDialog", request.initialName);
    fileDialogs.push_back(request);
    if (fileDialogHandler) {
        return fileDialogHandler(request);
    }
    if (fileDialogAnswers.empty()) {
        unexpectedHandler()("unexpected file dialog");
        return std::nullopt;
    }
    auto answer = fileDialogAnswers.front();
    fileDialogAnswers.pop_front();
    return answer;
}

// The work runs before this returns, so the calls it makes are recorded after the runAside row.
void FakeWindowSystem::runAside(const std::function<void()>& work) {
    record(Via::Call, DLG_RESPONSE, "runAside");
    work();
}

}  // namespace kx7::test
