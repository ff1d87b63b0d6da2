#pragma once

#include <QDialog>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "dialog/window_system.h"
#include "qt/locale_text.h"
#include "resources/dialog_template.h"

class QLabel;
class QPushButton;

namespace kx7 {

class WindowManagerClose;

// The program's dialog on Qt, built from the dialog template DLG_RESPONSE and laid out in
// dialog units of its font. Messages for the dialog procedure come from the widgets' signals
// and keys; posted messages wait in Qt's event queue and are handled in the order posted.
// Texts cross to and from the procedure as bytes in the locale's code set.
class QtDialogWindow final : public QDialog, public DialogWindow {
    Q_OBJECT

  public:
    QtDialogWindow(Desktop& desktop, DialogProcedure procedure, const CodeSet& codeSet,
                   QWidget* parent = nullptr);
    ~QtDialogWindow() override;

    // Delivers InitDialog; what the procedure posts waits for the modal loop.
    void initialize();
    // Where the default procedure hands help requests, with the control that had the focus;
    // without a handler they go nowhere.
    void setHelpHandler(std::function<void(ControlId)> handler) {
        helpHandler_ = std::move(handler);
    }
    // The widget of a control of the template; nullptr for an unknown identifier.
    QWidget* control(ControlId id) const;

    // DialogWindow
    Desktop& desktop() override { return desktop_; }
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
    void runAside(const std::function<void()>& work) override;

  public slots:
    // Escape and every other way of cancelling reach the procedure as the cancel command,
    // which does not end the dialog.
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // What enrolling a template item needs from the items before it.
    struct Enrolment {
        QLabel* label = nullptr;      // the label that names the next control
        QWidget* previous = nullptr;  // the control before, in Tab order
        bool groupStarts = true;      // the next control starts a group
    };

    void createControls();
    QWidget* makeWidget(const DialogItem& item);
    QPushButton* makePushButton(const DialogItem& item);
    void enroll(QWidget* widget, const DialogItem& item, Enrolment& enrolment);
    void placeControls();
    void placeOnScreen();
    void dispatch(const DialogMessage& message);
    void handlePosted(ControlId control, const ControlMessage& message);
    void closeRequested();
    ControlId focusedControl() const;
    bool moveFocusInGroup(QWidget* from, bool forward);

    Desktop& desktop_;
    DialogProcedure procedure_;
    LocaleText localeText_;
    std::map<ControlId, QWidget*> controls_;
    std::vector<QWidget*> templateOrder_;        // one widget per template item, labels included
    std::vector<std::vector<QWidget*>> groups_;  // the controls of each group that can take focus
    std::function<void(ControlId)> helpHandler_;
    bool ending_ = false;
    int busy_ = 0;                  // messages that the procedure is handling, nested
    bool closePending_ = false;     // a close came while busy
    std::optional<QFont> ownFont_;  // the font before any fitting to the screen
    std::unique_ptr<WindowManagerClose> windowManagerClose_;
};

}  // namespace kx7
