/*
 * Derives what the overview page shows from an OverviewState and the current time. Headline,
 * subtitle, sphere and fox are ladders of checks where the first match wins, with running work
 * ahead of recent results, so the order of the checks is part of the behaviour. Their time windows
 * differ: with nothing running, a report 50 seconds old that cleared some bytes still makes the
 * fox happy, while the sphere is idle again.
 */
#include "Quillbay/views/overview/overview_presenter.h"
#include "Quillbay/views/view_text.h"

#include <algorithm>
#include <cmath>

#include "core/clean/clean_report.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {
namespace {

// now − date in seconds; a date after now gives a negative age. Doubles cannot overflow.
double ageSeconds(Date date, Date now) {
  return secondsSince1970(now) - secondsSince1970(date);
}

// False without a report. An age equal to the limit is already too old, while a report dated after
// now has a negative age and counts as young.
bool reportYoungerThan(const OverviewState& state, Date now, double seconds) {
  return state.lastReport && ageSeconds(state.lastReport->date, now) < seconds;
}

QString label(const Phase& phase) {
  return QString::fromStdString(phase.label);
}

}  // namespace

RecentClean RecentClean::of(const CleanReport& report) {
  return {report.date, report.estimated};
}

// At 1000 by 800 the width leaves 1000 − 96 − 40 − 400 = 464 and the height 520, so the cap makes
// the sphere 400. At 860 by 640 the layout is compact and leaves 376 and 340, so it is 340.
OverviewMetrics overviewMetrics(double width, double height) {
  OverviewMetrics metrics;
  metrics.compact = height < 700 || width < 880;
  metrics.heroGap = metrics.compact ? 28 : 40;
  metrics.textReserve = metrics.compact ? 360 : 400;
  const double availableWidth = width - 96 - metrics.heroGap - metrics.textReserve;
  const double availableHeight = metrics.compact ? height - 300 : height - 280;
  metrics.sphereSize = std::max(200.0, std::min({400.0, availableWidth, availableHeight}));
  return metrics;
}

bool overviewHasResults(const OverviewState& state) {
  return state.hasFindings || state.hasArtifacts || state.hasDeep;
}

QString startupDiskName(const std::optional<std::string>& label, std::string_view mountPoint) {
  if (label && !label->empty()) return QString::fromStdString(*label);
  while (mountPoint.ends_with('/')) mountPoint.remove_suffix(1);
  // "/Volumes/Data/" gives "Data". For "/" the loop leaves an empty view; rfind returns npos,
  // which wraps to 0 when 1 is added, so substr stays in range and the name becomes "Home".
  const std::string_view last = mountPoint.substr(mountPoint.rfind('/') + 1);
  if (!last.empty()) return QString::fromUtf8(last.data(), static_cast<qsizetype>(last.size()));
  return QStringLiteral("Home");
}

long long usedPercent(const VolumeStatus& volume) {
  if (volume.total < 1) return 0;
  // Free space above the total counts as 0 used. With a total of 1000 and 4 free, 99.6 rounds to
  // 100.
  const double used = static_cast<double>(std::max<std::int64_t>(volume.total - volume.free, 0));
  return std::llround(used / static_cast<double>(volume.total) * 100);
}

QString volumeLine(const std::optional<VolumeStatus>& volume, const QString& diskName) {
  if (!volume) return diskName;
  return diskName + QStringLiteral(" · ") + bytesText(volume->total) + QStringLiteral(" · ") +
         QString::number(usedPercent(*volume)) + QStringLiteral("% used");
}

QString overviewHeadline(const OverviewState& state, Date now) {
  // Wins even while a clean runs; the usedFraction call further down relies on the volume being
  // there.
  if (!state.volume) return QStringLiteral("Quillbay");
  if (state.cleanPhase.isRunning()) return QStringLiteral("Making room.");
  if (state.busy) return QStringLiteral("Taking a careful look.");
  if (reportYoungerThan(state, now, 180) && state.lastReport->estimated > 0) {
    return bytesText(state.lastReport->estimated) + QStringLiteral(" cleared.");
  }
  if (!overviewHasResults(state)) {
    // usedFraction is 0 for a total of 0 or less, which reads as plenty of room.
    const double used = state.volume->usedFraction();
    // The higher limit has to come first, since 0.92 also passes 0.75.
    if (used >= 0.9) return QStringLiteral("Your computer is nearly full.");
    if (used >= 0.75) return QStringLiteral("Your computer is filling up.");
    return QStringLiteral("Plenty of room.");
  }
  if (state.safeBytes < 1) return QStringLiteral("Nothing urgent to clear.");
  return bytesText(state.safeBytes) + QStringLiteral(" can go safely.");
}

