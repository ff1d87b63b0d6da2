#pragma once

#include <QPointer>
#include <QWidget>

#include "dialog/window_system.h"

namespace kx7 {

// The desktop on Qt: the program's own text tables, QMessageBox and the application's beep.
// Texts cross into Qt in the local 8-bit encoding.
class QtDesktop final : public Desktop {
  public:
    std::string loadString(ResourceId id, std::size_t bufferSize) override;
    std::string loadMessage(ResourceId id, std::size_t bufferSize) override;
    void alarm() override;
    // Application modal, centred over the dialog whoever owns it (on the screen before there
    // is a dialog), at least as wide as its caption; MBID_ERROR for a button combination
    // that has no Qt form.
    std::uint16_t messageBox(Owner owner, const std::string& text, const std::string& caption,
                             std::uint16_t windowId, std::uint16_t style) override;

    // The window that boxes are placed over, and that owns the boxes owned by the dialog.
    void setDialogWindow(QWidget* dialog) { dialog_ = dialog; }

  private:
    QPointer<QWidget> dialog_;
};

}  // namespace kx7
