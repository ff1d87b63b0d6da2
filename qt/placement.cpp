/*
 * Keeps a top-level window's frame inside its screen's available area. placedOn clamps a frame
 * rectangle, and knownFrameMarginsOf derives the frame margins from frameGeometry and geometry, or
 * gives nothing while the window system has not reported them. FramePlacer filters the window's
 * own events and calls the place callback on each move, resize or activation until the window is
 * active with a known frame. After that it places the window again only when the frame's top rises
 * above the available area.
 */
#include "qt/placement.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace kx7 {
namespace {

// With wanted 900, length 300, first 0 and available 1000, the result is clamped to 700; a frame
// at least as long as the area is pinned to first.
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

std::optional<QMargins> knownFrameMarginsOf(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    // Qt reports no frame, or an impossible one, while the window system is framing the window.
    const bool possible = margins.left() >= 0 && margins.top() >= 0 && margins.right() >= 0 &&
                          margins.bottom() >= 0 && frame.contains(client);
    // Zero margins also count as unknown.
    if (margins.isNull() || !possible) {
        return std::nullopt;
    }
    return margins;
}

QMargins frameMarginsOf(const QWidget* window, const QMargins& estimate) {
    return knownFrameMarginsOf(window).value_or(estimate);
}

QMargins titleBarOf(const QWidget* window) {
    // An estimate only: a title bar one line of the window's font high, with no side or bottom
    // border.
    return {0, QFontMetrics(window->font()).height(), 0, 0};
}

QRect frameRectOf(const QWidget* window, const QMargins& margins) {
    return window->geometry().marginsAdded(margins);
}

void placeFrameAt(QWidget* window, const QPoint& topLeft, const QMargins& margins) {
    // setGeometry places the client area, so the frame's top-left is shifted by the margins.
    window->setGeometry(QRect(topLeft + QPoint(margins.left(), margins.top()), window->size()));
}

QRect availableAreaOf(const QWidget* window) {
    // Falls back to the primary screen, and to an empty rectangle when there is no screen.
    const QScreen* screen = window->screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

FramePlacer::FramePlacer(QWidget* window, std::function<void()> place)
    : QObject(window), window_(window), place_(std::move(place)) {
    window->installEventFilter(this);
}

bool FramePlacer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) {
        return false;
    }
    const QEvent::Type type = event->type();
    if (type == QEvent::Hide) {
        // A hidden window is placed again on its next show.
        settled_ = false;
    } else if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowActivate) &&
               window_->isVisible()) {
        // place_ moves and resizes the window, which sends these events again; placing_ keeps that
        // from recursing.
        if (placing_) {
            return false;  // the moves and resizes of placing the window
        }
        const std::optional<QMargins> frame = knownFrameMarginsOf(window_);
        placing_ = true;
        if (!settled_) {
            place_();
            // Until the window is active and its frame is known, every move, resize or activation
            // places it again.
            settled_ = window_->isActiveWindow() && frame.has_value();
        } else if (frame && frameRectOf(window_, *frame).top() < availableAreaOf(window_).top()) {
            place_();
        }
        placing_ = false;
    }
    return false;
}

}  // namespace kx7
