#include "Quillbay/views/tray/tray_panel_placement.h"

#include <algorithm>

namespace quillbay {
namespace {

// Like std::clamp, but a range turned upside down (a panel larger than the area) keeps
// the lower bound.
double fit(double value, double low, double high) {
  return std::max(low, std::min(value, high));
}

}  // namespace

QRectF trayPanelRect(QSizeF panel, const std::optional<QRectF>& item, const QRectF& available) {
  const double w = panel.width();
  const double h = panel.height();
  double x = available.right() - kTrayPanelGap - w;
  double y = available.top() + kTrayPanelGap;
  if (item && !item->isEmpty()) {
    x = item->center().x() - w / 2;
    const bool upper = item->center().y() < available.center().y();
    y = upper ? item->bottom() + kTrayPanelGap : item->top() - kTrayPanelGap - h;
  }
  x = fit(x, available.left(), available.right() - w);
  y = fit(y, available.top(), available.bottom() - h);
  return {x, y, w, h};
}

}  // namespace quillbay
