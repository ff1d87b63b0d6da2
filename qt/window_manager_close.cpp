/*
 * Catches the X client messages that ask to delete one widget's window and calls a callback in
 * their place, before Qt sees them. The constructor interns the two atoms on Qt's own X connection
 * and installs itself as an application-wide native event filter only when both exist; without
 * Qt's X interface, a connection or either atom it never installs, and every event passes by. Each
 * event then goes through nativeEventFilter, which claims only a matching delete request for the
 * watched window. The destructor removes the filter while the application object still exists.
 */
#include "qt/window_manager_close.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace kx7 {
namespace {

// The atom of `name` as the server knows it; 0 when it has none.
xcb_atom_t atomOf(xcb_connection_t* connection, const char* name) {
    // With only_if_exists set to 1 the server creates no atom, so a name it does not know comes
    // back as XCB_ATOM_NONE.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name);
    // The reply is malloc'd by xcb and freed with std::free; a failed request gives a null reply,
    // since the error pointer is nullptr, and so XCB_ATOM_NONE.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

WindowManagerClose::WindowManagerClose(QWidget* window, std::function<bool()> wanted,
                                       std::function<void()> closing)
    : window_(window), wanted_(std::move(wanted)), closing_(std::move(closing)) {
    // No GUI application, or one not on X, leaves x11 null and the constructor returns before
    // installing anything.
    const auto* x11 = qGuiApp != nullptr
                          ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                          : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) {
        return;
    }
    protocolsAtom_ = atomOf(x11->connection(), "WM_PROTOCOLS");
    deleteAtom_ = atomOf(x11->connection(), "WM_DELETE_WINDOW");
    if (protocolsAtom_ != XCB_ATOM_NONE && deleteAtom_ != XCB_ATOM_NONE) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

WindowManagerClose::~WindowManagerClose() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

bool WindowManagerClose::nativeEventFilter(const QByteArray& eventType, void* message,
                                           qintptr* /*result*/) {
    if (eventType != "xcb_generic_event_t" || window_ == nullptr) {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit of response_type marks an event sent by another client, as window managers send
    // these, so it is masked off: 0x80 | 33 becomes 33, XCB_CLIENT_MESSAGE.
    if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE) {
        return false;
    }
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    // Format 32 makes data32 the valid view of the payload; an internalWinId of 0 means the window
    // does not exist yet; when wanted_ returns false the request goes on to Qt unchanged.
    if (client->format != 32 || client->type != protocolsAtom_ ||
        client->data.data32[0] != deleteAtom_ || window_->internalWinId() == 0 ||
        client->window != static_cast<xcb_window_t>(window_->internalWinId()) || !wanted_()) {
        return false;
    }
    // Returning true after the callback keeps Qt from handling the same request.
    closing_();
    return true;
}

}  // namespace kx7
