/*
 * Fits window rectangles to screens by clamping size first and position second. Both public
 * functions take the decoration off the available area before anything else, so they deal in
 * client sizes whose outer frame still has room.
 */
#include "Quillbay/shell/window_frame.h"

#include <algorithm>

namespace quillbay {

namespace {

long long overlap(const QRect& a, const QRect& b) {
  // The product is taken in long long so that two large int sides cannot overflow.
  const QRect common = a.intersected(b);
  return common.isEmpty() ? 0 : static_cast<long long>(common.width()) * common.height();
}

// `start` moved so that [start, start + length) lies within [low, high); the low edge wins
// when it cannot.
int fitted(int start, int length, int low, int high) {
  return std::max(low, std::min(start, high - length));
}

}  // namespace

QRect frameOnScreen(const QRect& frame, const QList<QRect>& screens, const QSize& minimum,
                    const QMargins& decoration) {
  if (screens.isEmpty()) return frame;
  const QRect outer = frame.marginsAdded(decoration);
  QRect screen = screens.front();
  long long most = 0;
  for (const QRect& candidate : screens) {
    // Strictly greater, so on equal overlap the earlier screen stays, and with no overlap the
    // first one does.
    if (long long area = overlap(outer, candidate); area > most) {
      most = area;
      screen = candidate;
    }
  }
  const QRect inner = screen.marginsRemoved(decoration);
  const int width = std::max(minimum.width(), std::min(frame.width(), inner.width()));
  const int height = std::max(minimum.height(), std::min(frame.height(), inner.height()));
  // The far edge is left + width because QRect::right() is one less. With no decoration, a 400
  // wide frame at x 900 on a 1000 wide screen at 0 moves to 600.
  return {fitted(frame.x(), width, inner.left(), inner.left() + inner.width()),
          fitted(frame.y(), height, inner.top(), inner.top() + inner.height()), width, height};
}

QSize windowMinimum(const QSize& designed, const QRect& available, const QMargins& decoration) {
  if (available.isEmpty()) return designed;
  const QRect inner = available.marginsRemoved(decoration);
  return {std::max(1, std::min(designed.width(), inner.width())),
          std::max(1, std::min(designed.height(), inner.height()))};
}

}  // namespace quillbay
