#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>

#include <functional>
#include <optional>

class QWidget;

namespace kx7 {

// The top-left corner for a window frame that asks to stand at frame: there when the whole
// frame lies on available, otherwise moved as little as it takes to lie on it. A frame larger
// than the area keeps its top-left corner on the area, so that its title bar stays in reach.
QPoint placedOn(const QRect& available, const QRect& frame);

// The frame that the window system draws round window, once the window system has framed it:
// until then, it may know none, or report none.
std::optional<QMargins> knownFrameMarginsOf(const QWidget* window);
// The frame once it is known; estimate stands in for it until then.
QMargins frameMarginsOf(const QWidget* window, const QMargins& estimate);
// A frame that is a title bar one line of window's text high: what stands in for a frame
// that nothing is known of.
QMargins titleBarOf(const QWidget* window);

// The frame round window, of the margins given.
QRect frameRectOf(const QWidget* window, const QMargins& margins);

// Puts window where its frame, of the margins given, has its top-left corner at topLeft. The
// window's own place is set, not its frame's: the window system keeps it whatever frame it
// draws, where a frame's place would be out by the frame while the window system has framed
// the window and Qt does not know it yet.
void placeFrameAt(QWidget* window, const QPoint& topLeft, const QMargins& margins);

// The area on which window's frame may lie: the available area of its screen.
QRect availableAreaOf(const QWidget* window);

// Keeps a shown window on the screen while the window system frames it. Until the window is
// active and its frame known, Qt's idea of where it stands may be out by the frame, so the
// window is placed again at each move, resize and activation; after that, only when its title
// bar has come to lie above the available area, where no user could reach it. Placing it when
// it is shown is the window's own business.
class FramePlacer final : public QObject {
  public:
    FramePlacer(QWidget* window, std::function<void()> place);

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* window_;
    std::function<void()> place_;
    bool settled_ = false;
    bool placing_ = false;
};

}  // namespace kx7
