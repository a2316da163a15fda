/*
 * Builds the rows afresh on each call and keeps no state beyond the constant tile list.
 * summaryRows appends in display order and asks the caption helpers for the varying texts; the AI
 * totals reach it already summed in SummaryInputs, in the form aiBytes and safeAIBytes return.
 * Sums use addSaturated, so a huge total stops at the limit instead of wrapping. The loading flags
 * come from three separate runs (scan, artifact, deep), so rows can settle at different times.
 */
#include "Quillbay/views/overview/summary_rows.h"
#include "Quillbay/views/view_text.h"

#include <QStringList>
#include <algorithm>
#include <limits>

#include "Quillbay/theme/palette.h"
#include "Quillbay/views/relative_date.h"
#include "core/scan/access.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {
namespace {

QColor rgb(float red, float green, float blue) {
  return QColor::fromRgbF(red, green, blue);
}

// The page counts in the action's defaulted equality, so it is filled in here as well as the
// filter.
SummaryRowAction openCleanup(Safety filter) {
  return {SummaryRowAction::Kind::openCleanup, filter, Page::cleanup};
}

// The filter is a filler for the positional initializer; safe is also the struct's default, so the
// result equals an action with just its kind and page set.
SummaryRowAction openPage(Page page) {
  return {SummaryRowAction::Kind::openPage, Safety::safe, page};
}

// With AI findings of 300 safe and 200 review bytes, plus 50 bytes in another category, the sum is
// 500, or 300 with safeOnly.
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

// With "demo" as the first project, action counts of 2 and 1, and one running session, this gives
// "demo · 3 to decide · 1 still running". The other projects add to the counts but are not named,
// so the order of the span decides the name.
QString sessionsCaption(std::span<const SessionReview> reviews) {
  if (reviews.empty()) return {};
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

// The safe size is written even when it is 0; only the stray part drops out.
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
  if (!artifacts.empty()) return false;
  // No folder to search is a wall only where access is what is missing: with access (always,
  // on Linux) it means no project folder exists, and granting access would change nothing.
  if (projectRoots.empty()) return !Access::hasFullDiskAccess();
  // One readable root is enough for false. The empty case must be settled before this, because
  // all_of is true for an empty range and would report missing access even where access is
  // granted.
  return std::all_of(projectRoots.begin(), projectRoots.end(),
                     [&](const std::string& root) { return Access::isSkipped(root, home); });
}

// summaryRows passes needsAccess as true only when there are no artifacts, so the count left out
// is then 0.
QString buildCaption(bool needsAccess, std::size_t artifactCount) {
  if (needsAccess) return QStringLiteral("Your projects folder can't be read");
  return QString::number(artifactCount) + QStringLiteral(" build folders");
}

// No threshold is applied here; `grew` is taken as already filtered, and the 512 MB is only
// wording. The first entry supplies the name, and the growth row takes its figure from that same
// entry, so both must keep using the front.
QString growthCaption(std::span<const GrowthEntry> grew, std::optional<Date> baseline, Date now) {
  if (grew.empty()) {
    return baseline ? QStringLiteral("Nothing grew by more than 512 MB")
                    : QStringLiteral("Tracked from your next scan on");
  }
  const QString since = baseline ? relativeDate(*baseline, now) : QStringLiteral("last scan");
  return qtText(grew.front().name()) + QStringLiteral(", since ") + since;
}

std::vector<SummaryRow> summaryRows(const SummaryInputs& in, Date now) {
  std::vector<SummaryRow> rows;

  SummaryRow safe;
  safe.id = SummaryRow::Id::safe;
  safe.symbol = QStringLiteral("sparkles");
  safe.colors = {Theme::sky(), rgb(0.31f, 0.52f, 0.62f)};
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
  review.colors = {Theme::amber(), rgb(0.85f, 0.54f, 0.33f)};
  review.title = QStringLiteral("Worth a look");
  review.caption = QStringLiteral("Your call, explained");
  review.bytes = in.reviewBytes;
  review.loading = in.scanRunning;
  review.action = openCleanup(Safety::review);
  review.staggerIndex = 1;
  rows.push_back(review);

  // Sessions and the AI workspace compete for one slot: any session review hides the AI row,
  // whatever its bytes or stray processes.
  if (!in.sessionReviews.empty()) {
    SummaryRow sessions;
    sessions.id = SummaryRow::Id::sessions;
    sessions.symbol = QStringLiteral("rectangle.stack.badge.person.crop");
    sessions.colors = {Theme::lavender(), rgb(0.86f, 0.55f, 0.70f)};
    sessions.title = QStringLiteral("Review coding sessions");
    sessions.caption = sessionsCaption(in.sessionReviews);
    for (const SessionReview& r : in.sessionReviews) {
      sessions.bytes = addSaturated(sessions.bytes, r.bytesToRemove());
    }
    sessions.loading = in.scanRunning;
    // The kind alone tells what to open; filter and page hold the struct's defaults.
    sessions.action = {SummaryRowAction::Kind::openSessionReview, Safety::safe, Page::overview};
    sessions.staggerIndex = 2;
    rows.push_back(sessions);
  } else if (in.aiBytes >= 1 || in.strayCount > 0) {
    // Stray processes alone bring this row up, so its figure can be 0.
    SummaryRow ai;
    ai.id = SummaryRow::Id::ai;
    ai.symbol = QStringLiteral("cpu");
    ai.colors = {Theme::lavender(), rgb(0.86f, 0.55f, 0.70f)};
    ai.title = QStringLiteral("AI workspace");
    ai.caption = aiCaption(in.safeAIBytes, in.strayCount);
    ai.bytes = in.aiBytes;
    ai.loading = in.scanRunning;
    ai.action = openPage(Page::ai);
    ai.staggerIndex = 2;
    rows.push_back(ai);
  }

  // Worked out once, so the caption and the hidden figure below cannot disagree.
  const bool needsAccess = projectsNeedAccess(in.artifacts, in.projectRoots, in.home);
  SummaryRow build;
  build.id = SummaryRow::Id::build;
  build.symbol = QStringLiteral("folder.badge.gearshape");
  build.colors = {Theme::lavender(), rgb(0.50f, 0.40f, 0.72f)};
  build.title = QStringLiteral("Project build output");
  build.caption = buildCaption(needsAccess, in.artifacts.size());
  for (const Artifact& a : in.artifacts) build.bytes = addSaturated(build.bytes, a.bytes);
  build.loading = in.artifactRunning;
  build.showsBytes = !needsAccess;
  build.action = openPage(Page::projects);
  // Shares index 2 with the sessions or AI row above. Five rows therefore carry 0, 1, 2, 2, 3, and
  // four carry 0, 1, 2, 3, so growth has the same index either way.
  build.staggerIndex = 2;
  rows.push_back(build);

  SummaryRow growth;
  growth.id = SummaryRow::Id::growth;
  growth.symbol = QStringLiteral("chart.line.uptrend.xyaxis");
  growth.colors = {Theme::rose(), rgb(0.79f, 0.47f, 0.56f)};
  growth.title = QStringLiteral("What grew");
  growth.caption = growthCaption(in.grew, in.growthBaseline, now);
  // front() is undefined on an empty span, hence the test. The 0 is not displayed, since
  // showsBytes is false in the same case.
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
  // Built on the first call, which C++ makes safe across threads, and kept until the program ends,
  // so callers may hold the returned reference.
  static const std::vector<FeatureTile> tiles = {
      {QStringLiteral("checkmark.shield"),
       {Theme::mint(), rgb(0.27f, 0.55f, 0.47f)},
       QStringLiteral("Explains every item"),
       QStringLiteral("What it is, why it's safe, what it costs")},
      {QStringLiteral("gauge.with.dots.needle.67percent"),
       {rgb(0.62f, 0.72f, 0.91f), rgb(0.36f, 0.46f, 0.73f)},
       QStringLiteral("Verifies what you got back"),
       QStringLiteral("Free space measured before and after")},
      {QStringLiteral("chart.line.uptrend.xyaxis"),
       {Theme::amber(), rgb(0.85f, 0.54f, 0.33f)},
       QStringLiteral("Names what grew"),
       QStringLiteral("The exact folder that ate your space")},
  };
  return tiles;
}

}  // namespace quillbay
