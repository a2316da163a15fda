// The block under the overview's headline: after a scan the summary rows (which show, in
// which order, with which look, texts, figure and action), before it the three feature
// tiles. Pure functions of plain values; the spans are only read during the call. Any
// thread.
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

#include "Quillbay/model/page.h"
#include "core/disk/growth.h"
#include "core/platform/dates.h"
#include "core/vocabulary/recipe.h"
#include "core/sessions/artifact_kinds.h"
#include "core/sessions/session_review.h"

namespace quillbay {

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

}  // namespace quillbay
