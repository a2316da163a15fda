/*
 * Turns plain model values into the tray item's text, the panel's rows and titles, and the panel's
 * rectangle. A missing reading arrives as an empty optional and ends as empty text or a left-out
 * row, so callers need no checks of their own. Time is passed in as `now`, which keeps the results
 * repeatable for the same input.
 */
#include "Quillbay/views/tray/tray_rules.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "Quillbay/base/qt_text.h"
#include "Quillbay/views/relative_date.h"
#include "Quillbay/views/view_text.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {

// 1,500,000,000 bytes gives 2 and 1,499,999,999 gives 1.
long long wholeGigabytes(std::int64_t bytes) {
  // Every 64-bit byte count divided by 10^9 fits a long long; llround rounds halves away.
  return std::llround(static_cast<double>(bytes) / 1'000'000'000);
}

QString trayFreeText(bool showsFree, const std::optional<VolumeStatus>& volume) {
  if (!showsFree || !volume) return {};
  return QString::number(wholeGigabytes(volume->free)) + QStringLiteral(" GB");
}

std::vector<StatusRow> statusRows(const StatusPanelState& state, Date now) {
  std::vector<StatusRow> rows;
  if (state.forecast) {
    const auto& forecast = *state.forecast;
    // The runway text wins when the forecast has one; otherwise the row falls back to the general
    // summary.
    const auto runway = forecast.runwayText();
    // Strictly under 14 days turns the row amber: 13 does, 14 does not. A forecast without a
    // threshold day stays mint.
    const bool soon = forecast.daysToThreshold && *forecast.daysToThreshold < 14;
    rows.push_back({StatusRow::Kind::forecast, qtText(runway ? *runway : forecast.summary()),
                    QStringLiteral("chart.line.downtrend.xyaxis"), soon});
  }
  if (state.safeBytes >= 1) {
    rows.push_back({StatusRow::Kind::safe,
                    bytesText(state.safeBytes) + QStringLiteral(" safe to clear right now"),
                    QStringLiteral("sparkles"), false});
  }
  if (state.lastReport) {
    // A negative cleared count is shown as zero bytes; the row itself stays, as it depends only on
    // a report being there.
    rows.push_back({StatusRow::Kind::lastClean,
                    QStringLiteral("Last cleanup ") + relativeDate(state.lastReport->date, now) +
                        QStringLiteral(" · ") + bytesText(std::max<std::int64_t>(state.lastReport->cleared, 0)) +
                        QStringLiteral(" cleared"),
                    QStringLiteral("checkmark.circle"), false});
  }
  if (state.flaggedSecurity > 0) {
    const int count = state.flaggedSecurity;
    rows.push_back({StatusRow::Kind::protection,
                    QString::number(count) + QStringLiteral(" protection item") +
                        (count == 1 ? QString() : QStringLiteral("s")) +
                        QStringLiteral(" worth a look"),
                    QStringLiteral("checkmark.shield"), true});
  }
  return rows;
}

QString panelTotalLine(const std::optional<VolumeStatus>& volume) {
  if (!volume) return {};
  return QStringLiteral("free of ") + bytesText(volume->total);
}

bool panelFoxEyesClosed(const StatusPanelState& state) {
  return !state.busy;
}

// 119 s after a clean gives true, 120 s gives false.
bool panelFoxHappy(const StatusPanelState& state, Date now) {
  if (!state.lastReport) return false;
  // A clean dated after now (a clock set back) counts as just finished.
  return now - state.lastReport->date < std::chrono::seconds(120);
}

QString panelTidyTitle(bool hasFindings) {
  return hasFindings ? QStringLiteral("Tidy safe items") : QStringLiteral("Scan & tidy safe items");
}

namespace {

// Like std::clamp, but a range turned upside down (a panel larger than the area) keeps
// the lower bound.
double fit(double value, double low, double high) {
  // The order matters: with low 0 and high -40, min gives at most -40 and max then lifts it to 0.
  return std::max(low, std::min(value, high));
}

}  // namespace

QRectF trayPanelRect(QSizeF panel, const std::optional<QRectF>& item, const QRectF& available) {
  // Never larger than the area: the panel's rows scroll instead.
  const double w = available.isEmpty() ? panel.width() : std::min(panel.width(), available.width());
  // An empty area sets no limit, as shrinking to it would leave a panel with no size.
  const double h =
      available.isEmpty() ? panel.height() : std::min(panel.height(), available.height());
  double x = available.right() - kTrayPanelGap - w;
  double y = available.top() + kTrayPanelGap;
  // Example: area 1440 × 900 at (0, 24), panel 320 × 400, item 24 × 24 at (1400, 0). The item's
  // centre gives x = 1412 - 160 = 1252, and its middle, 12, lies above the area's, 474, so y = 24
  // + 6 = 30. The fit below then pulls x back to 1440 - 320 = 1120 and leaves y alone.
  if (item && !item->isEmpty()) {
    x = item->center().x() - w / 2;
    const bool upper = item->center().y() < available.center().y();
    y = upper ? item->bottom() + kTrayPanelGap : item->top() - kTrayPanelGap - h;
  }
  // Needed after both placements: centring on an item near a screen edge can push the panel out of
  // the area.
  x = fit(x, available.left(), available.right() - w);
  y = fit(y, available.top(), available.bottom() - h);
  return {x, y, w, h};
}

}  // namespace quillbay
