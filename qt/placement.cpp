#include "qt/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace kx7 {
namespace {

int placedOn(int wanted, int length, int first, int available) {
    if (length >= available) {
        return first;
    }
    return std::clamp(wanted, first, first + available - length);
}

}  // namespace

QPoint placedOn(const QRect& available, const QRect& frame) {
    return {placedOn(frame.x(), frame.width(), available.x(), available.width()),
            placedOn(frame.y(), frame.height(), available.y(), available.height())};
}

QMargins frameMarginsOf(const QWidget* window, const QMargins& estimate) {
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    const QMargins known(client.left() - frame.left(), client.top() - frame.top(),
                         frame.right() - client.right(), frame.bottom() - client.bottom());
    return known.isNull() ? estimate : known;
}

QRect availableAreaOf(const QWidget* window) {
    const QScreen* screen = window->screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

}  // namespace kx7
