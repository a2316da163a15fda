/*
 * Turns plain values into what the overview page shows: sizes, sentences, modes, button states and
 * rows. The functions share no changing state; answers follow from the arguments, apart from the
 * build row, which also asks Access what can be read. One OverviewState feeds the headline,
 * subtitle, sphere, fox and orbit. The headline, subtitle, sphere and fox look for running work
 * before recent reports or results, so the order of their early returns is the rule itself.
 * summaryRows gathers the captions and totals of the smaller functions into an ordered list in
 * which each row carries its click action.
 */
#include "Quillbay/views/overview/overview_rules.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

#include "Quillbay/theme/palette.h"
#include "Quillbay/views/page_tints.h"
#include "Quillbay/views/relative_date.h"
#include "Quillbay/views/view_text.h"
#include "core/clean/clean_report.h"
#include "core/scan/access.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {

namespace {

// now − date in seconds; a date after now gives a negative age. Doubles cannot overflow.
double ageSeconds(Date date, Date now) {
  return secondsSince1970(now) - secondsSince1970(date);
}

// False without a report, so callers may read lastReport once this has returned true. The limit
// itself is already too old: with 180, an age of 179.9 passes and 180 does not. A report dated
// after now has a negative age and counts as young.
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

OverviewMetrics overviewMetrics(double width, double height) {
  OverviewMetrics metrics;
  // One short side is enough: 1200 by 699 is compact, 880 by 700 is not. The flag is settled first
  // because the gap, the text column and the height allowance below all depend on it.
  metrics.compact = height < 700 || width < 880;
  metrics.heroGap = metrics.compact ? 28 : 40;
  metrics.textReserve = metrics.compact ? 360 : 400;
  // At 900 by 720 the width leaves 900 − 96 − 40 − 400 = 364 and the height leaves 720 − 280 =
  // 440, so the narrower side decides and the sphere is 364.
  const double availableWidth = width - 96 - metrics.heroGap - metrics.textReserve;
  const double availableHeight = metrics.compact ? height - 300 : height - 280;
  // The lower limit is applied last, so it wins on a page too small for the sphere, where the
  // available sides can even be negative. At 600 by 500 the compact width leaves 116 and the
  // sphere is held at 200.
  metrics.sphereSize = std::max(200.0, std::min({400.0, availableWidth, availableHeight}));
  return metrics;
}

bool overviewHasResults(const OverviewState& state) {
  return state.hasFindings || state.hasArtifacts || state.hasDeep;
}

QString startupDiskName(const std::optional<std::string>& label, std::string_view mountPoint) {
  // An empty label counts as no label, so the line never starts with a blank name.
  if (label && !label->empty()) return QString::fromStdString(*label);
  while (mountPoint.ends_with('/')) mountPoint.remove_suffix(1);
  // Trailing slashes are gone by now, so "/media/data/" gives "data". Without a slash rfind
  // returns npos, and npos + 1 wraps to 0, which keeps the whole text. "/" has been stripped to
  // nothing and falls through to "Home".
  const std::string_view last = mountPoint.substr(mountPoint.rfind('/') + 1);
  if (!last.empty()) return QString::fromUtf8(last.data(), static_cast<qsizetype>(last.size()));
  return QStringLiteral("Home");
}

long long usedPercent(const VolumeStatus& volume) {
  // A used fraction of 0.625 becomes 62.5 and is shown as 63.
  return std::llround(volume.usedFraction() * 100);
}

QString volumeLine(const std::optional<VolumeStatus>& volume, const QString& diskName) {
  if (!volume) return diskName;
  return diskName + QStringLiteral(" · ") + bytesText(volume->total) + QStringLiteral(" · ") +
         QString::number(usedPercent(*volume)) + QStringLiteral("% used");
}

QString overviewHeadline(const OverviewState& state, Date now) {
  // The reading is checked before anything else, so without one the headline stays the app's name
  // even while a scan or clean runs.
  if (!state.volume) return QStringLiteral("Quillbay");
  // The clean comes before busy because busy is also true during a clean and would otherwise hide
  // this sentence.
  if (state.cleanPhase.isRunning()) return QStringLiteral("Making room.");
  if (state.busy) return QStringLiteral("Taking a careful look.");
  // A clean that estimated nothing is passed over, so the headline goes on to the results instead
  // of announcing 0 bytes cleared.
  if (reportYoungerThan(state, now, 180) && state.lastReport->estimated > 0) {
    return bytesText(state.lastReport->estimated) + QStringLiteral(" cleared.");
  }
  if (!overviewHasResults(state)) {
    // usedFraction is 0 for a total of 0 or less, which reads as plenty of room.
    const double used = state.volume->usedFraction();
    // The limits are tested on the unrounded fraction, highest first. At 0.896 the volume line
    // rounds to 90% while this still says the disk is filling up.
    if (used >= 0.9) return QStringLiteral("Your computer is nearly full.");
    if (used >= 0.75) return QStringLiteral("Your computer is filling up.");
    return QStringLiteral("Plenty of room.");
  }
  if (state.safeBytes < 1) return QStringLiteral("Nothing urgent to clear.");
  return bytesText(state.safeBytes) + QStringLiteral(" can go safely.");
}

// Reads the phases rather than the busy flag, because each running phase brings its own label.
// When several run at once the first in this order speaks: clean, scan, deep, artifacts.
QString overviewSubtitle(const OverviewState& state) {
  if (state.cleanPhase.isRunning()) return label(state.cleanPhase);
  if (state.scanPhase.isRunning()) {
    // The label is the recipe just checked ("Browser Caches"), but before the first one
    // finishes it is the scan's own sentence ("Looking for caches"), which reads as it is.
    const QString scanning = label(state.scanPhase);
    // Only the first word is tested, and case matters. "Browser Caches" fails the test and becomes
    // "Checking browser caches"; the whole label is lowered, not just its first letter.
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
  // Guards the division below against a zero total. The casts there matter too: with whole numbers
  // 50 of 500 would give 0 instead of 0.1.
  if (!volume || volume->total <= 0) return 0.1;
  return static_cast<double>(volume->free) / static_cast<double>(volume->total);
}

ParticleSphere::Mode sphereMode(const OverviewState& state, Date now) {
  // Tested before busy, which also covers cleaning, so that the sphere can carry the progress. A
  // clean that has not reported a fraction yet starts at 0.
  if (state.cleanPhase.isRunning()) {
    return ParticleSphere::Cleaning{state.cleanPhase.progress.value_or(0)};
  }
  if (state.busy) return ParticleSphere::Scanning{};
  // Unlike the headline and the fox, this ignores the estimate, so a clean that freed nothing
  // still shows as done for 20 seconds.
  if (reportYoungerThan(state, now, 20)) return ParticleSphere::Done{};
  return ParticleSphere::Idle{};
}

// Idle has no test of its own: it is what remains once the other three modes are ruled out.
QString sphereModeName(const ParticleSphere::Mode& mode) {
  if (std::holds_alternative<ParticleSphere::Cleaning>(mode)) return QStringLiteral("cleaning");
  if (std::holds_alternative<ParticleSphere::Scanning>(mode)) return QStringLiteral("scanning");
  if (std::holds_alternative<ParticleSphere::Done>(mode)) return QStringLiteral("done");
  return QStringLiteral("idle");
}

double sphereModeProgress(const ParticleSphere::Mode& mode) {
  // get_if gives null for a mode other than Cleaning, so no exception can arise from asking the
  // wrong alternative.
  const auto* cleaning = std::get_if<ParticleSphere::Cleaning>(&mode);
  return cleaning ? cleaning->progress : 0;
}

FoxMascot::Mood foxMood(const OverviewState& state, Date now) {
  if (state.busy) return FoxMascot::Mood::running;
  // Comes before the results check, because a clean may leave nothing to show and the fox should
  // still be happy for two minutes afterwards.
  if (reportYoungerThan(state, now, 120) && state.lastReport->estimated > 0) {
    return FoxMascot::Mood::happy;
  }
  if (!overviewHasResults(state)) return FoxMascot::Mood::asleep;
  // The time is read only when the phase is done. A scan that finished 29 seconds ago with results
  // makes the fox happy; at 30 seconds it sleeps again.
  if (state.scanPhase.kind == Phase::Kind::done && ageSeconds(state.scanPhase.time, now) < 30) {
    return FoxMascot::Mood::happy;
  }
  return FoxMascot::Mood::asleep;
}

std::optional<double> orbitProgress(const OverviewState& state) {
  // The first source that applies is final, even if its progress is empty: a clean without a
  // fraction gives none and does not borrow the scan's figure.
  if (state.cleanPhase.isRunning()) return state.cleanPhase.progress;
  if (state.pillActivity.kind == PillActivity::Kind::working) return state.pillActivity.progress;
  return state.rawScanProgress;
}

QString progressText(std::optional<double> progress) {
  // Not-a-number must be caught here, since clamp would pass it on and casting it to int is
  // undefined.
  if (!progress || std::isnan(*progress)) return QStringLiteral("…");
  // Held to 0…1 so the cast never overflows.
  const double fraction = std::clamp(*progress, 0.0, 1.0);
  return QString::number(static_cast<int>(std::trunc(fraction * 100))) + QStringLiteral("%");
}

// The busy shape wins over results, so tidyText is absent and letMeLookProminent stays false while
// work runs. A page that is neither busy nor has results keeps the default firstScan shape.
ScanControls scanControls(bool busy, bool cleaning, bool hasResults,
                          std::optional<double> orbitProgress, std::int64_t safeSelectedBytes) {
  ScanControls controls;
  if (busy) {
    controls.shape = ScanControls::Shape::busy;
    controls.orbTitle = progressText(orbitProgress);
    controls.orbBusy = true;
    // A clean cannot be stopped from the overview.
    controls.showsStop = !cleaning;
    return controls;
  }
  controls.orbTitle = QStringLiteral("Scan");
  if (!hasResults) return controls;
  controls.shape = ScanControls::Shape::results;
  // The glow and the tidy button exclude each other: 0 safe bytes makes "Let me look" prominent, 1
  // or more adds the tidy text instead.
  controls.letMeLookProminent = safeSelectedBytes < 1;
  if (safeSelectedBytes >= 1) {
    controls.tidyText = QStringLiteral("Tidy the safe ones · ") +
                        QString::fromStdString(ByteFormat::string(safeSelectedBytes));
  }
  return controls;
}

Page letMeLookPage(std::optional<Page> lastTidyPage) {
  return lastTidyPage.value_or(Page::cleanup);
}

namespace {

// The page is filled in to match, but a reader of this kind needs only the filter.
SummaryRowAction openCleanup(Safety filter) {
  return {SummaryRowAction::Kind::openCleanup, filter, Page::cleanup};
}

SummaryRowAction openPage(Page page) {
  return {SummaryRowAction::Kind::openPage, Safety::safe, page};
}

// Both filters work on the recipe, not on the finding. The sum sticks at the largest value instead
// of wrapping to a negative size.
std::int64_t aiTotal(std::span<const Finding> findings, bool safeOnly) {
  std::int64_t total = 0;
  for (const Finding& finding : findings) {
    if (finding.recipe.category != RecipeCategory::ai) continue;
    if (safeOnly && finding.recipe.safety != Safety::safe) continue;
    total = addSaturated(total, finding.totalBytes());
  }
  return total;
}

}  // namespace

std::int64_t aiBytes(std::span<const Finding> findings) {
  return aiTotal(findings, false);
}

std::int64_t safeAIBytes(std::span<const Finding> findings) {
  return aiTotal(findings, true);
}

QString sessionsCaption(std::span<const SessionReview> reviews) {
  // front() below needs at least one review.
  if (reviews.empty()) return {};
  // Only the first review's project is named, while the counts cover all reviews. Three actions
  // and one running session read as "<project> · 3 to decide · 1 still running"; parts with a zero
  // count are left out.
  QStringList parts{qtText(reviews.front().session.projectName())};
  std::size_t actions = 0;
  std::size_t running = 0;
  for (const SessionReview& review : reviews) {
    actions += review.actionCount();
    if (review.session.isRunning()) ++running;
  }
  if (actions > 0) parts << QString::number(actions) + QStringLiteral(" to decide");
  if (running > 0) parts << QString::number(running) + QStringLiteral(" still running");
  return parts.join(QStringLiteral(" · "));
}

QString aiCaption(std::int64_t safeAIBytes, std::size_t strayCount) {
  QString caption = bytesText(safeAIBytes) + QStringLiteral(" safe");
  if (strayCount > 0) {
    caption +=
        QStringLiteral(" · ") + QString::number(strayCount) + QStringLiteral(" still running");
  }
  return caption;
}

bool projectsNeedAccess(std::span<const Artifact> artifacts,
                        std::span<const std::string> projectRoots, std::string_view home) {
  // Artifacts prove that at least some project folder could be read, so nothing else is asked.
  if (!artifacts.empty()) return false;
  // No folder to search is a wall only where access is what is missing: with access (always,
  // on Linux) it means no project folder exists, and granting access would change nothing.
  if (projectRoots.empty()) return !Access::hasFullDiskAccess();
  // One root that is not skipped is enough to make this false. The empty list was handled above
  // because all_of is true for no elements.
  return std::all_of(projectRoots.begin(), projectRoots.end(),
                     [&](const std::string& root) { return Access::isSkipped(root, home); });
}

QString buildCaption(bool needsAccess, std::size_t artifactCount) {
  if (needsAccess) return QStringLiteral("Your projects folder can't be read");
  return QString::number(artifactCount) + QStringLiteral(" build folders");
}

QString growthCaption(std::span<const GrowthEntry> grew, std::optional<Date> baseline, Date now) {
  if (grew.empty()) {
    return baseline ? QStringLiteral("Nothing grew by more than 512 MB")
                    : QStringLiteral("Tracked from your next scan on");
  }
  // Growth can be listed without a baseline date, hence the general wording. The caption names the
  // first entry, so the caller's order decides which folder is mentioned.
  const QString since = baseline ? relativeDate(*baseline, now) : QStringLiteral("last scan");
  return qtText(grew.front().name()) + QStringLiteral(", since ") + since;
}

// Gives four rows, or five when sessions or AI data exist. The ids and their order matter beyond
// looks: SummaryRowList compares them to choose between an update and a reset, and clicks find
// their action by position.
std::vector<SummaryRow> summaryRows(const SummaryInputs& in, Date now) {
  std::vector<SummaryRow> rows;

  SummaryRow safe;
  safe.id = SummaryRow::Id::safe;
  safe.symbol = QStringLiteral("sparkles");
  safe.colors = {Theme::sky(), rgbColor(0.31f, 0.52f, 0.62f)};
  safe.title = QStringLiteral("Safe to clear");
  safe.caption = QStringLiteral("Rebuilds itself");
  safe.bytes = in.safeBytes;
  safe.loading = in.scanRunning;
  safe.action = openCleanup(Safety::safe);
  safe.staggerIndex = 0;
  rows.push_back(safe);

  SummaryRow review;
  review.id = SummaryRow::Id::review;
  review.symbol = QStringLiteral("eye");
  review.colors = {Theme::amber(), rgbColor(0.85f, 0.54f, 0.33f)};
  review.title = QStringLiteral("Worth a look");
  review.caption = QStringLiteral("Your call, explained");
  review.bytes = in.reviewBytes;
  review.loading = in.scanRunning;
  review.action = openCleanup(Safety::review);
  review.staggerIndex = 1;
  rows.push_back(review);

  // Sessions and the AI workspace share one slot, and reviews take it first. With no reviews, the
  // AI row appears for a single byte or a single stray process; otherwise the slot is dropped.
  if (!in.sessionReviews.empty()) {
    SummaryRow sessions;
    sessions.id = SummaryRow::Id::sessions;
    sessions.symbol = QStringLiteral("rectangle.stack.badge.person.crop");
    sessions.colors = {Theme::lavender(), rgbColor(0.86f, 0.55f, 0.70f)};
    sessions.title = QStringLiteral("Review coding sessions");
    sessions.caption = sessionsCaption(in.sessionReviews);
    for (const SessionReview& r : in.sessionReviews) {
      sessions.bytes = addSaturated(sessions.bytes, r.bytesToRemove());
    }
    sessions.loading = in.scanRunning;
    sessions.action = {SummaryRowAction::Kind::openSessionReview, Safety::safe, Page::overview};
    sessions.staggerIndex = 2;
    rows.push_back(sessions);
  } else if (in.aiBytes >= 1 || in.strayCount > 0) {
    SummaryRow ai;
    ai.id = SummaryRow::Id::ai;
    ai.symbol = QStringLiteral("cpu");
    ai.colors = {Theme::lavender(), rgbColor(0.86f, 0.55f, 0.70f)};
    ai.title = QStringLiteral("AI workspace");
    ai.caption = aiCaption(in.safeAIBytes, in.strayCount);
    ai.bytes = in.aiBytes;
    ai.loading = in.scanRunning;
    ai.action = openPage(Page::ai);
    ai.staggerIndex = 2;
    rows.push_back(ai);
  }

  const bool needsAccess = projectsNeedAccess(in.artifacts, in.projectRoots, in.home);
  SummaryRow build;
  build.id = SummaryRow::Id::build;
  build.symbol = QStringLiteral("folder.badge.gearshape");
  build.colors = {Theme::lavender(), rgbColor(0.50f, 0.40f, 0.72f)};
  build.title = QStringLiteral("Project build output");
  build.caption = buildCaption(needsAccess, in.artifacts.size());
  for (const Artifact& a : in.artifacts) build.bytes = addSaturated(build.bytes, a.bytes);
  build.loading = in.artifactRunning;
  // The figure is hidden when the folders cannot be read, since a 0 would look like a measured
  // result.
  build.showsBytes = !needsAccess;
  build.action = openPage(Page::projects);
  // Shares index 2 with the optional row above, so growth keeps index 3 whether or not that row
  // exists.
  build.staggerIndex = 2;
  rows.push_back(build);

  SummaryRow growth;
  growth.id = SummaryRow::Id::growth;
  growth.symbol = QStringLiteral("chart.line.uptrend.xyaxis");
  growth.colors = {Theme::rose(), rgbColor(0.79f, 0.47f, 0.56f)};
  growth.title = QStringLiteral("What grew");
  growth.caption = growthCaption(in.grew, in.growthBaseline, now);
  // The figure belongs to the same first entry that the caption names; it is not the sum of all
  // growth. The empty check protects front().
  growth.bytes = in.grew.empty() ? 0 : in.grew.front().delta();
  growth.prefix = QStringLiteral("+");
  growth.loading = in.deepRunning;
  growth.showsBytes = !in.grew.empty();
  growth.action = openPage(Page::growth);
  growth.staggerIndex = 3;
  rows.push_back(growth);

  return rows;
}

const std::vector<FeatureTile>& featureTiles() {
  // Built once on the first call and kept until the program ends, so the returned reference stays
  // valid and callers may index into it repeatedly.
  static const std::vector<FeatureTile> tiles = {
      {QStringLiteral("checkmark.shield"),
       {Theme::mint(), rgbColor(0.27f, 0.55f, 0.47f)},
       QStringLiteral("Explains every item"),
       QStringLiteral("What it is, why it's safe, what it costs")},
      {QStringLiteral("gauge.with.dots.needle.67percent"),
       {rgbColor(0.62f, 0.72f, 0.91f), rgbColor(0.36f, 0.46f, 0.73f)},
       QStringLiteral("Verifies what you got back"),
       QStringLiteral("Free space measured before and after")},
      {QStringLiteral("chart.line.uptrend.xyaxis"),
       {Theme::amber(), rgbColor(0.85f, 0.54f, 0.33f)},
       QStringLiteral("Names what grew"),
       QStringLiteral("The exact folder that ate your space")},
  };
  return tiles;
}

bool showsAccessBanner(bool hasAccess) {
  return !hasAccess;
}

}  // namespace quillbay
