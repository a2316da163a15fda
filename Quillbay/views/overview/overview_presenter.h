// What the overview page shows, worked out from plain values so the QML only binds: the
// layout metrics, the volume line, headline and subtitle, the sphere's mode, the fox's mood
// and the orbit's progress. Pure functions of their inputs and `now`; any thread.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Quillbay/model/island_activity.h"
#include "Quillbay/base/phase.h"
#include "Quillbay/theme/fox_mascot.h"
#include "Quillbay/theme/particle_sphere.h"
#include "core/platform/dates.h"
#include "core/platform/volume_status.h"

namespace quillbay {

struct CleanReport;

// The last clean as far as the page cares: when it started and what it estimated.
struct RecentClean {
  Date date{};
  std::int64_t estimated = 0;

  static RecentClean of(const CleanReport& report);
  bool operator==(const RecentClean&) const = default;
};

// The model values the page's rules read.
struct OverviewState {
  std::optional<VolumeStatus> volume;
  Phase cleanPhase;
  Phase scanPhase;
  Phase deepPhase;
  Phase artifactPhase;
  bool busy = false;  // any scan part or a clean runs
  std::optional<RecentClean> lastReport;
  bool hasFindings = false;
  bool hasArtifacts = false;
  bool hasDeep = false;
  std::int64_t safeBytes = 0;
  IslandActivity island;
  std::optional<double> rawScanProgress;  // none while no scan part runs
};

struct OverviewMetrics {
  bool compact = false;
  double heroGap = 40;       // between the sphere block and the text column
  double textReserve = 400;  // width kept for the text column
  double sphereSize = 400;   // S, 200 to 400

  bool operator==(const OverviewMetrics&) const = default;
};

// Compact below 880 wide or 700 high; S = max(200, min(400, AW, AH)).
OverviewMetrics overviewMetrics(double width, double height);

// Findings, build output or a deep result exist.
bool overviewHasResults(const OverviewState& state);

// The name that stands for the startup disk: the home volume's label, else the last
// component of its mount point, else "Home" (the root's mount point has no component).
QString startupDiskName(const std::optional<std::string>& label, std::string_view mountPoint);

// "Home · 500 GB · 63% used"; the disk name alone without a reading. `diskName` is the home
// volume's label (the page's stand-in for the startup disk's fixed name).
QString volumeLine(const std::optional<VolumeStatus>& volume, const QString& diskName);
// The used share in whole percent, halves away from zero; 0 when total is below 1.
long long usedPercent(const VolumeStatus& volume);

QString overviewHeadline(const OverviewState& state, Date now);
QString overviewSubtitle(const OverviewState& state);

// free ÷ total with a reading whose total is above 0; otherwise 0.1.
double freeFraction(const std::optional<VolumeStatus>& volume);

ParticleSphere::Mode sphereMode(const OverviewState& state, Date now);
// "idle", "scanning", "cleaning" or "done": the name the sphere item takes.
QString sphereModeName(const ParticleSphere::Mode& mode);
// The cleaning progress, 0 for the other modes.
double sphereModeProgress(const ParticleSphere::Mode& mode);

// Never `idle`: the page asks only for running, happy and asleep.
FoxMascot::Mood foxMood(const OverviewState& state, Date now);

// A fraction 0 to 1, or none when nothing reports one.
std::optional<double> orbitProgress(const OverviewState& state);

}  // namespace quillbay
