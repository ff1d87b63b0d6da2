#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include "qt/entry_field.h"
#include "qt/help_instance.h"
#include "qt/qt_desktop.h"
#include "qt/qt_dialog_window.h"
#include "resources/dialog_template.h"
#include "tests/qt/qt_test_support.h"

namespace kx7 {
namespace {

using test::afterQueued;
using test::answerModal;

// What the test procedure received, and what it does at InitDialog.
std::vector<DialogMessage> received;
std::function<void(DialogWindow&)> onInit;
std::function<void(DialogWindow&, const DialogMessage&)> onMessage;

bool recordingProcedure(DialogWindow& dialog, const DialogMessage& message) {
    received.push_back(message);
    if (std::holds_alternative<InitDialog>(message) && onInit) {
        onInit(dialog);
    }
    if (onMessage) {
        onMessage(dialog, message);
    }
    if (std::holds_alternative<Close>(message) || std::holds_alternative<Help>(message)) {
        return dialog.defaultProcedure(message);
    }
    return true;
}

template <typename M>
std::vector<M> receivedOf() {
    std::vector<M> out;
    for (const auto& message : received) {
        if (const auto* m = std::get_if<M>(&message)) {
            out.push_back(*m);
        }
    }
    return out;
}

std::vector<std::uint16_t> commandIds() {
    std::vector<std::uint16_t> ids;
    for (const auto& command : receivedOf<Command>()) {
        ids.push_back(command.id);
    }
    return ids;
}

std::vector<ControlId> helpControls() {
    std::vector<ControlId> ids;
    for (const auto& help : receivedOf<Help>()) {
        ids.push_back(help.control);
    }
    return ids;
}

// The number of bytes the directory field takes, in the locale's code set.
int byteLimitOf(QtDialogWindow& dialog) {
    auto* field = qobject_cast<QLineEdit*>(dialog.control(EF_FILE_DIRECTORY));
    const auto* validator = dynamic_cast<const EntryFieldValidator*>(field->validator());
    return validator != nullptr ? validator->byteLimit() : -1;
}

bool isDialogWindow(QWidget* widget) {
    return dynamic_cast<QtDialogWindow*>(widget) != nullptr;
}

class QtDialogWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        received.clear();
        onInit = nullptr;
        onMessage = nullptr;
    }
    void TearDown() override {
        onInit = nullptr;
        onMessage = nullptr;
        test::expectNoPendingAnswers();
    }

    // A shown dialog with the products inserted as the program inserts them.
    std::unique_ptr<QtDialogWindow> shownDialog() {
        auto dialog =
            std::make_unique<QtDialogWindow>(desktop_, recordingProcedure, CodeSet::named("UTF-8"));
        dialog->initialize();
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        QCoreApplication::sendPostedEvents();
        return dialog;
    }

    template <typename W>
    static W* widget(QtDialogWindow& dialog, ControlId id) {
        auto* w = qobject_cast<W*>(dialog.control(id));
        EXPECT_NE(w, nullptr) << "control " << id;
        return w;
    }

    QtDesktop desktop_;
};

TEST_F(QtDialogWindowTest, BuildsTheControlsOfTheTemplate) {
    auto dialog = shownDialog();
    EXPECT_EQ(dialog->windowTitle(), "ORV KX7 Create Installation Response File");

    struct Expected {
        ControlId id;
        const char* className;
        const char* text;
    };
    // clang-format off
    //  id                 className      text
    const Expected rows[] = {
        {CB_PRODUCT,        "QComboBox",   ""},
        {LB_COMPONENTS,     "QListWidget", ""},
        {EF_FILE_DIRECTORY, "QLineEdit",   "C:\\PENTAK"},
        {CK_UPDATE_CONFIG,  "QCheckBox",   "Update CONFIG.SYS"},
        {CK_SAVE_BACKUP,    "QCheckBox",   "Save backup if product is already installed"},
        {PB_SAVE,           "QPushButton", "Save..."},
        {PB_EXIT,           "QPushButton", "Exit"},
        {PB_HELP,           "QPushButton", "Help"},
    };
    // clang-format on
    for (const auto& row : rows) {
        QWidget* control = dialog->control(row.id);
        ASSERT_NE(control, nullptr) << row.id;
        EXPECT_STREQ(control->metaObject()->className(), row.className) << row.id;
        EXPECT_EQ(dialog->queryText(row.id, 100), row.text) << row.id;
    }
    EXPECT_FALSE(widget<QComboBox>(*dialog, CB_PRODUCT)->isEditable());
    EXPECT_EQ(widget<QListWidget>(*dialog, LB_COMPONENTS)->selectionMode(),
              QAbstractItemView::MultiSelection);
    EXPECT_FALSE(dialog->queryCheck(CK_UPDATE_CONFIG));
    EXPECT_FALSE(dialog->queryCheck(CK_SAVE_BACKUP));

    // Each label names the control after it.
    std::vector<std::pair<QString, QWidget*>> buddies;
    for (auto* label : dialog->findChildren<QLabel*>()) {
        buddies.emplace_back(label->text(), label->buddy());
    }
    const std::vector<std::pair<QString, QWidget*>> expectedBuddies{
        {"Product:", dialog->control(CB_PRODUCT)},
        {"Optional components:", dialog->control(LB_COMPONENTS)},
        {"File directory:", dialog->control(EF_FILE_DIRECTORY)},
    };
    EXPECT_EQ(buddies, expectedBuddies);
}

// A screen reader announces each control by its label's text, as the label shows it.
TEST_F(QtDialogWindowTest, EveryControlIsAnnouncedByTheTextThatNamesIt) {
    auto dialog = shownDialog();
    // clang-format off
    //  id                 name
    const std::pair<ControlId, QString> rows[] = {
        {CB_PRODUCT,        "Product:"},
        {LB_COMPONENTS,     "Optional components:"},
        {EF_FILE_DIRECTORY, "File directory:"},
        {CK_UPDATE_CONFIG,  "Update CONFIG.SYS"},
        {CK_SAVE_BACKUP,    "Save backup if product is already installed"},
        {PB_SAVE,           "Save..."},
        {PB_EXIT,           "Exit"},
        {PB_HELP,           "Help"},
    };
    // clang-format on
    for (const auto& [id, name] : rows) {
        QAccessibleInterface* accessible =
            QAccessible::queryAccessibleInterface(dialog->control(id));
        ASSERT_NE(accessible, nullptr) << id;
        EXPECT_EQ(accessible->text(QAccessible::Name), name) << id;
    }
}

