/*
 * Turns one activity, with the volume reading and scan state around it, into the words, tones,
 * progress and buttons the pill shows. Nothing is kept between calls: the activity's kind picks
 * the branch, and the current time comes in as an argument. The compact row and the expanded panel
 * have separate functions that must agree on what a kind means. A finished activity titled
 * kReadyToClear is the special case, since both the summary line and the button row test for that
 * title.
 */
#include "Quillbay/views/pill/island_presenter.h"
#include "Quillbay/views/view_text.h"

#include <algorithm>
#include <cmath>

#include "Quillbay/base/qt_text.h"
#include "Quillbay/views/tray/menu_bar_label.h"
#include "Quillbay/views/relative_date.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {
namespace {

using Kind = IslandActivity::Kind;

// p × 100 cut toward zero; nothing is clamped (1.05 reads 105), but a value that is not a
// number or lies beyond any percentage reads 0 rather than overflowing.
long long wholePercent(double fraction) {
  // The product is cut, not rounded, so 0.456 gives 45, and 0.29, whose product falls just under
  // 29, gives 28.
  const double percent = std::trunc(fraction * 100);
  // This test has to come before the cast, because converting a NaN or an out-of-range double to
  // an integer is undefined behaviour.
  if (!std::isfinite(percent) || std::fabs(percent) > 1e15) return 0;
  return static_cast<long long>(percent);
}

}  // namespace

QString islandGigabytesLabel(const std::optional<VolumeStatus>& volume) {
  if (!volume) return {};
  return QString::number(wholeGigabytes(volume->free)) + QStringLiteral("G");
}

QString islandTrailingText(const IslandActivity& activity,
                           const std::optional<VolumeStatus>& volume) {
  switch (activity.kind) {
    case Kind::working:
      if (activity.progress) return QString::number(wholePercent(*activity.progress)) + '%';
      return qtText(activity.title);
    case Kind::finished:
      return bytesText(activity.bytes);
    case Kind::alert:
      return volume ? bytesText(volume->free) : QString();
    case Kind::resting:
      return islandGigabytesLabel(volume);
    case Kind::hidden:
      return {};
  }
  // Reached only when the kind holds a value outside the enumerators; every named kind returns
  // above.
  return {};
}

IslandTone islandTrailingTone(IslandActivity::Kind kind) {
  switch (kind) {
    case Kind::finished:
      return IslandTone::mint;
    case Kind::alert:
      return IslandTone::amber;
    case Kind::resting:
    case Kind::hidden:
      return IslandTone::resting;
    case Kind::working:
      return IslandTone::working;
  }
  return IslandTone::working;
}

QString islandHeadline(const IslandViewState& state) {
  switch (state.activity.kind) {
    case Kind::working:
    case Kind::finished:
    case Kind::alert:
      return qtText(state.activity.title);
    case Kind::resting:
      if (!state.volume) return QStringLiteral("Quillbay");
      return bytesText(state.volume->free) + QStringLiteral(" free");
    case Kind::hidden:
      return {};
  }
  return {};
}

QString islandHeaderBytes(const IslandActivity& activity) {
  return activity.kind == Kind::finished ? bytesText(activity.bytes) : QString();
}

QString islandRestingLine(const IslandViewState& state, Date now) {
  const IslandActivity& activity = state.activity;
  switch (activity.kind) {
    case Kind::working:
    case Kind::alert:
      return qtText(activity.detail);
    case Kind::finished:
      if (activity.title == kReadyToClear) {
        return QStringLiteral("Caches and leftovers that rebuild themselves");
      }
      return activity.verified ? QStringLiteral("Removed or moved to the Trash")
                               : QStringLiteral("Moved to the Trash — you can put it back");
    case Kind::resting:
      // Zero or negative safeBytes falls through to the lines below, which tell findings with
      // nothing safe to clear from no findings at all.
      if (state.safeBytes >= 1) {
        return bytesText(state.safeBytes) + QStringLiteral(" safe to clear · last scan ") +
               islandLastScanText(state.scanPhase, now);
      }
      if (state.hasFindings) return QStringLiteral("Nothing urgent to clear");
      return QStringLiteral("Not scanned yet — a careful look takes about a minute");
    case Kind::hidden:
      return {};
  }
  return {};
}

QString islandLastScanText(const Phase& scanPhase, Date now) {
  // Only a done phase has its time read; for the others the caller's sentence ends in "last scan
  // earlier".
  if (scanPhase.kind != Phase::Kind::done) return QStringLiteral("earlier");
  return relativeDate(scanPhase.time, now);
}

std::optional<double> islandRingFraction(const IslandActivity& activity) {
  if (activity.kind != Kind::working || !activity.progress) return std::nullopt;
  // Only the low end is bounded: 0.01 draws as 0.04 so the arc stays visible, while 0.5 and even
  // 1.2 pass unchanged.
  return std::max(*activity.progress, 0.04);
}

IslandProgressBar islandProgressBar(const IslandActivity& activity) {
  if (activity.kind != Kind::working || !activity.progress) return {0, 0.3};
  return {*activity.progress, 1.0};
}

int islandRecentCount(const IslandActivity& activity, int logEntries) {
  if (activity.kind == Kind::working) return 0;
  // A log of 5 lists 2, a log of 1 lists 1, and a negative count lists none.
  return std::clamp(logEntries, 0, 2);
}

std::vector<IslandButton> islandButtons(const IslandViewState& state) {
  using Action = IslandButton::Action;
  const IslandActivity& activity = state.activity;
  std::vector<IslandButton> buttons;
  if (activity.kind == Kind::working) return buttons;
  const bool readyToClear = activity.kind == Kind::finished && activity.title == kReadyToClear;
  if (readyToClear || activity.kind == Kind::alert) {
    buttons.push_back({QStringLiteral("Tidy safe items"), true, Action::tidy});
  } else if (activity.kind == Kind::resting) {
    if (state.safeBytes >= 1) {
      buttons.push_back({QStringLiteral("Tidy ") + bytesText(state.safeBytes), true, Action::tidy});
    } else {
      buttons.push_back({QStringLiteral("Scan"), true, Action::scan});
    }
  }
  // Every kind except working ends with these two, so a finished activity with another title, or a
  // hidden one, gets them alone.
  buttons.push_back({QStringLiteral("Open Quillbay"), false, Action::open});
  buttons.push_back({QStringLiteral("Dismiss"), false, Action::dismiss});
  return buttons;
}

}  // namespace quillbay
