#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace kx7 {

// The window manager's request to close a window (WM_DELETE_WINDOW), taken as it arrives
// from the X server. Qt drops such a request for a window that a modal window blocks, so that
// a close of the dialog while one of its boxes is open would be lost; here it reaches the
// dialog whatever is open. Off X, where there is no such request, it does nothing.
class WindowManagerClose final : public QAbstractNativeEventFilter {
  public:
    // `closing` is called for every request to close `window`, in place of Qt's close event,
    // while `wanted` says so; other requests go on to Qt.
    WindowManagerClose(QWidget* window, std::function<bool()> wanted,
                       std::function<void()> closing);
    ~WindowManagerClose() override;
    WindowManagerClose(const WindowManagerClose&) = delete;
    WindowManagerClose& operator=(const WindowManagerClose&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    QPointer<QWidget> window_;
    std::function<bool()> wanted_;
    std::function<void()> closing_;
    std::uint32_t protocolsAtom_ = 0;  // WM_PROTOCOLS; 0 off X
    std::uint32_t deleteAtom_ = 0;     // WM_DELETE_WINDOW
};

}  // namespace kx7