TEST_F(QtDialogWindowTest, SaveIsTheDefaultButtonAndHelpTakesNoFocusWhenClicked) {
    auto dialog = shownDialog();
    dialog->control(CB_PRODUCT)->setFocus();
    EXPECT_TRUE(widget<QPushButton>(*dialog, PB_SAVE)->isDefault());
    EXPECT_FALSE(widget<QPushButton>(*dialog, PB_EXIT)->isDefault());
    auto* help = widget<QPushButton>(*dialog, PB_HELP);
    EXPECT_FALSE(help->isDefault());

    dialog->control(EF_FILE_DIRECTORY)->setFocus();
    QTest::mouseClick(help, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), dialog->control(EF_FILE_DIRECTORY));
    EXPECT_EQ(helpControls(), std::vector<ControlId>{EF_FILE_DIRECTORY});
}

// A line break in the directory would end the FILE line early and add lines of its own to the
// response file; a NUL would end the text that the check sees before the text that is
// written; a control of bidirectional text shows the characters in another order than the
// file gets them. Tab is the one control character that a path may hold.
TEST_F(QtDialogWindowTest, TheDirectoryFieldHoldsNoControlCharacterButTab) {
    auto dialog = shownDialog();
    dialog->post(EF_FILE_DIRECTORY, SetTextLimit{260});
    QCoreApplication::sendPostedEvents();
    auto* field = widget<QLineEdit>(*dialog, EF_FILE_DIRECTORY);
    field->setFocus();
    const char16_t raw[] =
        u"\u0000\u0001\t\u000B\u000C\r\n\u001B\u001F\u007F\u0080\u0085\u009F\u2028\u2029"
        u"\u200E\u200F\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069";
    const QString controls = QString::fromUtf16(raw, std::size(raw) - 1);

    field->clear();
    QApplication::clipboard()->setText("C:\\X" + controls + "COMP              = Y\n\\Z");
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_A);  // the cursor stands after what was pasted
    EXPECT_EQ(dialog->queryText(EF_FILE_DIRECTORY, 260), "C:\\X\tCOMP              = Y\\Za");

    // Text put in as a drop or an input method puts it, and text set by the program.
    field->setText("C:\\PEN");
    field->insert(controls + "TAK");
    EXPECT_EQ(dialog->queryText(EF_FILE_DIRECTORY, 260), "C:\\PEN\tTAK");
    field->setText("D:\\" + controls);
    EXPECT_EQ(dialog->queryText(EF_FILE_DIRECTORY, 260), "D:\\\t");

    // What stands beside the controls of bidirectional text stays, in the order typed; so do
    // the marks that only look like them.
    field->setText("C:\\dir\u202E1.2\u2069\u200D\u2060x");
    EXPECT_EQ(field->text(), "C:\\dir1.2\u200D\u2060x");
}

// The core reads 259 bytes of the field: the field takes no more, counted in the bytes the
// core gets, so that nothing is cut after the user has seen it and no character is split.
TEST_F(QtDialogWindowTest, TheDirectoryFieldTakesTheBytesTheCoreReadsInWholeCharacters) {
    auto dialog = shownDialog();
    dialog->post(EF_FILE_DIRECTORY, SetTextLimit{260});
    QCoreApplication::sendPostedEvents();
    auto* field = widget<QLineEdit>(*dialog, EF_FILE_DIRECTORY);
    field->setFocus();

    const auto times = [](const char16_t* text, int count) {
        return QString::fromUtf16(text).repeated(count);
    };
    struct Case {
        const char* name;
        QString before;  // the field's text, the cursor at its end
        QString pasted;
        QString expected;
    };
    // clang-format off
    //  name                       before                         pasted                  expected
    const Case cases[] = {
        {"one byte",               "C:\\x",                       QString(300, u'x'),     "C:\\x" + QString(255, u'x')},
        {"two bytes",              "C:\\x",                       times(u"\u00E9", 200),  "C:\\x" + times(u"\u00E9", 127)},
        {"three bytes",            "C:\\x",                       times(u"\u65E5", 200),  "C:\\x" + times(u"\u65E5", 85)},
        {"four bytes, two units",  "C:\\x",                       times(u"\U0001F600", 99), "C:\\x" + times(u"\U0001F600", 63)},
        {"one byte left",          "C:\\" + QString(255, u'y'),   times(u"\u00E9x", 2),   "C:\\" + QString(255, u'y')},
        {"full",                   "C:\\" + QString(256, u'y'),   "z",                    "C:\\" + QString(256, u'y')},
    };
    // clang-format on
    for (const auto& c : cases) {
        field->setText(c.before);
        field->end(false);
        QApplication::clipboard()->setText(c.pasted);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(field->text(), c.expected) << c.name;
        EXPECT_EQ(dialog->queryText(EF_FILE_DIRECTORY, 260), c.expected.toStdString()) << c.name;
        EXPECT_EQ(field->cursorPosition(), c.expected.size()) << c.name;
    }

    // A paste in the middle is cut, not what follows it.
    field->setText("C:\\" + QString(250, u'y') + "\\END");
    field->setCursorPosition(3);
    QApplication::clipboard()->setText(times(u"\u00E9", 5));
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "C:\\\u00E9" + QString(250, u'y') + "\\END");
    EXPECT_EQ(field->cursorPosition(), 4);

    // Typing at the limit stops, and leaves the typing before it to be undone.
    field->setText("C:\\" + QString(254, u'y'));
    field->end(false);
    QTest::keyClicks(field, "abc");
    EXPECT_EQ(field->text(), "C:\\" + QString(254, u'y') + "ab");
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "C:\\" + QString(254, u'y'));

    // A lower limit cuts what the field holds at once.
    field->setText("C:\\\u00E9yy");
    dialog->post(EF_FILE_DIRECTORY, SetTextLimit{6});
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(field->text(), "C:\\\u00E9y");
}

