// Where the tray's panel opens: beside the tray item when the tray reports where it is
// (below an item in the upper half of its screen, above one in the lower half, centred on
// it), else in the top-right corner of the available area; always kept inside that area.
// Qt's global coordinates. Pure; any thread.
#pragma once

#include <QRectF>
#include <QSizeF>
#include <optional>

namespace quillbay {

constexpr double kTrayPanelWidth = 320;
// The gap between the panel and the tray item or the edges of the available area.
constexpr double kTrayPanelGap = 6;

// `available` is the screen's area without panels (the screen the item is on, else the
// primary one); an empty `item` counts as unknown. The panel is moved inside `available`
// where it fits; a panel larger than the area keeps its top-left corner in it.
QRectF trayPanelRect(QSizeF panel, const std::optional<QRectF>& item, const QRectF& available);

}  // namespace quillbay
