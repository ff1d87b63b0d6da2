#pragma once

#include <QApplication>

#include <memory>

#include "dialog/startup.h"
#include "qt/help_instance.h"
#include "qt/qt_desktop.h"
#include "qt/qt_dialog_window.h"

namespace kx7 {

// Start-up's services on Qt. The application object gets the program's name as its only
// argument, so that nothing of the command line reaches Qt; an application object that
// already exists (in tests) is used as it is and outlives the platform.
class QtPlatform final : public Platform {
  public:
    QtPlatform();
    ~QtPlatform() override;

    Desktop& initialize() override;
    void createMessageQueue() override;
    std::optional<std::string> executablePath() override;
    bool createHelpInstance(const HelpInit& init) override;
    DialogWindow& loadDialog(DialogProcedure procedure, const CodeSet& codeSet) override;
    void addSwitchEntry(const SwitchEntry& entry) override;
    void associateHelpInstance() override;
    void processDialog() override;
    void destroyHelpInstance() override;
    void destroyMessageQueue() override;
    void terminate() override;

    QtDialogWindow* dialog() const { return dialog_.get(); }
    HelpInstance* helpInstance() const { return help_.get(); }

  private:
    char programName_[8] = "kx7resp";
    char* argv_[2] = {programName_, nullptr};
    int argc_ = 1;
    std::unique_ptr<QApplication> application_;
    QtDesktop desktop_;
    std::unique_ptr<HelpInstance> help_;
    std::unique_ptr<QtDialogWindow> dialog_;
};

}  // namespace kx7