TEST_F(QtDialogWindowTest, SortedInsertionPlacesByBytesAndHandlesStayWithTheirItems) {
    std::vector<int> answers;
    onInit = [&](DialogWindow& dialog) {
        // clang-format off
        //  text         handle
        const std::pair<const char*, std::uint32_t> items[] = {
            {"b",        0},
            {"a",        1},
            {"B",        2},  // capitals sort before small letters
            {"\xC3\xA4", 3},  // bytes of 0x80 and above sort last
            {"ab",       4},
        };
        // clang-format on
        for (const auto& [text, handle] : items) {
            const int index = dialog.insertItem(CB_PRODUCT, LIT_SORTASCENDING, text);
            answers.push_back(index);
            dialog.setItemHandle(CB_PRODUCT, index, handle);
        }
    };
    auto dialog = shownDialog();

    EXPECT_EQ(answers, (std::vector<int>{0, 0, 0, 3, 2}));
    const std::vector<std::pair<std::string, std::uint32_t>> expected{
        {"B", 2}, {"a", 1}, {"ab", 4}, {"b", 0}, {"\xC3\xA4", 3}};
    std::vector<std::pair<std::string, std::uint32_t>> actual;
    for (int i = 0; i < 5; ++i) {
        actual.emplace_back(dialog->queryItemText(CB_PRODUCT, i, 100),
                            dialog->queryItemHandle(CB_PRODUCT, i));
    }
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(widget<QComboBox>(*dialog, CB_PRODUCT)->itemText(4), QString::fromUtf8("ä"));

    // Inserting selects nothing and tells the procedure nothing.
    EXPECT_EQ(dialog->querySelection(CB_PRODUCT, LIT_FIRST), LIT_NONE);
    EXPECT_TRUE(receivedOf<ControlNotify>().empty());

    EXPECT_FALSE(dialog->setItemHandle(CB_PRODUCT, 5, 9));
    EXPECT_EQ(dialog->queryItemHandle(CB_PRODUCT, 5), 0u);
    EXPECT_EQ(dialog->queryItemText(CB_PRODUCT, 0, 1), "");
    EXPECT_EQ(dialog->insertItem(EF_FILE_DIRECTORY, LIT_END, "x"), LIT_ERROR);
}

TEST_F(QtDialogWindowTest, ListInsertsAtTheEndOrAtAnIndexAndWalksItsSelection) {
    auto dialog = shownDialog();
    EXPECT_EQ(dialog->insertItem(LB_COMPONENTS, LIT_END, "one"), 0);
    EXPECT_EQ(dialog->insertItem(LB_COMPONENTS, LIT_END, "three"), 1);
    EXPECT_EQ(dialog->insertItem(LB_COMPONENTS, 1, "two"), 1);
    EXPECT_EQ(dialog->insertItem(LB_COMPONENTS, LIT_END, "four"), 3);

    auto* list = widget<QListWidget>(*dialog, LB_COMPONENTS);
    list->setFocus();
    // A click toggles one item and leaves the others alone; so does Space on the current one.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(3)).center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    QTest::keyClick(list, Qt::Key_Space);  // the current item, 0, again

    std::vector<int> selected;
    for (int i = dialog->querySelection(LB_COMPONENTS, LIT_FIRST); i != LIT_NONE;
         i = dialog->querySelection(LB_COMPONENTS, i)) {
        selected.push_back(i);
    }
    EXPECT_EQ(selected, (std::vector<int>{1, 3}));
    EXPECT_EQ(dialog->queryItemText(LB_COMPONENTS, 1, 100), "two");

    dialog->deleteAll(LB_COMPONENTS);
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(dialog->querySelection(LB_COMPONENTS, LIT_FIRST), LIT_NONE);
}

TEST_F(QtDialogWindowTest, PostedMessagesTakeEffectAfterTheCurrentMessageInTheOrderPosted) {
    struct Seen {
        int textLimit;
        bool checked;
    };
    std::vector<Seen> atNotify;
    QtDialogWindow dialog(desktop_, recordingProcedure, CodeSet::named("UTF-8"));
    onInit = [](DialogWindow& d) {
        d.insertItem(CB_PRODUCT, LIT_SORTASCENDING, "first");
        d.insertItem(CB_PRODUCT, LIT_SORTASCENDING, "second");
        d.post(CB_PRODUCT, SelectItem{0, true});
        d.post(EF_FILE_DIRECTORY, SetTextLimit{260});
        d.post(CK_UPDATE_CONFIG, SetCheck{1});
        d.post(Command{PB_EXIT});
    };
    onMessage = [&](DialogWindow&, const DialogMessage& message) {
        if (std::holds_alternative<ControlNotify>(message)) {
            atNotify.push_back({byteLimitOf(dialog), dialog.queryCheck(CK_UPDATE_CONFIG)});
        }
    };
    dialog.initialize();

    // Nothing posted has happened when InitDialog returns.
    EXPECT_EQ(dialog.querySelection(CB_PRODUCT, LIT_FIRST), LIT_NONE);
    EXPECT_FALSE(dialog.queryCheck(CK_UPDATE_CONFIG));
    EXPECT_EQ(received.size(), 1u);

    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(atNotify.size(), 1u);
    EXPECT_EQ(atNotify[0].textLimit, 32);  // the selection came first
    EXPECT_FALSE(atNotify[0].checked);
    // The core reads the field into a buffer of 260 bytes, its terminating NUL included.
    EXPECT_EQ(byteLimitOf(dialog), 259);
    EXPECT_TRUE(dialog.queryCheck(CK_UPDATE_CONFIG));
    ASSERT_EQ(received.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<ControlNotify>(received[1]));
    EXPECT_TRUE(std::holds_alternative<Command>(received[2]));
}

