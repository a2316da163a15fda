// The pill's window: a frameless, transparent tool window that stays on top and never
// takes the keyboard focus, showing qml/pill/PillView.qml, and its input mask, outside
// which clicks reach the windows below. On every workspace, out of taskbars and pagers.
// X11 (XWayland). Main thread only.
#pragma once

#include <QRectF>
#include <memory>

class QQmlEngine;
class QQuickView;
class QRegion;

namespace quillbay {

class PillViewModel;

namespace PillWindow {

// The window, hidden, its root given `viewModel`; nothing when the QML does not load.
std::unique_ptr<QQuickView> make(QQmlEngine& engine, PillViewModel& viewModel);

// Only `rect` (window coordinates) takes clicks and is drawn; an empty one takes none.
void setMask(QQuickView& window, const QRectF& rect);
// Only `shape` (window coordinates) takes clicks and is drawn; an empty one takes none.
void setShape(QQuickView& window, const QRegion& shape);

}  // namespace PillWindow
}  // namespace quillbay
