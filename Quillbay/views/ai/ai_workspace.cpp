/*
 * Stateless rules that decide what the AI page shows: which findings belong to which section,
 * their order, the tallies, the project filter and the fixed texts. The selecting functions return
 * indexes into the span they were given, so a result is valid only for that same, unchanged list.
 * Leftovers, models and worktrees are picked by separate functions whose results never overlap.
 * The tallies and the section list are both built on these functions, so a change to one selection
 * rule reaches both.
 */
#include "Quillbay/views/ai/ai_workspace.h"
#include "Quillbay/views/view_text.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "Quillbay/theme/palette.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {
namespace {

// Recipe ids matched against Finding::id(). A finding with one of these ids gets its place outside
// the general leftovers.
constexpr std::string_view kModels = "ai.models";
constexpr std::string_view kOtherModels = "ai.otherModels";
constexpr std::string_view kWorktrees = "ai.worktrees";

// Sums only the removable items; kept entries do not count. addSaturated is used instead of plain
// addition, where signed overflow would be undefined behaviour.
std::int64_t totalOf(const Finding& finding) {
  std::int64_t total = 0;
  for (const FindingItem& item : finding.items) total = addSaturated(total, item.bytes);
  return total;
}

// Kept entries alone are enough, since they are listed as rows too.
bool hasRows(const Finding& finding) {
  return !finding.items.empty() || !finding.kept.empty();
}

// A matching finding without rows is passed over and the search goes on, so a later one with the
// same recipe can still be chosen.
std::optional<std::size_t> firstWithRows(std::span<const Finding> findings,
                                         std::string_view recipe) {
  for (std::size_t i = 0; i < findings.size(); ++i) {
    if (findings[i].id() == recipe && hasRows(findings[i])) return i;
  }
  return std::nullopt;
}

}  // namespace

// These texts also serve as the keys that parseProjectFilter compares with, so each filter needs a
// different one.
QString label(ProjectFilter filter) {
  switch (filter) {
    case ProjectFilter::all:
      return QStringLiteral("All");
    case ProjectFilter::gone:
      return QStringLiteral("Folder gone");
    case ProjectFilter::idle:
      return QStringLiteral("Untouched 90 days");
  }
  return {};
}

// Exact comparison with the labels, so a reworded label is accepted here without further change.
// Other text gives nullopt.
std::optional<ProjectFilter> parseProjectFilter(const QString& text) {
  for (ProjectFilter filter : allProjectFilters()) {
    if (label(filter) == text) return filter;
  }
  return std::nullopt;
}

const std::set<std::string>& ownSectionRecipes() {
  static const std::set<std::string> recipes = {std::string(kModels), std::string(kOtherModels),
                                                std::string(kWorktrees)};
  return recipes;
}

// Keeps AI findings that are available, have at least one item and have no section of their own.
// Unlike the model and worktree rules, kept entries alone do not qualify a finding here.
std::vector<std::size_t> leftoverFindings(std::span<const Finding> findings) {
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < findings.size(); ++i) {
    const Finding& finding = findings[i];
    if (finding.recipe.category != RecipeCategory::ai) continue;
    if (ownSectionRecipes().contains(finding.id())) continue;
    if (finding.unavailableReason || finding.items.empty()) continue;
    shown.push_back(i);
  }
  // Largest total first. The stable sort keeps equal totals in scan order: totals 5, 9 and 5 at
  // indexes 0, 1 and 2 give 1, 0, 2.
  std::stable_sort(shown.begin(), shown.end(), [&](std::size_t a, std::size_t b) {
    return totalOf(findings[a]) > totalOf(findings[b]);
  });
  return shown;
}

// Decides whether there is a Models section at all, so it also accepts findings that hold nothing
// but kept entries.
std::vector<std::size_t> modelFindings(std::span<const Finding> findings) {
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < findings.size(); ++i) {
    const Finding& finding = findings[i];
    if ((finding.id() == kModels || finding.id() == kOtherModels) && hasRows(finding)) {
      shown.push_back(i);
    }
  }
  return shown;
}

std::optional<std::size_t> localModelsFinding(std::span<const Finding> findings) {
  return firstWithRows(findings, kModels);
}

// Stricter than modelFindings: a finding with only kept entries is dropped here, although it still
// makes the Models section appear.
std::vector<std::size_t> otherModelFindings(std::span<const Finding> findings) {
  std::vector<std::size_t> shown;
  for (std::size_t i : modelFindings(findings)) {
    if (findings[i].id() != kModels && !findings[i].items.empty()) shown.push_back(i);
  }
  return shown;
}

std::optional<std::size_t> worktreeFinding(std::span<const Finding> findings) {
  return firstWithRows(findings, kWorktrees);
}

// Items come first, then kept entries, and each index counts within its own vector. Two items and
// one kept entry give {0, false}, {1, false}, {0, true}, so the flag must be checked before the
// index is used.
std::vector<ModelRowEntry> modelRows(const Finding& finding) {
  std::vector<ModelRowEntry> rows;
  rows.reserve(finding.items.size() + finding.kept.size());
  for (std::size_t i = 0; i < finding.items.size(); ++i) rows.push_back({i, false});
  for (std::size_t i = 0; i < finding.kept.size(); ++i) rows.push_back({i, true});
  return rows;
}

