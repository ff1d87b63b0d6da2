/*
 * Drives the whole program through its real Qt widgets. Each ProgramTest case hands run() a set of
 * steps, which run inside runProgram's modal loop once start-up's posted messages are handled.
 * When the steps are done, Exit ends the dialog, and a watchdog closes it if a step leaves it
 * open. Modal boxes such as the file dialog and message boxes are answered through answerModal;
 * each answer is set up before the click that brings its box up. TearDown then checks that no
 * prepared answer was left unused.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include "dialog/startup.h"
#include "qt/qt_platform.h"
#include "tests/qt/qt_test_support.h"
#include "tests/support/comma_locale.h"

// The whole program through its real widgets: start-up, the dialog procedure, the Save
// command with Qt's file dialog and message boxes, help, and the end of the dialog.

namespace kx7 {
namespace {

using test::afterQueued;
using test::answerModal;

// The title expected on the main window, the Save As dialog and the help window; message boxes
// carry CAPTION instead.
const QString TITLE = "ORV KX7 Create Installation Response File";
const QString CAPTION = "KX7 Create Installation Response File";

// Read in binary so the file's CRLF line ends are kept for byte-for-byte comparison; a missing
// file gives an empty string.
std::string golden() {
    std::ifstream file(KX7_TEST_DATA_DIR "/console-example.rsp", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<none>");
}

// Given to answerModal as the program's own dialog window.
bool isProgramDialog(QWidget* widget) {
    return dynamic_cast<QtDialogWindow*>(widget) != nullptr;
}

// Answers the Save As dialog by typing name, or cancels it when name is empty. When
// initialName is given, the dialog must start from it.
void answerFileDialog(const QString& name, std::optional<QString> initialName = std::nullopt) {
    answerModal(
        "Save As", [](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
        [=](QWidget* w) {
            // The predicate above has already checked the type, so the cast only narrows it.
            auto* dialog = static_cast<QFileDialog*>(w);
            EXPECT_EQ(dialog->windowTitle(), TITLE);
            if (initialName) {
                // value(0) gives an empty string when nothing is selected, so an empty selection
                // fails the check instead of crashing.
                EXPECT_EQ(dialog->selectedFiles().value(0), *initialName);
            }
            test::typeIntoFileDialog(dialog, name);
        },
        isProgramDialog);
}

// Answers a message box that shows text with key; then runs next, if any.
void answerMessageBox(const QString& text, Qt::Key key, std::function<void()> next = nullptr) {
    answerModal(
        "message box", [](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
        [=](QWidget* w) {
            auto* box = static_cast<QMessageBox*>(w);
            EXPECT_EQ(box->windowTitle(), CAPTION);
            EXPECT_EQ(box->text(), text);
            // next runs before the key is pressed. That lets a caller set up the answer for a box
            // that the key will bring up, such as the file dialog that comes back after No.
            if (next) {
                next();
            }
            QTest::keyClick(box, key);
        },
        isProgramDialog);
}

class ProgramTest : public ::testing::Test {
  protected:
    void TearDown() override { test::expectNoPendingAnswers(); }

    template <typename W>
    W* control(ControlId id) {
        // qobject_cast gives null when the control for id is of another widget type; the failure
        // names the id, but null is still returned.
        auto* widget = qobject_cast<W*>(platform_.dialog()->control(id));
        EXPECT_NE(widget, nullptr) << id;
        return widget;
    }

    // Gives an empty list for a control that is neither a combo box nor a list widget.
    QStringList itemTexts(ControlId id) {
        QStringList texts;
        if (auto* combo = qobject_cast<QComboBox*>(platform_.dialog()->control(id))) {
            for (int i = 0; i < combo->count(); ++i) {
                texts << combo->itemText(i);
            }
        } else if (auto* list = qobject_cast<QListWidget*>(platform_.dialog()->control(id))) {
            for (int i = 0; i < list->count(); ++i) {
                texts << list->item(i)->text();
            }
        }
        return texts;
    }

    int selectedCount() { return control<QListWidget>(LB_COMPONENTS)->selectedItems().size(); }

    void clickItem(int row) {
        auto* list = control<QListWidget>(LB_COMPONENTS);
        // Clicks the centre of the row's rectangle, which is in viewport coordinates, so the click
        // goes to the viewport and not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }

    void click(ControlId id) { QTest::mouseClick(platform_.dialog()->control(id), Qt::LeftButton); }

    // Runs steps inside the modal loop, after start-up's posted messages, then ends the
    // dialog with Exit; returns runProgram's result. A step that leaves the dialog open past
    // the timeout fails the test and closes it.
    int run(std::function<void()> steps) {
        afterQueued([this, steps] {
            steps();
            if (platform_.dialog()->isVisible()) {
                click(PB_EXIT);
            }
        });
        // A 20-second watchdog. Closing through defaultProcedure lets runProgram return, so a
        // stuck step fails the test instead of hanging it.
        QTimer::singleShot(20000, qApp, [this] {
            if (platform_.dialog() != nullptr && platform_.dialog()->isVisible()) {
                ADD_FAILURE() << "the dialog did not end";
                platform_.dialog()->defaultProcedure(Close{});
            }
        });
        return runProgram(platform_, CodeSet::ofUserLocale());
    }

    QtPlatform platform_;
};

TEST_F(ProgramTest, StartsWithTheSortedProductsTheFirstOneChosenAndTheDefaultOptions) {
    EXPECT_EQ(
        run([this] {
            auto* dialog = platform_.dialog();
            EXPECT_EQ(dialog->windowTitle(), TITLE);
            EXPECT_TRUE(dialog->isWindow());
            EXPECT_EQ(dialog->windowType(), Qt::Window) << "a window of its own in task bars";
            // The products are listed in sorted order, not in the order the core may hold them.
            EXPECT_EQ(itemTexts(CB_PRODUCT),
                      (QStringList{"++ConsoleProd++", "++GateFleetProd++", "++GateLoneProd++",
                                   "++HubProd++", "++KitProd++", "++LoneProd++", "++ReachProd++"}));
            EXPECT_EQ(control<QComboBox>(CB_PRODUCT)->currentText(), "++ConsoleProd++");
            EXPECT_EQ(itemTexts(LB_COMPONENTS), (QStringList{"++LensComp++", "++GuideComp++"}));
            EXPECT_EQ(selectedCount(), 0);
            EXPECT_TRUE(control<QCheckBox>(CK_UPDATE_CONFIG)->isChecked());
            EXPECT_FALSE(control<QCheckBox>(CK_SAVE_BACKUP)->isChecked());
            EXPECT_EQ(control<QLineEdit>(EF_FILE_DIRECTORY)->text(), "C:\\PENTAK");
            // The field takes what the core reads of it, 259 bytes, and no more.
            auto* field = control<QLineEdit>(EF_FILE_DIRECTORY);
            field->selectAll();
            QTest::keyClicks(field, "C:\\" + QString(300, u'x'));
            // "C:\" is 3 characters and 256 x's make 259, so the last 44 of the 300 typed x's are
            // dropped.
            EXPECT_EQ(field->text(), "C:\\" + QString(256, u'x'));
        }),
        0);
}

TEST_F(ProgramTest, ChoosingAnotherProductListsItsComponentsAndDropsTheSelection) {
    run([this] {
        // Selects a component first, so the test can show that changing the product clears the
        // selection.
        clickItem(1);
        ASSERT_EQ(selectedCount(), 1);
        auto* combo = control<QComboBox>(CB_PRODUCT);
        combo->setFocus();
        // Three steps down the sorted list go from ConsoleProd through GateFleetProd and
        // GateLoneProd to HubProd.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(combo, Qt::Key_Down);
        }
        EXPECT_EQ(combo->currentText(), "++HubProd++");
        EXPECT_EQ(itemTexts(LB_COMPONENTS),
                  (QStringList{"++ToolboxComp++", "++GaugeComp++", "++LensComp++", "++DeskComp++",
                               "++GuideComp++", "++CodeSetAComp++", "++CodeSetBComp++",
                               "++CodeSetCComp++", "++CodeSetDComp++"}));
        EXPECT_EQ(selectedCount(), 0);
    });
}

TEST_F(ProgramTest, EscapeAndTheCancelCommandLeaveTheDialogOpen) {
    run([this] {
        auto* dialog = platform_.dialog();
        QTest::keyClick(control<QListWidget>(LB_COMPONENTS), Qt::Key_Escape);
        // sendPostedEvents delivers the posted cancel command before the checks, so both Escape
        // and the command have had their chance to close the dialog.
        dialog->post(Command{DID_CANCEL});
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), dialog);
    });
}

// Each way of ending the dialog ends the program with 0; nothing is asked.
TEST_F(ProgramTest, ExitTheKeyboardsExitAndTheTitleBarEndTheProgramWithZero) {
    // Each way runs its own program on its own QtPlatform, not the fixture's, because each one
    // ends the dialog.
    const std::vector<std::pair<const char*, std::function<void(QtDialogWindow*)>>> ways{
        {"Exit clicked",
         [](QtDialogWindow* d) { QTest::mouseClick(d->control(PB_EXIT), Qt::LeftButton); }},
        {"Exit by keyboard",
         [](QtDialogWindow* d) {
             d->control(PB_SAVE)->setFocus();
             // Right moves the focus from Save to the next button, which Space then presses; the
             // test expects this to end the program like Exit.
             QTest::keyClick(d->control(PB_SAVE), Qt::Key_Right);
             QTest::keyClick(d->focusWidget(), Qt::Key_Space);
         }},
        {"title bar", [](QtDialogWindow* d) { d->close(); }},
    };
    for (const auto& [name, end] : ways) {
        QtPlatform platform;
        // The init-capture copies end into the lambda, because the lambda runs later, inside
        // runProgram.
        afterQueued([&platform, end = end] { end(platform.dialog()); });
        QTimer::singleShot(10000, qApp, [&platform, name = name] {
            if (platform.dialog() != nullptr && platform.dialog()->isVisible()) {
                ADD_FAILURE() << name << " did not end the dialog";
                platform.dialog()->defaultProcedure(Close{});
            }
        });
        EXPECT_EQ(runProgram(platform, CodeSet::ofUserLocale()), 0) << name;
        // Once runProgram returns, the platform must hold no dialog.
        EXPECT_EQ(platform.dialog(), nullptr) << name << ": torn down";
    }
}

TEST_F(ProgramTest, EnterInTheDirectoryFieldSavesAndARejectedDirectoryKeepsTheFocusThere) {
    run([this] {
        auto* field = control<QLineEdit>(EF_FILE_DIRECTORY);
        field->setFocus();
        // The empty answer cancels the file dialog; that the dialog came up at all shows that
        // Enter in the field ran Save.
        answerFileDialog("");  // the Save command ran: its file dialog came up
        QTest::keyClick(field, Qt::Key_Return);

        field->setText("A:\\PENTAK");
        auto* backup = control<QCheckBox>(CK_SAVE_BACKUP);
        backup->setFocus();
        // Enter on the checkbox also runs Save. The A: directory is refused with this message, and
        // the focus must go back to the directory field.
        answerMessageBox(
            "VPQ0001E: Invalid File directory entry. Enter a fully qualified OS/2 path name.",
            Qt::Key_Return);
        QTest::keyClick(backup, Qt::Key_Return);
        EXPECT_EQ(platform_.dialog()->focusWidget(), field);
        EXPECT_EQ(field->text(), "A:\\PENTAK");
    });
}

TEST_F(ProgramTest, SavesThroughTheRealWidgetsAndAsksBeforeOverwriting) {
    QTemporaryDir dir;
    const QString path = dir.filePath("console.rsp");
    std::string withBackup = golden();
    // The keyword is padded to 18 columns. The golden file has NO, and this test checks the backup
    // box, so the first save must have YES.
    const std::string backupNo = "SAVEBACKUP        = NO\r\n";  // the keyword padded to 18
    const auto at = withBackup.find(backupNo);
    ASSERT_NE(at, std::string::npos);
    withBackup.replace(at, backupNo.size(), "SAVEBACKUP        = YES\r\n");

    run([&] {
        // The first two components are the choices recorded in the golden file.
        clickItem(0);
        clickItem(1);
        click(CK_SAVE_BACKUP);
        answerFileDialog(path);
        click(PB_SAVE);
        EXPECT_EQ(contentOf(path), withBackup);

        // The same name again: Yes to the question replaces the file.
        click(CK_SAVE_BACKUP);
        answerFileDialog(path);
        answerMessageBox("VPQ0004E: Do you want to overwrite the file?", Qt::Key_Return);
        click(PB_SAVE);
        EXPECT_EQ(contentOf(path), golden());

        // No brings the file dialog back with the declined name; cancelling it writes nothing.
        click(CK_SAVE_BACKUP);
        answerFileDialog(path);
        // Answering No brings the file dialog back. The next step checks that it starts from the
        // declined name and cancels it, so the file keeps its last content.
        answerMessageBox("VPQ0004E: Do you want to overwrite the file?", Qt::Key_N,
                         [=] { answerFileDialog("", path); });
        click(PB_SAVE);
        EXPECT_EQ(contentOf(path), golden());
        EXPECT_TRUE(platform_.dialog()->isVisible());
    });
}

// Runs under a Shift_JIS and a GBK locale (see tests/CMakeLists.txt). The directory is
// checked and written in the locale's bytes: a trail byte 0x5C or 0x7C is no backslash and
// no vertical bar, a character the code set cannot hold is refused as it is typed, and the
// field takes the 259 bytes the core reads in whole characters.
TEST_F(ProgramTest, TheDirectoryIsCheckedAndWrittenInTheLocalesCodeSet) {
    if (std::getenv("KX7_TEST_DBCS_LOCALE") == nullptr) {
        GTEST_SKIP() << "runs under KX7_TEST_DBCS_LOCALE";
    }
    struct Case {
        const char* codeset;
        QString typed;
        std::optional<std::string> written;  // the FILE line's directory; none: rejected
    };
    const auto one = [](const char16_t* text) { return QString::fromUtf16(text); };
    const auto times = [](const char16_t* text, int count) {
        return QString::fromUtf16(text).repeated(count);
    };
    // Repeats a two-byte character count times. 128 pairs make 256 bytes, plus 3 for "C:\", giving
    // the 259 bytes the field takes; 200 typed characters are cut to 128 whole ones, never to half
    // a character.
    const auto bytes = [](const char* pair, int count) {
        std::string out;
        for (int i = 0; i < count; ++i) {
            out += pair;
        }
        return out;
    };
    // clang-format off
    //  codeset   typed                                 written
    const Case cases[] = {
        {"SHIFT_JIS", one(u"C:\\\u0401\\|x"),         std::nullopt},
        {"SHIFT_JIS", one(u"C:\\\u0401\\"),           std::nullopt},
        {"SHIFT_JIS", one(u"C:\\\u0401\\x"),          "C:\\\x84\x46\\x"},
        {"SHIFT_JIS", one(u"C:\\\u8868\\D"),          "C:\\\x95\x5C\\D"},
        {"SHIFT_JIS", one(u"C:\\\u30BD\\D"),          "C:\\\x83\x5C\\D"},
        {"SHIFT_JIS", one(u"C:\\\u8868"),             "C:\\\x95\x5C"},
        {"SHIFT_JIS", one(u"C:\\caf\u00E9\\x"),        "C:\\caf\\x"},  // refused as typed
        {"SHIFT_JIS", "C:\\" + times(u"\u65E5", 200), "C:\\" + bytes("\x93\xFA", 128)},
        {"GBK",       one(u"C:\\\u65E5\\|x"),         std::nullopt},
        {"GBK",       one(u"C:\\\u65E5\\\\D"),        std::nullopt},
        {"GBK",       one(u"C:\\\u65E5\\"),           std::nullopt},
        {"GBK",       one(u"C:\\\u65E5\\D"),          "C:\\\xC8\xD5\\D"},
        {"GBK",       one(u"C:\\\u4E57\\D"),          "C:\\\x81\x5C\\D"},
        {"GBK",       one(u"C:\\\u4E57"),             "C:\\\x81\x5C"},
        {"GBK",       one(u"C:\\\u4E85"),             "C:\\\x81\x7C"},
        {"GBK",       one(u"C:\\\u0E01x"),            "C:\\x"},
        {"GBK",       "C:\\" + times(u"\u65E5", 200), "C:\\" + bytes("\xC8\xD5", 128)},
    };
    // clang-format on
    const std::string codeset = nl_langinfo(CODESET);
    QTemporaryDir dir;
    // Every written row replaces just this line of the golden file; the rest must stay the same.
    const std::string fileLine = "FILE              = C:\\PENTAK\r\n";
    const std::string expected = golden();
    const auto at = expected.find(fileLine);
    ASSERT_NE(at, std::string::npos);
    int rows = 0;
    run([&] {
        clickItem(0);  // the choices of the expected file
        clickItem(1);
        auto* field = control<QLineEdit>(EF_FILE_DIRECTORY);
        for (const auto& c : cases) {
            // Only the rows for the current locale's code set run; rows counts them so that a
            // locale matching none of them fails at the end.
            if (codeset != c.codeset) {
                continue;
            }
            ++rows;
            SCOPED_TRACE(c.typed.toStdString());
            // Typed through an input method, as such text is.
            field->setFocus();
            field->selectAll();
            // The commit string replaces the selected text, as an input method would insert it,
            // instead of going through key events.
            QInputMethodEvent typing;
            typing.setCommitString(c.typed);
            QApplication::sendEvent(field, &typing);
            // Each row saves to its own numbered file, so a refused row can be checked as having
            // written nothing.
            const QString path = dir.filePath(QString::number(rows) + ".rsp");
            if (c.written) {
                answerFileDialog(path);
            } else {
                answerMessageBox(
                    "VPQ0001E: Invalid File directory entry. Enter a fully "
                    "qualified OS/2 path name.",
                    Qt::Key_Return);
            }
            click(PB_SAVE);
            // Checks that the answer set up for this row was used, before the next row sets up its
            // own.
            test::expectNoPendingAnswers();
            if (c.written) {
                std::string withDirectory = expected;
                withDirectory.replace(at, fileLine.size(),
                                      "FILE              = " + *c.written + "\r\n");
                EXPECT_EQ(contentOf(path), withDirectory);
            } else {
                EXPECT_FALSE(QFile::exists(path));
            }
        }
    });
    EXPECT_GT(rows, 0) << "no rows for " << codeset;
}

TEST_F(ProgramTest, HelpKeyAndHelpButtonShowTheDialogPanel) {
    run([this] {
        // The help instance needs the help file beside the test program; without it there is
        // nothing to show.
        ASSERT_NE(platform_.helpInstance(), nullptr) << "KX7RESP.HLP beside the test program";
        auto* list = control<QListWidget>(LB_COMPONENTS);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_F1);
        HelpWindow* help = platform_.helpInstance()->window();
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->isVisible());
        EXPECT_EQ(help->windowTitle(), TITLE);
        EXPECT_EQ(help->panel(), PANEL_DIALOG);
        EXPECT_TRUE(help->toPlainText().contains("Optional components"));
        // The help window is closed so that the Help button can be seen to show the same window
        // again, on the same panel.
        help->close();

        click(PB_HELP);
        EXPECT_TRUE(help->isVisible());
        EXPECT_EQ(help->panel(), PANEL_DIALOG);
    });
}

// Runs once more under a comma-decimal locale (see tests/CMakeLists.txt).
TEST_F(ProgramTest, NumbersAreFormattedAsInTheCLocaleAfterStartUp) {
    if (test::commaLocaleName() == nullptr) {
        GTEST_SKIP() << "runs under KX7_TEST_LOCALE";
    }
    // The test enters the comma-decimal locale before the program starts. The check inside run
    // shows that, after start-up, "%.1f" formats 1.5 as "1.5" and not with a comma.
    ASSERT_TRUE(test::enterCommaLocale());
    run([&] {
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 1.5);
        EXPECT_STREQ(probe, "1.5");
    });
    // Puts the C locale back so that later tests in this process do not run under the comma
    // locale.
    std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace kx7
