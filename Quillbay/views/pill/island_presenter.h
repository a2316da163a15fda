// What the pill says, worked out from plain values so the view only binds: the compact
// row's trailing text, the expanded panel's headline, summary line, progress and buttons,
// and how many log lines it lists. Pure functions of their inputs and `now`; any thread
// that does not write TZ.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "Quillbay/model/island_activity.h"
#include "Quillbay/base/phase.h"
#include "core/platform/dates.h"
#include "core/platform/volume_status.h"

namespace quillbay {

// The model values the pill reads besides its activity.
struct IslandViewState {
  IslandActivity activity;
  std::optional<VolumeStatus> volume;
  std::int64_t safeBytes = 0;
  bool hasFindings = false;
  Phase scanPhase;
};

// The finished title the model uses when a scan found something to clear.
inline constexpr char kReadyToClear[] = "Ready to clear";

// "245G": free ÷ 1,000,000,000, halves away from zero, and "G"; empty without a reading.
QString islandGigabytesLabel(const std::optional<VolumeStatus>& volume);

// The compact row's text: working "45%" (p × 100 cut toward zero) or the title without a
// fraction; finished its bytes; alert the free bytes (empty without a reading); resting the
// gigabytes label; hidden empty.
QString islandTrailingText(const IslandActivity& activity,
                           const std::optional<VolumeStatus>& volume);

// The trailing text's colour: white 0.9 working, mint finished, amber alert, white 0.85
// (and the smaller font) resting.
enum class IslandTone { working, mint, amber, resting };
IslandTone islandTrailingTone(IslandActivity::Kind kind);

// The title for working, finished and alert; resting "<free> free", or "Quillbay" without
// a reading; hidden empty.
QString islandHeadline(const IslandViewState& state);
// The header's byte total: finished only, else empty.
QString islandHeaderBytes(const IslandActivity& activity);
// The summary line under the headline (see the table in the pill's rules).
QString islandRestingLine(const IslandViewState& state, Date now);
// The last scan relative to now when the scan phase is done, else "earlier".
QString islandLastScanText(const Phase& scanPhase, Date now);

// The progress ring's trimmed arc: max(p, 0.04) with a fraction; none means the spinner.
std::optional<double> islandRingFraction(const IslandActivity& activity);
// The expanded panel's progress bar while working: p (0 without one) at opacity 1 with a
// fraction and 0.3 without.
struct IslandProgressBar {
  double value = 0;
  double opacity = 0.3;
  bool operator==(const IslandProgressBar&) const = default;
};
IslandProgressBar islandProgressBar(const IslandActivity& activity);

// How many of the newest log lines the expanded panel lists: up to two, none while working.
int islandRecentCount(const IslandActivity& activity, int logEntries);

struct IslandButton {
  enum class Action { tidy, scan, open, dismiss };
  QString title;  // the dismiss button's accessible name
  bool primary = false;
  Action action = Action::open;
  bool operator==(const IslandButton&) const = default;
};
// The action row, in order; a spacer stands between "Open Quillbay" and the dismiss
// button. Empty while working: the progress bar stands there instead.
std::vector<IslandButton> islandButtons(const IslandViewState& state);

}  // namespace quillbay