TEST_F(QtDialogWindowTest, ComboboxNotifiesEveryChangeOfSelectionFromCodeOrUser) {
    onInit = [](DialogWindow& d) {
        for (const char* text : {"a", "b", "c"}) {
            d.insertItem(CB_PRODUCT, LIT_SORTASCENDING, text);
        }
        d.post(CB_PRODUCT, SelectItem{0, true});
    };
    auto dialog = shownDialog();
    EXPECT_EQ(receivedOf<ControlNotify>().size(), 1u);

    auto* combo = widget<QComboBox>(*dialog, CB_PRODUCT);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(dialog->querySelection(CB_PRODUCT, LIT_FIRST), 1);
    dialog->post(CB_PRODUCT, SelectItem{2, true});
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(dialog->querySelection(CB_PRODUCT, LIT_FIRST), 2);
    // An item inserted before the selected one moves it without a notification.
    dialog->insertItem(CB_PRODUCT, LIT_SORTASCENDING, "0");
    EXPECT_EQ(dialog->querySelection(CB_PRODUCT, LIT_FIRST), 3);

    const auto notes = receivedOf<ControlNotify>();
    ASSERT_EQ(notes.size(), 3u);
    for (const auto& note : notes) {
        EXPECT_EQ(note.control, CB_PRODUCT);
        EXPECT_EQ(note.code, CBN_LBSELECT);
    }
}

TEST_F(QtDialogWindowTest, KeysAndButtonsReachTheProcedureAsCommandsAndHelpRequests) {
    onInit = [](DialogWindow& d) { d.insertItem(LB_COMPONENTS, LIT_END, "item"); };
    auto dialog = shownDialog();

    struct Case {
        ControlId focus;
        Qt::Key key;
        std::vector<std::uint16_t> commands;
        std::vector<ControlId> help;
    };
    // clang-format off
    //  focus              key             commands      help
    const Case cases[] = {
        {EF_FILE_DIRECTORY, Qt::Key_Return, {PB_SAVE},    {}},
        {EF_FILE_DIRECTORY, Qt::Key_Enter,  {PB_SAVE},    {}},
        {LB_COMPONENTS,     Qt::Key_Return, {PB_SAVE},    {}},
        {CK_SAVE_BACKUP,    Qt::Key_Return, {PB_SAVE},    {}},
        {CB_PRODUCT,        Qt::Key_Return, {PB_SAVE},    {}},
        {PB_EXIT,           Qt::Key_Return, {PB_EXIT},    {}},  // a focused button is pressed
        {PB_EXIT,           Qt::Key_Enter,  {PB_EXIT},    {}},
        {PB_HELP,           Qt::Key_Return, {},           {PB_HELP}},
        {PB_SAVE,           Qt::Key_Return, {PB_SAVE},    {}},
        {CK_UPDATE_CONFIG,  Qt::Key_Enter,  {PB_SAVE},    {}},
        {PB_EXIT,           Qt::Key_Space,  {PB_EXIT},    {}},
        {LB_COMPONENTS,     Qt::Key_Escape, {DID_CANCEL}, {}},
        {EF_FILE_DIRECTORY, Qt::Key_Escape, {DID_CANCEL}, {}},
        {LB_COMPONENTS,     Qt::Key_F1,     {},           {LB_COMPONENTS}},
        {CK_UPDATE_CONFIG,  Qt::Key_F1,     {},           {CK_UPDATE_CONFIG}},
    };
    // clang-format on
    for (const auto& c : cases) {
        received.clear();
        QWidget* focus = dialog->control(c.focus);
        focus->setFocus();
        QTest::keyClick(focus, c.key);
        EXPECT_EQ(commandIds(), c.commands) << "key " << c.key << " on " << c.focus;
        EXPECT_EQ(helpControls(), c.help) << "key " << c.key << " on " << c.focus;
        EXPECT_TRUE(dialog->isVisible()) << "key " << c.key << " on " << c.focus;
    }

    received.clear();
    QTest::mouseClick(dialog->control(PB_SAVE), Qt::LeftButton);
    QTest::mouseClick(dialog->control(PB_EXIT), Qt::LeftButton);
    EXPECT_EQ(commandIds(), (std::vector<std::uint16_t>{PB_SAVE, PB_EXIT}));
}

// A slow disk must not freeze the window: while the work runs elsewhere, the dialog's thread
// goes on handling its events (here a timer, in the program its repaints), and the pointer
// shows that input waits. The work ends only once the timer has run.
TEST_F(QtDialogWindowTest, WorkAsideRunsOnAnotherThreadWhileTheLoopGoesOn) {
    auto dialog = shownDialog();
    std::promise<void> ticked;
    std::optional<Qt::CursorShape> cursorMeanwhile;
    QTimer::singleShot(0, qApp, [&] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        cursorMeanwhile = cursor != nullptr ? cursor->shape() : Qt::ArrowCursor;
        ticked.set_value();
    });
    std::thread::id workThread;
    bool done = false;

    dialog->runAside([&] {
        workThread = std::this_thread::get_id();
        ticked.get_future().wait();
        done = true;
    });

    EXPECT_TRUE(done) << "runAside returns once the work has finished";
    EXPECT_NE(workThread, std::this_thread::get_id());
    EXPECT_EQ(cursorMeanwhile, Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the pointer is as it was after";
}

