// The tray's rules, pure functions of plain values.
//
// The tray item's text: the free space in whole decimal gigabytes ("123 GB") when the user
// asked for it and a reading exists. Pure functions of plain values; any thread.
//
// What the tray's panel shows, worked out from plain values so the view only binds: the
// header's size line and fox, the status rows, the activity rows' symbols and the tidy
// button. Pure functions of their inputs and `now`; any thread that does not write TZ.
//
// Where the tray's panel opens: beside the tray item when the tray reports where it is
// (below an item in the upper half of its screen, above one in the lower half, centred on
// it), else in the top-right corner of the available area; always kept inside that area.
// Qt's global coordinates. Pure; any thread.
#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "Quillbay/model/activity_log.h"
#include "Quillbay/views/history/history_rules.h"
#include "core/disk/space_forecast.h"
#include "core/platform/dates.h"
#include "core/platform/volume_status.h"

namespace quillbay {

// bytes ÷ 1,000,000,000, rounded to the nearest whole number, halves away from zero.
long long wholeGigabytes(std::int64_t bytes);

// "123 GB" (no grouping) when `showsFree` and a reading exists; empty otherwise, so the
// item shows only its icon.
QString trayFreeText(bool showsFree, const std::optional<VolumeStatus>& volume);

// The last clean as far as the panel cares: when, and what it cleared (less what was put
// back since). The measured change of free space is not it: other programs write meanwhile.
struct PanelClean {
  Date date{};
  std::int64_t cleared = 0;
};

// The model values the panel reads.
struct StatusPanelState {
  std::optional<VolumeStatus> volume;
  std::optional<SpaceForecast> forecast;
  std::int64_t safeBytes = 0;
  std::optional<PanelClean> lastReport;
  int flaggedSecurity = 0;  // protection findings worth a look
  bool hasFindings = false;
  bool busy = false;  // any scan part or a clean runs
};

struct StatusRow {
  enum class Kind { forecast, safe, lastClean, protection };
  Kind kind = Kind::safe;
  QString text;
  QString symbol;      // the symbol's name; the view maps it to a glyph
  bool amber = false;  // else mint

  bool operator==(const StatusRow&) const = default;
};

// Up to four rows in the order forecast, safe, last clean, protection; a row whose
// condition fails is left out.
std::vector<StatusRow> statusRows(const StatusPanelState& state, Date now);

// "free of 500 GB" under the header's size; empty without a reading.
QString panelTotalLine(const std::optional<VolumeStatus>& volume);
// The header's fox: eyes closed while nothing runs; happy for 120 s after a clean finished.
bool panelFoxEyesClosed(const StatusPanelState& state);
bool panelFoxHappy(const StatusPanelState& state, Date now);

// "Tidy safe items" with findings, else "Scan & tidy safe items"; disabled while busy.
QString panelTidyTitle(bool hasFindings);

// An activity line's symbol and tint are the history page's (activitySymbol,
// activityIsWarning in history_rules.h), shared with the pill.
// The panel lists the first five log lines, the pill's expanded panel the first two.
constexpr int kPanelActivityRows = 5;

constexpr double kTrayPanelWidth = 320;
// The gap between the panel and the tray item or the edges of the available area.
constexpr double kTrayPanelGap = 6;

// `available` is the screen's area without panels (the screen the item is on, else the
// primary one); an empty `item` counts as unknown. The panel is moved inside `available`
// where it fits; a panel larger than the area is shrunk to it (its rows scroll).
QRectF trayPanelRect(QSizeF panel, const std::optional<QRectF>& item, const QRectF& available);

}  // namespace quillbay
