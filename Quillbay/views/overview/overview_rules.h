// The overview page's rules, worked out from plain values so the QML only binds: the
// layout metrics, the volume line, headline and subtitle, the sphere's mode, the fox's mood
// and the orbit's progress; the bottom row's shape, orb title and buttons; the summary rows
// (their texts, figures and actions) and the feature tiles; and whether the access banner
// shows. Pure functions of their inputs and `now`; any thread.
#pragma once

#include <QColor>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Quillbay/base/phase.h"
#include "Quillbay/model/page.h"
#include "Quillbay/model/pill_activity.h"
#include "Quillbay/theme/fox_mascot.h"
#include "Quillbay/theme/particle_sphere.h"
#include "core/disk/growth.h"
#include "core/platform/dates.h"
#include "core/platform/volume_status.h"
#include "core/sessions/artifact_kinds.h"
#include "core/sessions/session_review.h"
#include "core/vocabulary/recipe.h"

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
  PillActivity pillActivity;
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

struct ScanControls {
  enum class Shape { busy, firstScan, results };

  Shape shape = Shape::firstScan;
  QString orbTitle;                 // the progress text while busy, "Scan" otherwise
  bool orbBusy = false;             // the orb dims and takes no clicks
  bool showsStop = false;           // busy with a scan, not a clean (Escape stops it)
  bool letMeLookProminent = false;  // results with nothing safe ticked: the glow style
  std::optional<QString> tidyText;  // results with safe bytes ticked (Ctrl+Return)

  bool operator==(const ScanControls&) const = default;
};

// "…" without a fraction; otherwise the fraction × 100 truncated toward zero and "%"
// (0.999 gives "99%"). A fraction that is not a number reads as none; one outside 0…1 is
// held at the nearer end.
QString progressText(std::optional<double> progress);

// `orbitProgress` is the page's orbit progress; `cleaning` whether the clean phase runs.
ScanControls scanControls(bool busy, bool cleaning, bool hasResults,
                          std::optional<double> orbitProgress, std::int64_t safeSelectedBytes);

// The page "Let me look" opens: the tidy section's last page, else the cleanup page.
Page letMeLookPage(std::optional<Page> lastTidyPage);

// What clicking a row does.
struct SummaryRowAction {
  enum class Kind { openCleanup, openSessionReview, openPage };

  Kind kind = Kind::openPage;
  Safety filter = Safety::safe;  // openCleanup: the filter set before the page opens
  Page page = Page::overview;    // openPage

  bool operator==(const SummaryRowAction&) const = default;
};

struct SummaryRow {
  enum class Id { safe, review, sessions, ai, build, growth };

  Id id = Id::safe;
  QString symbol;
  std::array<QColor, 2> colors;
  QString title;
  QString caption;
  std::int64_t bytes = 0;
  QString prefix;  // put before the figure when bytes > 0
  bool loading = false;
  bool showsBytes = true;
  std::optional<QString> badge;
  SummaryRowAction action;
  int staggerIndex = 0;
};

// The model values the rows read.
struct SummaryInputs {
  std::int64_t safeBytes = 0;
  std::int64_t reviewBytes = 0;
  std::int64_t aiBytes = 0;
  std::int64_t safeAIBytes = 0;
  std::span<const SessionReview> sessionReviews;  // in the model's order
  std::size_t strayCount = 0;
  std::span<const Artifact> artifacts;
  std::span<const std::string> projectRoots;
  std::string home;  // the user's home folder, in the same form as the roots
  std::span<const GrowthEntry> grew;
  std::optional<Date> growthBaseline;  // the baseline snapshot's date
  bool scanRunning = false;
  bool artifactRunning = false;
  bool deepRunning = false;
};

// Sum of the findings' total bytes whose recipe is in the ai category; the second only over
// those whose recipe is safe. Saturating.
std::int64_t aiBytes(std::span<const Finding> findings);
std::int64_t safeAIBytes(std::span<const Finding> findings);

// Safe, worth a look, then sessions or the AI workspace (or neither), build output, growth.
std::vector<SummaryRow> summaryRows(const SummaryInputs& inputs, Date now);

// The first review's project, then "N to decide" and "N still running" when above 0,
// joined with " · ". Empty without reviews.
QString sessionsCaption(std::span<const SessionReview> reviews);
// "<size> safe", then "N still running" with stray processes.
QString aiCaption(std::int64_t safeAIBytes, std::size_t strayCount);
// False with any build output; otherwise true when every project root is a skipped
// folder, and for no roots at all.
bool projectsNeedAccess(std::span<const Artifact> artifacts,
                        std::span<const std::string> projectRoots, std::string_view home);
QString buildCaption(bool needsAccess, std::size_t artifactCount);
// The first grown folder "since" the baseline's relative date (or "last scan"); without
// growth, whether tracking has begun.
QString growthCaption(std::span<const GrowthEntry> grew, std::optional<Date> baseline, Date now);

struct FeatureTile {
  QString symbol;
  std::array<QColor, 2> colors;
  QString title;
  QString caption;
};

// The three tiles shown before the first scan, in order.
const std::vector<FeatureTile>& featureTiles();

// The banner shows only without access to every folder ("--no-fda").
bool showsAccessBanner(bool hasAccess);

}  // namespace quillbay