// The window manager's close, while a save runs, ends the dialog once the save is done: not
// in the middle of it, and not never.
TEST_F(QtDialogWindowTest, ACloseDuringASaveEndsTheDialogOnceTheSaveIsDone) {
    QtDialogWindow dialog(desktop_, recordingProcedure, CodeSet::named("UTF-8"));
    bool openAfterSave = false;
    onMessage = [&](DialogWindow& d, const DialogMessage& message) {
        const auto* command = std::get_if<Command>(&message);
        if (command == nullptr || command->id != PB_SAVE) {
            return;
        }
        std::promise<void> closed;
        QTimer::singleShot(0, qApp, [&] {
            dialog.close();  // as the window manager's close arrives
            closed.set_value();
        });
        d.runAside([&] { closed.get_future().wait(); });
        openAfterSave = dialog.isVisible();
    };
    dialog.initialize();
    afterQueued([&] { QTest::mouseClick(dialog.control(PB_SAVE), Qt::LeftButton); });
    QTimer::singleShot(5000, &dialog, [&] { dialog.done(1); });  // a safety net only
    EXPECT_EQ(dialog.exec(), 0);
    EXPECT_TRUE(openAfterSave);
    EXPECT_EQ(receivedOf<Close>().size(), 1u);
}

TEST_F(QtDialogWindowTest, OnlyCloseEndsTheModalLoop) {
    QtDialogWindow dialog(desktop_, recordingProcedure, CodeSet::named("UTF-8"));
    dialog.initialize();
    bool escapeLeftItOpen = false;
    afterQueued([&] {
        QTest::keyClick(&dialog, Qt::Key_Escape);
        dialog.reject();
        escapeLeftItOpen = dialog.isVisible();
        dialog.close();  // the title bar's close button
    });
    QTimer::singleShot(5000, &dialog, [&] { dialog.done(1); });  // a safety net only
    EXPECT_EQ(dialog.exec(), 0);
    EXPECT_TRUE(escapeLeftItOpen);
    EXPECT_EQ(commandIds(), (std::vector<std::uint16_t>{DID_CANCEL, DID_CANCEL}));
    EXPECT_EQ(receivedOf<Close>().size(), 1u);
}

// Tab goes from tab stop to tab stop in template order. The labels "Optional components:" and
// "File directory:" start groups as the controls "Product:" and "Save..." do: the arrow keys
// move the focus from a check box or a button round its group, and keep their own meaning in
// the list, the combobox and the entry field.
TEST_F(QtDialogWindowTest, TabFollowsTheTemplateAndArrowsMoveWithinEachGroup) {
    onInit = [](DialogWindow& d) {
        d.insertItem(CB_PRODUCT, LIT_END, "a");
        d.insertItem(CB_PRODUCT, LIT_END, "b");
        d.insertItem(LB_COMPONENTS, LIT_END, "x");
        d.insertItem(LB_COMPONENTS, LIT_END, "y");
        d.post(CB_PRODUCT, SelectItem{0, true});
    };
    auto dialog = shownDialog();
    const auto step = [&dialog](Qt::Key key) {
        QTest::keyClick(dialog->focusWidget(), key);
        return dialog->focusWidget();
    };
    const auto c = [&dialog](ControlId id) { return dialog->control(id); };
    dialog->control(CB_PRODUCT)->setFocus();
    std::vector<QWidget*> tabs;
    for (int i = 0; i < 6; ++i) {
        tabs.push_back(step(Qt::Key_Tab));
    }
    EXPECT_EQ(tabs,
              (std::vector<QWidget*>{c(LB_COMPONENTS), c(EF_FILE_DIRECTORY), c(CK_UPDATE_CONFIG),
                                     c(CK_SAVE_BACKUP), c(PB_SAVE), c(CB_PRODUCT)}));

    struct Case {
        ControlId from;
        std::vector<Qt::Key> keys;
        std::vector<ControlId> focus;  // after each key
    };
    using K = Qt::Key;
    // clang-format off
    //  from              keys                                                    focus
    const Case cases[] = {
        {PB_SAVE,          {K::Key_Right, K::Key_Right, K::Key_Right, K::Key_Left}, {PB_EXIT, PB_HELP, PB_SAVE, PB_HELP}},
        {PB_EXIT,          {K::Key_Up, K::Key_Down, K::Key_Down},                 {PB_SAVE, PB_EXIT, PB_HELP}},
        {CK_UPDATE_CONFIG, {K::Key_Down, K::Key_Down},                            {CK_SAVE_BACKUP, EF_FILE_DIRECTORY}},
        {CK_SAVE_BACKUP,   {K::Key_Right, K::Key_Left, K::Key_Up},                {EF_FILE_DIRECTORY, EF_FILE_DIRECTORY, EF_FILE_DIRECTORY}},
        {CK_UPDATE_CONFIG, {K::Key_Up},                                           {EF_FILE_DIRECTORY}},
        {LB_COMPONENTS,    {K::Key_Down, K::Key_Up, K::Key_Right},                {LB_COMPONENTS, LB_COMPONENTS, LB_COMPONENTS}},
        {CB_PRODUCT,       {K::Key_Down, K::Key_Up},                              {CB_PRODUCT, CB_PRODUCT}},
    };
    // clang-format on
    for (const auto& k : cases) {
        c(k.from)->setFocus();
        std::vector<ControlId> focus;
        for (const Qt::Key key : k.keys) {
            QWidget* at = step(key);
            ControlId id = 0;
            for (const ControlId candidate :
                 {CB_PRODUCT, LB_COMPONENTS, EF_FILE_DIRECTORY, CK_UPDATE_CONFIG, CK_SAVE_BACKUP,
                  PB_SAVE, PB_EXIT, PB_HELP}) {
                if (c(candidate) == at) {
                    id = candidate;
                }
            }
            focus.push_back(id);
        }
        EXPECT_EQ(focus, k.focus) << "from " << k.from;
    }

    // Inside the list, the combobox and the field the arrows do their own work.
    c(LB_COMPONENTS)->setFocus();
    auto* list = widget<QListWidget>(*dialog, LB_COMPONENTS);
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 1);
    c(CB_PRODUCT)->setFocus();
    QTest::keyClick(c(CB_PRODUCT), Qt::Key_Down);
    EXPECT_EQ(dialog->querySelection(CB_PRODUCT, LIT_FIRST), 1);
    auto* field = widget<QLineEdit>(*dialog, EF_FILE_DIRECTORY);
    field->setFocus();
    field->setCursorPosition(0);
    QTest::keyClick(field, Qt::Key_Right);
    EXPECT_EQ(field->cursorPosition(), 1);
    EXPECT_EQ(step(Qt::Key_Tab), c(CK_UPDATE_CONFIG));
}

