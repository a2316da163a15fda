/*
 * Groups scan findings into category sections and an unmeasured remainder, and derives the page's
 * state and header texts from the scan's phase. Both groupings start from visibleFindings, so one
 * filter governs them alike. The results are indices into the caller's span and lose their meaning
 * once that list is reordered or replaced. Nothing is kept between calls.
 */
#include "Quillbay/views/cleanup/cleanup_sections.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "Quillbay/views/relative_date.h"

namespace quillbay {
namespace {

// Only the safety level is compared. The filter is dereferenced only after the test for an empty
// one, which lets each finding through.
bool passes(const Finding& finding, std::optional<Safety> filter) {
  return !filter || finding.recipe.safety == *filter;
}

}  // namespace

std::vector<std::size_t> visibleFindings(std::span<const Finding> findings,
                                         std::optional<Safety> filter) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < findings.size(); ++i) {
    if (passes(findings[i], filter)) out.push_back(i);
  }
  return out;
}

std::vector<std::size_t> sectionFindings(std::span<const Finding> findings,
                                         std::optional<Safety> filter, RecipeCategory category) {
  // Each finding's total once, not once per comparison.
  std::vector<std::pair<std::size_t, std::int64_t>> rows;
  for (std::size_t i : visibleFindings(findings, filter)) {
    const Finding& finding = findings[i];
    // Findings with a reason are dropped here and picked up by notMeasuredFindings, which ignores
    // the category.
    if (finding.recipe.category != category || finding.unavailableReason) continue;
    rows.emplace_back(i, finding.totalBytes());
  }
  // Descending by total, with ties left in the order they arrived: totals 0, 7, 7 at indices 3, 4,
  // 6 give 4, 6, 3.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<std::size_t> out;
  out.reserve(rows.size());
  for (const auto& row : rows) out.push_back(row.first);
  return out;
}

std::vector<std::size_t> notMeasuredFindings(std::span<const Finding> findings,
                                             std::optional<Safety> filter) {
  std::vector<std::size_t> out;
  for (std::size_t i : visibleFindings(findings, filter)) {
    if (findings[i].unavailableReason) out.push_back(i);
  }
  return out;
}

std::vector<CleanupSection> cleanupSections(std::span<const Finding> findings,
                                            std::optional<Safety> filter) {
  std::vector<CleanupSection> out;
  // Filters the findings afresh for each category, so the work grows with categories times
  // findings.
  for (RecipeCategory category : allRecipeCategories()) {
    std::vector<std::size_t> rows = sectionFindings(findings, filter, category);
    if (rows.empty()) continue;
    const std::string_view name = title(category);
    out.push_back({category, QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())),
                   std::move(rows)});
  }
  return out;
}

// The order of the tests matters: a scan running over existing findings still gives the list, and
// progress appears only when there is nothing to list.
CleanupPageState cleanupPageState(bool hasFindings, const Phase& scanPhase) {
  if (hasFindings) return CleanupPageState::list;
  if (scanPhase.isRunning()) return CleanupPageState::progress;
  return CleanupPageState::firstRun;
}

QString cleanupSubtitle(const Phase& scanPhase, Date now) {
  // In any other phase, including a rescan under way, the general sentence is used and the phase's
  // time is left unread.
  if (scanPhase.kind == Phase::Kind::done) {
    return QStringLiteral("Measured ") + relativeDate(scanPhase.time, now) +
           QStringLiteral(" · sizes are what each item really takes on disk");
  }
  return QStringLiteral("Sizes are real disk usage, not file lengths");
}

QString cleanupFirstRunMessage(std::size_t recipeCount) {
  // "macOS" leaving data reads "the system" on this platform.
  return QStringLiteral("Quillbay checks ") + QString::number(recipeCount) +
         QStringLiteral(
             " places where the system, apps, developer tools and AI agents leave data that "
             "rebuilds itself — and explains each one before you decide.");
}

double cleanupProgressValue(const Phase& scanPhase) {
  // Outside a running phase the value is 0 whatever fraction the phase still carries.
  if (!scanPhase.isRunning()) return 0;
  return scanPhase.progress.value_or(0);
}

}  // namespace quillbay
