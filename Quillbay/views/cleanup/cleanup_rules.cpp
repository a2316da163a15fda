/*
 * Arranges scan findings into the flat list the cleanup page draws, and decides the page's face
 * and header texts. cleanupRows is the end of a chain: visibleFindings filters, sectionFindings
 * and notMeasuredFindings split what is left by whether a reason for not measuring is set, and
 * cleanupSections groups the measured ones by category. Indices travel through the chain and are
 * turned into texts only in the last step, so the span must stay unchanged during a call. The
 * face, subtitle and progress value depend on the scan's phase instead.
 */
#include "Quillbay/views/cleanup/cleanup_rules.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "Quillbay/base/qt_text.h"
#include "Quillbay/views/relative_date.h"

namespace quillbay {
namespace {

// A recipe that can find nothing on this system shows neither a row nor a "Not measured" line.
bool passes(const Finding& finding, std::optional<Safety> filter) {
  return finding.isShownHere() && (!filter || finding.recipe.safety == *filter);
}

// Between the header, the sections and the "Not measured" block.
constexpr int kBlockGap = 26;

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
    // A finding with a reason is left to notMeasuredFindings, so no finding appears in both parts
    // of the list.
    if (finding.recipe.category != category || finding.unavailableReason) continue;
    rows.emplace_back(i, finding.totalBytes());
  }
  // The strict comparison together with a stable sort keeps ties in the model's order: totals 5,
  // 9, 5 at indices 0, 1, 2 come out as 1, 0, 2.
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
  // A measured finding reaches the page only through a category listed here, and the order of this
  // list is the order of the sections.
  for (RecipeCategory category : allRecipeCategories()) {
    std::vector<std::size_t> rows = sectionFindings(findings, filter, category);
    // Skipped before the section is made, so cleanupRows never writes a caption with nothing under
    // it.
    if (rows.empty()) continue;
    const std::string_view name = title(category);
    // A string_view need not end in a null character, so the length is passed along with the
    // pointer.
    out.push_back({category, QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())),
                   std::move(rows)});
  }
  return out;
}

std::vector<CleanupRow> cleanupRows(std::span<const Finding> findings,
                                    std::optional<Safety> filter) {
  std::vector<CleanupRow> rows;
  for (const auto& section : cleanupSections(findings, filter)) {
    rows.push_back({CleanupPage::RowKind::Section, section.title, {}, {}, {}, kBlockGap});
    for (std::size_t index : section.rows) {
      const Finding& finding = findings[index];
      // The last row is still the caption only when the section's first finding is added. A
      // section with three findings thus gets the gaps 26, 10, 8, 8.
      bool first = rows.back().kind == CleanupPage::RowKind::Section;
      rows.push_back({CleanupPage::RowKind::Finding,
                      qtText(finding.recipe.title),
                      qtText(finding.id()),
                      qtText(finding.recipe.symbol),
                      {},
                      first ? 10 : 8});
    }
  }
  auto unmeasured = notMeasuredFindings(findings, filter);
  // The caption is written only when at least one finding follows it. These rows sit closer than
  // measured ones, with a gap of 6 from the first on.
  if (!unmeasured.empty()) {
    rows.push_back({CleanupPage::RowKind::NotMeasuredTitle,
                    QStringLiteral("Not measured"),
                    {},
                    {},
                    {},
                    kBlockGap});
    for (std::size_t index : unmeasured) {
      const Finding& finding = findings[index];
      rows.push_back({CleanupPage::RowKind::NotMeasured, qtText(finding.recipe.title),
                      qtText(finding.id()), qtText(finding.recipe.symbol),
                      qtText(finding.unavailableReason.value_or("")), 6});
    }
  }
  return rows;
}

std::vector<CleanupFilterChoice> cleanupFilterChoices(std::optional<Safety> current) {
  std::vector<CleanupFilterChoice> choices{{QStringLiteral("All"), std::nullopt},
                                           {QStringLiteral("Safe"), Safety::safe},
                                           {QStringLiteral("Check first"), Safety::review}};
  // Two empty optionals compare equal, so no filter marks "All"; an empty one never equals a set
  // one, so "All" is not marked beside another choice.
  for (auto& choice : choices) choice.chosen = choice.filter == current;
  return choices;
}

// Findings are tested first so that a rescan leaves the existing list on screen instead of
// replacing it with the progress face.
CleanupPage::Face cleanupPageState(bool hasFindings, const Phase& scanPhase) {
  if (hasFindings) return CleanupPage::Face::List;
  if (scanPhase.isRunning()) return CleanupPage::Face::Progress;
  return CleanupPage::Face::FirstRun;
}

// The phase's time is read only once the scan is done. The text ages with `now`, so the caller has
// to ask again as time passes.
QString cleanupSubtitle(const Phase& scanPhase, Date now) {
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

// Only a running phase is read, so a finished scan gives 0 and not a full bar. A running scan that
// reports no fraction also gives 0.
double cleanupProgressValue(const Phase& scanPhase) {
  if (!scanPhase.isRunning()) return 0;
  return scanPhase.progress.value_or(0);
}

}  // namespace quillbay