// Every control inside the client area, none over another, and each label's text level with
// its one-line control, at the default font and at a larger one.
TEST_F(QtDialogWindowTest, LayoutFollowsTheFontWithoutOverlapOrClipping) {
    auto dialog = shownDialog();
    const QSize defaultSize = dialog->size();
    const double defaultHeight = dialog->fontMetrics().height();
    for (double scale : {1.0, 1.5, 2.0}) {
        QFont font = QApplication::font();
        font.setPointSizeF(font.pointSizeF() * scale);
        dialog->setFont(font);
        const QRect client = dialog->rect();
        std::vector<QWidget*> controls;
        for (auto* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible()) {
                controls.push_back(child);
            }
        }
        ASSERT_EQ(controls.size(), DialogItems.size());
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const QRect r = controls[i]->geometry();
            EXPECT_TRUE(client.contains(r))
                << scale << ": " << controls[i]->metaObject()->className();
            if (!qobject_cast<QListWidget*>(controls[i])) {  // a list scrolls
                EXPECT_GE(r.height(), controls[i]->minimumSizeHint().height())
                    << scale << ": " << controls[i]->metaObject()->className();
            }
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                EXPECT_FALSE(r.intersects(controls[j]->geometry()))
                    << scale << ": " << controls[i]->metaObject()->className() << " over "
                    << controls[j]->metaObject()->className();
            }
        }
        for (auto* label : dialog->findChildren<QLabel*>()) {
            const QRect text = label->geometry();
            const QRect control = label->buddy()->geometry();
            if (qobject_cast<QListWidget*>(label->buddy())) {
                EXPECT_EQ(text.top(), control.top()) << scale;
                EXPECT_EQ(label->heightForWidth(text.width()), 2 * label->fontMetrics().height())
                    << "the label wraps onto two lines";
                continue;
            }
            const int textCentre = text.top() + label->fontMetrics().height() / 2;
            EXPECT_NEAR(textCentre, control.center().y(), 2)
                << scale << ": " << label->text().toStdString();
        }
        const double ratio = dialog->fontMetrics().height() / defaultHeight;
        EXPECT_NEAR(dialog->height(), defaultSize.height() * ratio, 2 + ratio) << scale;
    }
}

// A font made for Japanese gives an average width of its full-width characters; the dialog
// units come from the Latin letters of the template's texts in that font as in any other, so
// that the labels stay beside their fields. The default font is laid out as it always was.
TEST_F(QtDialogWindowTest, DialogUnitsAreNoWiderThanTheLatinLettersOfTheFont) {
    auto dialog = shownDialog();
    const auto latinAverage = [](const QFont& font) {
        return QFontMetricsF(font).horizontalAdvance(
                   "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") /
               52;
    };
    QFont wide("VL PGothic", 9);  // fonts-vlgothic, for the tests
    ASSERT_EQ(QFontInfo(wide).family(), "VL PGothic");
    ASSERT_GT(QFontMetricsF(wide).averageCharWidth(), 1.5 * latinAverage(wide));
    dialog->setFont(wide);
    EXPECT_NEAR(dialog->width(), 290 * latinAverage(wide) / 4, 1);

    QFont dejaVu("DejaVu Sans", 9);
    dialog->setFont(dejaVu);
    EXPECT_NEAR(dialog->width(), 290 * QFontMetricsF(dejaVu).averageCharWidth() / 4, 1);
}

// Set for the run on a screen too small for the dialog at its own font (tests/CMakeLists.txt).
bool onSmallScreen() {
    return qEnvironmentVariableIsSet("KX7_TEST_SMALL_SCREEN");
}

QRect availableArea(const QWidget* window) {
    return window->screen()->availableGeometry();
}

// Whether frame lies on available; a frame larger than available, which no smaller size
// could make fit, starts at its top-left corner in that direction.
bool liesOn(const QRect& available, const QRect& frame) {
    const auto along = [](int start, int length, int areaStart, int areaLength) {
        return length > areaLength ? start == areaStart
                                   : start >= areaStart && start + length <= areaStart + areaLength;
    };
    return along(frame.x(), frame.width(), available.x(), available.width()) &&
           along(frame.y(), frame.height(), available.y(), available.height());
}

// Where the dialog fits at its own font, it stands where the template places it: its frame's
// lower-left corner 24 and 32 dialog units from the screen's.
TEST_F(QtDialogWindowTest, TheDialogStandsWhereTheTemplatePlacesIt) {
    auto dialog = shownDialog();
    const QRect available = availableArea(dialog.get());
    const QRect frame = dialog->frameGeometry();
    EXPECT_TRUE(available.contains(frame));
    EXPECT_EQ(dialog->font(), QApplication::font());
    const QFontMetricsF metrics(dialog->font());
    EXPECT_NEAR(frame.left(), available.left() + 24 * metrics.averageCharWidth() / 4, 1);
    EXPECT_NEAR(frame.top(), available.bottom() + 1 - (32 + 157) * metrics.height() / 8, 1);
}