QString overviewSubtitle(const OverviewState& state) {
  if (state.cleanPhase.isRunning()) return label(state.cleanPhase);
  if (state.scanPhase.isRunning()) {
    // The label is the recipe just checked ("Browser Caches"), but before the first one
    // finishes it is the scan's own sentence ("Looking for caches"), which reads as it is.
    const QString scanning = label(state.scanPhase);
    // Only the first word is tested: "Looking for caches" stays unchanged, "Browser Caches"
    // becomes "Checking browser caches".
    if (scanning.section(QLatin1Char(' '), 0, 0).endsWith(QLatin1String("ing"))) return scanning;
    return QStringLiteral("Checking ") + scanning.toLower();
  }
  if (state.deepPhase.isRunning()) return label(state.deepPhase);
  if (state.artifactPhase.isRunning()) return label(state.artifactPhase);
  if (overviewHasResults(state)) {
    return QStringLiteral(
        "Measured just now, in real disk blocks. Nothing is removed until you confirm.");
  }
  return QStringLiteral(
      "A careful look at caches, build output and agent leftovers. Nothing is removed until "
      "you confirm.");
}

double freeFraction(const std::optional<VolumeStatus>& volume) {
  // An unknown or zero total gives a fixed 0.1, which also avoids dividing by zero.
  if (!volume || volume->total <= 0) return 0.1;
  return static_cast<double>(volume->free) / static_cast<double>(volume->total);
}

ParticleSphere::Mode sphereMode(const OverviewState& state, Date now) {
  if (state.cleanPhase.isRunning()) {
    return ParticleSphere::Cleaning{state.cleanPhase.progress.value_or(0)};
  }
  if (state.busy) return ParticleSphere::Scanning{};
  // Unlike the headline and the fox, this ignores the estimated bytes, so a report with an
  // estimate of 0 also shows Done.
  if (reportYoungerThan(state, now, 20)) return ParticleSphere::Done{};
  return ParticleSphere::Idle{};
}

QString sphereModeName(const ParticleSphere::Mode& mode) {
  if (std::holds_alternative<ParticleSphere::Cleaning>(mode)) return QStringLiteral("cleaning");
  if (std::holds_alternative<ParticleSphere::Scanning>(mode)) return QStringLiteral("scanning");
  if (std::holds_alternative<ParticleSphere::Done>(mode)) return QStringLiteral("done");
  return QStringLiteral("idle");
}

double sphereModeProgress(const ParticleSphere::Mode& mode) {
  const auto* cleaning = std::get_if<ParticleSphere::Cleaning>(&mode);
  return cleaning ? cleaning->progress : 0;
}

FoxMascot::Mood foxMood(const OverviewState& state, Date now) {
  if (state.busy) return FoxMascot::Mood::running;
  if (reportYoungerThan(state, now, 120) && state.lastReport->estimated > 0) {
    return FoxMascot::Mood::happy;
  }
  if (!overviewHasResults(state)) return FoxMascot::Mood::asleep;
  // Reached only when there are results, so a scan that leaves none keeps the fox asleep even just
  // after it ends.
  if (state.scanPhase.kind == Phase::Kind::done && ageSeconds(state.scanPhase.time, now) < 30) {
    return FoxMascot::Mood::happy;
  }
  return FoxMascot::Mood::asleep;
}

std::optional<double> orbitProgress(const OverviewState& state) {
  // A clean without a known progress returns nullopt and does not fall through to the island or
  // scan values; sphereMode uses 0 in that case.
  if (state.cleanPhase.isRunning()) return state.cleanPhase.progress;
  if (state.island.kind == IslandActivity::Kind::working) return state.island.progress;
  return state.rawScanProgress;
}

}  // namespace quillbay
