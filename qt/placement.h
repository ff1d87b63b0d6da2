#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>

class QWidget;

namespace kx7 {

// The top-left corner for a window frame that asks to stand at frame: there when the whole
// frame lies on available, otherwise moved as little as it takes to lie on it. A frame larger
// than the area keeps its top-left corner on the area, so that its title bar stays in reach.
QPoint placedOn(const QRect& available, const QRect& frame);

// The frame that the window system draws round window, once it is known; until the window
// has been shown, the window system may know none, and estimate stands in for it.
QMargins frameMarginsOf(const QWidget* window, const QMargins& estimate);

// The area on which window's frame may lie: the available area of its screen.
QRect availableAreaOf(const QWidget* window);

}  // namespace kx7