// Runs on a screen too small for the dialog (tests/CMakeLists.txt).
TEST_F(QtDialogWindowTest, OnASmallScreenTheDialogIsMadeSmallerToLieWhollyOnIt) {
    if (!onSmallScreen()) {
        GTEST_SKIP() << "runs on a small screen";
    }
    auto dialog = shownDialog();
    const QRect available = availableArea(dialog.get());
    const QRect frame = dialog->frameGeometry();
    EXPECT_TRUE(available.contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_LT(dialog->font().pointSizeF(), QApplication::font().pointSizeF());
    // As large as the screen takes it.
    EXPECT_TRUE(frame.width() > 0.85 * available.width() ||
                frame.height() > 0.85 * available.height())
        << frame.width() << "x" << frame.height();
}

class QtDesktopTest : public ::testing::Test {
  protected:
    void TearDown() override { test::expectNoPendingAnswers(); }

    QtDesktop desktop_;
};

TEST_F(QtDesktopTest, MessageBoxesShowTheirStyleAndReturnTheButtonPressed) {
    struct Case {
        std::uint16_t style;
        Qt::Key key;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        std::uint16_t result;
    };
    const auto yesNo = QMessageBox::Yes | QMessageBox::No;
    // clang-format off
    //  style   key             icon                   buttons          result
    const Case cases[] = {
        {0x4040, Qt::Key_Return, QMessageBox::Critical, QMessageBox::Ok, MBID_OK},
        {0x4040, Qt::Key_Escape, QMessageBox::Critical, QMessageBox::Ok, MBID_OK},
        {0x4014, Qt::Key_Return, QMessageBox::Question, yesNo,           MBID_YES},
        {0x4014, Qt::Key_Escape, QMessageBox::Question, yesNo,           MBID_NO},
        {0x4014, Qt::Key_N,      QMessageBox::Question, yesNo,           MBID_NO},
    };
    // clang-format on
    for (const auto& c : cases) {
        bool shown = false;
        answerModal(
            "message box", [](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
            [&](QWidget* w) {
                auto* box = static_cast<QMessageBox*>(w);
                shown = true;
                EXPECT_EQ(box->windowTitle(), "KX7 caption");
                EXPECT_EQ(box->text(), "VPQ0001E: 50% & <b>done</b>");
                EXPECT_EQ(box->textFormat(), Qt::PlainText);
                EXPECT_TRUE(box->findChild<QLabel*>("qt_msgbox_label")->isVisible());
                EXPECT_EQ(box->icon(), c.icon);
                EXPECT_EQ(box->standardButtons(), c.buttons);
                EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
                EXPECT_EQ(box->parentWidget(), nullptr);
                EXPECT_EQ(box->defaultButton(),
                          box->button(c.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes
                                                                           : QMessageBox::Ok));
                QTest::keyClick(box, c.key);
            },
            isDialogWindow);
        EXPECT_EQ(desktop_.messageBox(HWND_DESKTOP, "VPQ0001E: 50% & <b>done</b>", "KX7 caption", 0,
                                      c.style),
                  c.result)
            << std::hex << c.style << " key " << c.key;
        EXPECT_TRUE(shown);
    }
}

// A file name of thousands of characters has no place to break a line: the box shows it
// whole, wrapped at any character, scrolled where it must be, and lies on the screen.
TEST_F(QtDesktopTest, AVeryLongTextIsShownWholeInABoxOnTheScreen) {
    const std::string text = "VPQ0002E: Error saving file /tmp/" + std::string(12000, 'n') +
                             ".rsp. Try a different name.";
    bool shown = false;
    answerModal(
        "message box", [](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
        [&](QWidget* w) {
            auto* box = static_cast<QMessageBox*>(w);
            shown = true;
            EXPECT_TRUE(availableArea(box).contains(box->frameGeometry()));
            EXPECT_EQ(box->text().toStdString(), text);
            auto* view = box->findChild<QTextEdit*>();
            ASSERT_NE(view, nullptr);
            EXPECT_TRUE(view->isVisible());
            EXPECT_EQ(view->toPlainText().toStdString(), text);
            EXPECT_LE(view->document()->size().width(), view->viewport()->width());
            EXPECT_FALSE(box->findChild<QLabel*>("qt_msgbox_label")->isVisible());
            // The text takes the focus, read-only, so that the keys scroll it; Enter still
            // presses the box's button.
            EXPECT_EQ(box->focusWidget(), view);
            EXPECT_TRUE(view->isReadOnly());
            QScrollBar* scroll = view->verticalScrollBar();
            EXPECT_TRUE(QTest::qWaitFor([&] { return scroll->maximum() > 0; }))
                << "a text taller than the screen";
            QTest::keyClick(view, Qt::Key_Down);
            const int afterLine = scroll->value();
            EXPECT_GT(afterLine, 0);
            QTest::keyClick(view, Qt::Key_PageDown);
            EXPECT_GT(scroll->value(), afterLine);
            QTest::keyClick(view, Qt::Key_Return);
        },
        isDialogWindow);
    EXPECT_EQ(desktop_.messageBox(HWND_DESKTOP, text, "caption", 0, 0x4040), MBID_OK);
    EXPECT_TRUE(shown);
}

// Whatever its text, every box opens centred over the dialog, as far as the screen allows, in
// the same place each time, and shows its whole caption.
TEST_F(QtDialogWindowTest, EveryMessageBoxOpensCentredOverTheDialog) {
    auto dialog = shownDialog();
    desktop_.setDialogWindow(dialog.get());
    const QRect available = availableArea(dialog.get());
    dialog->move(available.left() + available.width() / 3,
                 available.top() + available.height() / 4);
    const std::string caption = "KX7 Create Installation Response File";
    const std::string name = "/tmp/" + std::string(300, 'n') + ".rsp";
    struct Case {
        const char* what;
        std::string text;
        std::uint16_t style;
    };
    const Case cases[] = {
        {"512", "VPQ0001E: Invalid File directory entry. Enter a fully qualified OS/2 path name.",
         0x4040},
        {"515", "VPQ0004E: Do you want to overwrite the file?", 0x4014},
        {"513", "VPQ0002E: Error saving file " + name + ". Try a different name.", 0x4040},
    };
    for (const Case& c : cases) {
        std::vector<QRect> frames;
        for (int time = 0; time < 2; ++time) {
            answerModal(
                c.what, [](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                [&](QWidget* w) {
                    frames.push_back(w->frameGeometry());
                    QFont bold = w->font();
                    bold.setBold(true);
                    EXPECT_GT(w->width(), QFontMetrics(bold).horizontalAdvance(w->windowTitle()))
                        << c.what;
                    QTest::keyClick(w, Qt::Key_Escape);
                },
                isDialogWindow);
            desktop_.messageBox(HWND_DESKTOP, c.text, caption, 0, c.style);
        }
        ASSERT_EQ(frames.size(), 2u) << c.what;
        EXPECT_EQ(frames[0], frames[1]) << c.what;
        EXPECT_TRUE(liesOn(available, frames[0])) << c.what;
        // Centred over the dialog, then moved onto the area as little as it takes.
        QRect expected = frames[0];
        expected.moveCenter(dialog->frameGeometry().center());
        expected.moveLeft(
            std::clamp(expected.left(), available.left(),
                       std::max(available.left(), available.right() + 1 - expected.width())));
        expected.moveTop(
            std::clamp(expected.top(), available.top(),
                       std::max(available.top(), available.bottom() + 1 - expected.height())));
        const QPoint offset = frames[0].topLeft() - expected.topLeft();
        EXPECT_LE(offset.manhattanLength(), 2) << c.what << ": " << offset.x() << "," << offset.y();
    }
}

TEST_F(QtDesktopTest, UnknownButtonCombinationIsAnError) {
    EXPECT_EQ(desktop_.messageBox(HWND_DESKTOP, "text", "caption", 0, 0x0003), MBID_ERROR);
}

TEST_F(QtDesktopTest, LoadsTheProgramsTextsCutToTheBuffer) {
    EXPECT_EQ(desktop_.loadString(IDS_TITLE, 100), "ORV KX7 Create Installation Response File");
    EXPECT_EQ(desktop_.loadString(IDS_TITLE, 4), "ORV");
    EXPECT_EQ(desktop_.loadMessage(MSG_CONFIRM_OVERWRITE, 100),
              "VPQ0004E: Do you want to overwrite the file?");
    EXPECT_EQ(desktop_.loadMessage(999, 100), "");
}

class QtFileDialogTest : public QtDialogWindowTest {
  protected:
    // Answers the Save As dialog: checks its title and initial name, then types name (or
    // cancels when name is empty).
    static void answerFileDialog(const QString& expectedSelection, const QString& name) {
        answerModal(
            "file dialog", [](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
            [=](QWidget* w) {
                auto* fileDialog = static_cast<QFileDialog*>(w);
                EXPECT_EQ(fileDialog->windowTitle(), "Title 400");
                EXPECT_EQ(fileDialog->acceptMode(), QFileDialog::AcceptSave);
                EXPECT_TRUE(fileDialog->testOption(QFileDialog::DontConfirmOverwrite));
                EXPECT_EQ(fileDialog->selectedFiles().value(0), expectedSelection);
                test::typeIntoFileDialog(fileDialog, name);
            },
            isDialogWindow);
    }
};

TEST_F(QtFileDialogTest, SaveAsStartsFromTheNameAndReturnsTheChoiceWithoutAskingItself) {
    QTemporaryDir dir;
    const QString existing = dir.filePath("existing.rsp");
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    auto dialog = shownDialog();

    answerFileDialog(existing, existing);
    EXPECT_EQ(dialog->fileDialog({0xA01, "Title 400", existing.toStdString()}),
              existing.toStdString());

    const QString fresh = dir.filePath("new.rsp");
    answerFileDialog(existing, fresh);
    EXPECT_EQ(dialog->fileDialog({0xA01, "Title 400", existing.toStdString()}),
              fresh.toStdString());

    answerFileDialog(existing, "");
    EXPECT_EQ(dialog->fileDialog({0xA01, "Title 400", existing.toStdString()}), std::nullopt);
}

// The Save As dialog asks to be centred: over the dialog, as far as the screen allows.
TEST_F(QtFileDialogTest, TheFileDialogIsCentredOverTheDialog) {
    auto dialog = shownDialog();
    QRect middle = dialog->frameGeometry();
    middle.moveCenter(availableArea(dialog.get()).center());
    dialog->move(middle.topLeft());
    QRect frame;
    answerModal(
        "file dialog", [](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
        [&](QWidget* w) {
            frame = w->frameGeometry();
            test::typeIntoFileDialog(static_cast<QFileDialog*>(w), "");
        },
        isDialogWindow);
    EXPECT_EQ(dialog->fileDialog({FDS_CENTER | FDS_SAVEAS_DIALOG, "Title 400", ""}), std::nullopt);
    EXPECT_TRUE(liesOn(availableArea(dialog.get()), frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    if (!onSmallScreen()) {
        const QPoint offset = frame.center() - dialog->frameGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
    }
}

TEST(HelpInstanceTest, NeedsAReadableLibrary) {
    QTemporaryDir dir;
    const HelpInit missing{"title", dir.filePath("KX7RESP.HLP").toStdString()};
    EXPECT_EQ(HelpInstance::create(missing), nullptr);
    const HelpInit directory{"title", dir.path().toStdString()};
    EXPECT_EQ(HelpInstance::create(directory), nullptr);
}

TEST(HelpInstanceTest, ShowsThePanelInAWindowTitledWithTheHelpTitle) {
    QTemporaryDir dir;
    const QString path = dir.filePath("KX7RESP.HLP");
    QFile library(path);
    ASSERT_TRUE(library.open(QIODevice::WriteOnly));
    QByteArray html = "<html><body><h2><a name=\"950\"></a>Dialog</h2>";
    for (int i = 0; i < 200; ++i) {
        html += "<p>Line of text.</p>";
    }
    html += "<h2><a name=\"1001\"></a>Error saving</h2><p>What to do.</p></body></html>";
    library.write(html);
    library.close();

    auto help = HelpInstance::create({"Help title", path.toStdString()});
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->window(), nullptr);
    help->showPanel(1001);
    ASSERT_NE(help->window(), nullptr);
    EXPECT_TRUE(help->window()->isVisible());
    EXPECT_EQ(help->window()->windowTitle(), "Help title");
    EXPECT_EQ(help->window()->panel(), 1001);
    const int atSaveFailed = help->window()->verticalScrollBar()->value();
    help->showPanel(950);
    EXPECT_EQ(help->window()->panel(), 950);
    EXPECT_LT(help->window()->verticalScrollBar()->value(), atSaveFailed / 10);
}

}  // namespace
}  // namespace kx7