bool passes(const ProjectGroup& group, ProjectFilter filter, Date now) {
  switch (filter) {
    case ProjectFilter::all:
      return true;
    case ProjectFilter::gone:
      return group.folderGone;
    case ProjectFilter::idle:
      // A group without a path never counts as idle. The division by 86,400 turns seconds into the
      // days isUntouched is given; 7,776,000 seconds would be 90 days.
      return group.path.has_value() &&
             group.isUntouched(static_cast<double>(kIdleProjectAge.count()) / 86'400, now);
  }
  return false;
}

// Returns positions in groups rather than copies; the page stores them in its rows to find the
// group again when it is ticked.
std::vector<std::size_t> shownProjects(std::span<const ProjectGroup> groups, ProjectFilter filter,
                                       Date now) {
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (passes(groups[i], filter, now)) shown.push_back(i);
  }
  return shown;
}

// With no filter an empty list means there are no projects at all, hence the hint to scan;
// otherwise the filter may be what hides them.
QString emptyProjectsText(ProjectFilter filter) {
  return filter == ProjectFilter::all ? QStringLiteral("Nothing yet — scan first.")
                                      : QStringLiteral("No project matches.");
}

// Gathers the leftovers, model findings and worktrees first. These sets are disjoint, so no
// finding is counted twice.
std::array<Tally, 3> tallies(std::span<const Finding> findings,
                             std::span<const StrayProcess> strays) {
  std::vector<std::size_t> page = leftoverFindings(findings);
  const std::vector<std::size_t> models = modelFindings(findings);
  page.insert(page.end(), models.begin(), models.end());
  if (const auto worktrees = worktreeFinding(findings)) page.push_back(*worktrees);

  std::int64_t safe = 0;
  std::int64_t review = 0;
  for (std::size_t i : page) {
    // The reference picks which total grows. Only Safety::safe goes to the first; every other
    // level falls under review. A safe finding of 300 bytes and two others of 200 and 100 give 300
    // and 300.
    std::int64_t& sum = findings[i].recipe.safety == Safety::safe ? safe : review;
    sum = addSaturated(sum, totalOf(findings[i]));
  }
  std::int64_t memory = 0;
  for (const StrayProcess& stray : strays) memory = addSaturated(memory, stray.memory);

  // Before a scan has found anything, a dash is shown instead of a zero that would look like a
  // result. Once there are findings of whatever category, a zero is shown as a real size.
  const bool measured = !findings.empty();
  const QString none = QStringLiteral("—");
  return {{
      {QStringLiteral("Safe to tidy"), measured ? bytesText(safe) : none,
       measured ? QStringLiteral("Rebuilds itself") : QStringLiteral("Not measured yet"),
       Theme::mint()},
      {QStringLiteral("Check first"), measured ? bytesText(review) : none,
       measured ? QStringLiteral("Your call — explained below") : QStringLiteral("Scan to measure"),
       Theme::amber()},
      {QStringLiteral("Still running"), QString::number(strays.size()),
       strays.empty() ? QStringLiteral("Nothing left over")
                      : QStringLiteral("Using ") + bytesText(memory) + QStringLiteral(" of memory"),
       Theme::sky()},
  }};
}

// Sections without content are left out, but the closing number of each is fixed and not
// renumbered: with only strays and worktrees the result carries 2 and 4.
std::vector<AISection> byKindSections(std::span<const Finding> findings,
                                      std::span<const StrayProcess> strays) {
  std::vector<AISection> sections;
  if (!leftoverFindings(findings).empty()) {
    sections.push_back(
        {AISection::Id::leftovers,
         QStringLiteral("Agent leftovers"),
         QStringLiteral("Scratch files, caches and transcripts agents made while working."),
         {},
         1});
  }
  if (!strays.empty()) {
    sections.push_back({AISection::Id::running, QStringLiteral("Still running"),
                        QStringLiteral("Started by an agent, a test or a terminal that has since "
                                       "closed. Quit one at a time — nothing quits on its own."),
                        QStringLiteral("running"), 2});
  }
  // Tests the same condition the view model uses for modelsShown_, so kept-only findings open this
  // section too.
  if (!modelFindings(findings).empty()) {
    sections.push_back({AISection::Id::models, QStringLiteral("Models"),
                        QStringLiteral("Sizes are what removing each one frees — files two models "
                                       "share are counted once and stay while either uses them."),
                        QStringLiteral("models"), 3});
  }
  if (worktreeFinding(findings)) {
    sections.push_back({AISection::Id::projects, QStringLiteral("Projects"),
                        QStringLiteral("Extra git checkouts for parallel branches. Only the folder "
                                       "goes — the branch and its commits stay in the repository."),
                        QStringLiteral("projects"), 4});
  }
  return sections;
}

// A running scan is enough to leave the empty state, even before it has delivered a finding.
bool showsEmptyState(bool hasFindings, bool hasStrays, bool scanRunning) {
  return !hasFindings && !hasStrays && !scanRunning;
}

QString scanButtonText(bool hasFindings) {
  return hasFindings ? QStringLiteral("Rescan") : QStringLiteral("Scan");
}

// This and the remaining text functions return fixed wording that does not depend on the scan.
// QStringLiteral builds the string data at compile time, so calling them repeatedly costs no
// allocation.
QString aiWorkspaceTitle() {
  return QStringLiteral("AI workspace");
}

QString aiWorkspaceSubtitle() {
  return QStringLiteral(
      "What AI tools and agents left on this computer — sizes are real disk usage");
}

QString aiEmptyTitle() {
  return QStringLiteral("See what AI tools left behind");
}

QString aiEmptyMessage() {
  return QStringLiteral(
      "Agent scratch files, test browsers, old transcripts, local models — and processes that "
      "kept running after their agent finished. Each one explained before you decide.");
}

QString byProjectCaption() {
  return QStringLiteral(
      "Transcripts, checkpoints, scratch and worktrees of each folder together. Same items, same "
      "totals.");
}

}  // namespace quillbay
