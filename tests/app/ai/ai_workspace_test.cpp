/*
 * Checks the plain functions that turn findings, stray processes and project groups into what the
 * AI page shows: tallies, section lists, project filters and fixed texts. Inputs come from small
 * builders and no model or event loop is involved, so each result depends on the arguments alone.
 * The list functions return positions into the vector they were given, not copies, so a result
 * only makes sense beside that same vector. A finding's category and availability decide whether
 * it counts, its recipe id decides which section takes it, and kept items can make a section
 * appear without adding to a tally.
 */
#include "Quillbay/views/ai/ai_workspace.h"

#include <gtest/gtest.h>

#include <chrono>

#include "Quillbay/theme/palette.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {
namespace {

using std::chrono::seconds;

// The fixed "now" from which the builders' ages count back and which the filters receive. With the
// real clock, the one-second boundary tested below would shift with the moment of the run.
const Date kWorkspaceNow = parseIso8601("2026-06-10T12:00:00Z").value();

FindingItem item(const std::string& id, std::int64_t bytes) {
  return FindingItem::make(id, std::nullopt, id, std::nullopt, bytes);
}

// Items are numbered within their recipe and kept items get their own numbering and list: sizes
// {3000, 2000} with kept {1} for "ai.models" give ai.models/0, ai.models/1 and, apart from them,
// ai.models/kept0. By default a finding is safe and of the AI category, so a test names only what
// differs.
Finding finding(const std::string& recipe, std::vector<std::int64_t> sizes,
                Safety safety = Safety::safe, RecipeCategory category = RecipeCategory::ai,
                std::vector<std::int64_t> keptSizes = {}) {
  Recipe r;
  r.id = recipe;
  r.title = "Title of " + recipe;
  r.category = category;
  r.safety = safety;
  std::vector<FindingItem> items;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    items.push_back(item(recipe + "/" + std::to_string(i), sizes[i]));
  }
  std::vector<FindingItem> kept;
  for (std::size_t i = 0; i < keptSizes.size(); ++i) {
    kept.push_back(item(recipe + "/kept" + std::to_string(i), keptSizes[i]));
  }
  return Finding(r, items, {}, std::nullopt, std::nullopt, kept);
}

// The sizes stay in place, so when such a finding is left out, the reason text is what excludes it
// and not a lack of items.
Finding unavailable(const std::string& recipe, std::vector<std::int64_t> sizes) {
  Finding f = finding(recipe, std::move(sizes));
  f.unavailableReason = "Docker isn't running";
  return f;
}

StrayProcess stray(std::int32_t pid, std::int64_t memory) {
  StrayProcess p;
  p.pid = pid;
  p.started = kWorkspaceNow - std::chrono::hours(20);
  p.command = "/usr/bin/node server.js";
  p.kind = StrayProcess::Kind::toolServer;
  p.memory = memory;
  return p;
}

// Turns positions back into recipe ids for readable failures. The positions must stem from this
// same vector, since the index is not checked.
std::vector<std::string> ids(const std::vector<Finding>& findings,
                             const std::vector<std::size_t>& positions) {
  std::vector<std::string> out;
  for (std::size_t i : positions) out.push_back(findings[i].id());
  return out;
}

TEST(AIWorkspaceTallies, DashBeforeAnyFindingZeroAfter) {
  const std::vector<Finding> nonAI = {
      finding("xcode.derived", {5'000'000}, Safety::safe, RecipeCategory::developer)};
  const std::vector<StrayProcess> strays = {stray(10, 300'000'000), stray(11, 200'000'000)};
  struct Case {
    const char* behaviour;
    std::vector<Finding> findings;
    std::vector<StrayProcess> strays;
    std::array<const char*, 3> values;
    // A null caption is skipped by the loop; it marks the one caption that depends on a memory sum
    // and is checked after it.
    std::array<const char*, 3> captions;
  } cases[] = {
      {"nothing found yet",
       {},
       {},
       {"—", "—", "0"},
       {"Not measured yet", "Scan to measure", "Nothing left over"}},
      {"strays but no finding keep the byte tallies unmeasured",
       {},
       strays,
       {"—", "—", "2"},
       {"Not measured yet", "Scan to measure", nullptr}},
      {"findings of another category count as measured",
       nonAI,
       {},
       {"0 KB", "0 KB", "0"},
       {"Rebuilds itself", "Your call — explained below", "Nothing left over"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    const auto tiles = tallies(c.findings, c.strays);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(tiles[i].value.toStdString(), c.values[i]);
      if (c.captions[i]) {
        EXPECT_EQ(tiles[i].caption.toStdString(), c.captions[i]);
      }
    }
  }
  // 300,000,000 + 200,000,000 bytes from the two strays. The expected text goes through ByteFormat
  // too, so the test fixes the sum and the sentence but not how bytes are written.
  const auto tiles = tallies({}, strays);
  EXPECT_EQ(tiles[2].caption.toStdString(),
            "Using " + ByteFormat::string(500'000'000) + " of memory");
}

// Safe gives 3,000,000 + 1,000,000 = 4,000,000. Review gives 2,000,000 + 40,000,000 + 7,000,000 =
// 49,000,000, so models and worktrees count although they have sections of their own. The
// unavailable and the developer finding are both marked safe; counting either would show in the
// first tile.
TEST(AIWorkspaceTallies, SumThePageFindingsBySafety) {
  const std::vector<Finding> findings = {
      finding("ai.caches", {3'000'000, 1'000'000}),
      finding("ai.transcripts", {2'000'000}, Safety::review),
      // Kept items never count, nor do findings the page does not show.
      finding("ai.models", {40'000'000}, Safety::review, RecipeCategory::ai, {9'000'000}),
      finding("ai.worktrees", {7'000'000}, Safety::review),
      unavailable("ai.otherThing", {50'000'000}),
      finding("xcode.derived", {80'000'000}, Safety::safe, RecipeCategory::developer),
  };
  const auto tiles = tallies(findings, {});
  EXPECT_EQ(tiles[0].title.toStdString(), "Safe to tidy");
  EXPECT_EQ(tiles[0].value.toStdString(), ByteFormat::string(4'000'000));
  EXPECT_EQ(tiles[0].tint, Theme::mint());
  EXPECT_EQ(tiles[1].title.toStdString(), "Check first");
  EXPECT_EQ(tiles[1].value.toStdString(), ByteFormat::string(49'000'000));
  EXPECT_EQ(tiles[1].tint, Theme::amber());
  EXPECT_EQ(tiles[2].title.toStdString(), "Still running");
  EXPECT_EQ(tiles[2].tint, Theme::sky());
}

// ai.models is the largest but belongs to the models section, so it is absent here. The two equal
// findings both total 5,000, one as a single item and one as 2,000 + 3,000, and keep their input
// order; an unstable sort could swap them.
TEST(AIWorkspaceLists, LeftoversAreAvailableAIFindingsLargestFirst) {
  const std::vector<Finding> findings = {
      finding("ai.small", {1'000}),
      finding("ai.equalA", {5'000}),
      finding("ai.models", {90'000}),
      finding("ai.empty", {}),
      unavailable("ai.unavailable", {70'000}),
      finding("ai.large", {9'000}),
      finding("dev.other", {50'000}, Safety::safe, RecipeCategory::developer),
      finding("ai.equalB", {2'000, 3'000}),
  };
  EXPECT_EQ(ids(findings, leftoverFindings(findings)),
            (std::vector<std::string>{"ai.large", "ai.equalA", "ai.equalB", "ai.small"}));
}

// Position 1 is the answer for local models because the first ai.models finding wins, even though
// it has only kept items and position 2 has a real one. The worktree finding at position 4 has
// neither kind and counts as absent.
TEST(AIWorkspaceLists, ModelAndWorktreeSectionsTakeKeptOnlyFindings) {
  const std::vector<Finding> findings = {
      finding("ai.otherModels", {}, Safety::review, RecipeCategory::ai, {4'000}),
      finding("ai.models", {}, Safety::review, RecipeCategory::ai, {1'000}),
      finding("ai.models", {2'000}),
      finding("ai.otherModels", {3'000}),
      finding("ai.worktrees", {}),
  };
  EXPECT_EQ(modelFindings(findings), (std::vector<std::size_t>{0, 1, 2, 3}));
  EXPECT_EQ(localModelsFinding(findings), 1u);
  // An other-models finding with only kept items shows the section but no row.
  EXPECT_EQ(otherModelFindings(findings), (std::vector<std::size_t>{3}));
  EXPECT_EQ(worktreeFinding(findings), std::nullopt);

  const std::vector<Finding> withWorktree = {
      finding("ai.worktrees", {}, Safety::review, RecipeCategory::ai, {5'000})};
  EXPECT_EQ(worktreeFinding(withWorktree), 0u);
}

// Each entry pairs an index with a kept flag. The index restarts at 0 for kept items, so {0,
// false} and {0, true} are different rows and the index alone would not tell them apart.
TEST(AIWorkspaceLists, ModelRowsListItemsThenKeptItems) {
  const Finding f = finding("ai.models", {3'000, 2'000}, Safety::review, RecipeCategory::ai, {1});
  EXPECT_EQ(modelRows(f), (std::vector<ModelRowEntry>{{0, false}, {1, false}, {0, true}}));
}

// The sections come in a fixed page order whatever the input order: worktrees, models, caches go
// in, and leftovers, running, models, projects come out.
TEST(AIWorkspaceSections, OnlySectionsWithRowsInOrder) {
  struct Case {
    const char* behaviour;
    std::vector<Finding> findings;
    bool strays;
    std::vector<AISection::Id> sections;
  } cases[] = {
      {"findings but none of the AI category",
       {finding("dev", {1}, Safety::safe, RecipeCategory::developer)},
       false,
       {}},
      {"strays only", {}, true, {AISection::Id::running}},
      {"every section",
       {finding("ai.worktrees", {1}), finding("ai.models", {1}), finding("ai.caches", {1})},
       true,
       {AISection::Id::leftovers, AISection::Id::running, AISection::Id::models,
        AISection::Id::projects}},
      {"a worktree finding without items or kept items hides Projects",
       {finding("ai.worktrees", {})},
       false,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    const std::vector<StrayProcess> strays =
        c.strays ? std::vector<StrayProcess>{stray(1, 1)} : std::vector<StrayProcess>{};
    std::vector<AISection::Id> got;
    for (const AISection& s : byKindSections(c.findings, strays)) got.push_back(s.id);
    EXPECT_EQ(got, c.sections);
  }
  // Each input feeds one section: caches the leftovers, the stray the running list, models and
  // worktrees their own. Removing one would shift the indexes read below.
  const std::vector<Finding> all = {finding("ai.worktrees", {1}), finding("ai.models", {1}),
                                    finding("ai.caches", {1})};
  const std::vector<StrayProcess> one = {stray(1, 1)};
  const auto sections = byKindSections(all, one);
  EXPECT_EQ(sections[0].anchor.toStdString(), "");
  EXPECT_EQ(sections[1].anchor.toStdString(), "running");
  EXPECT_EQ(sections[2].anchor.toStdString(), "models");
  EXPECT_EQ(sections[3].anchor.toStdString(), "projects");
  EXPECT_EQ(sections[1].caption.toStdString(),
            "Started by an agent, a test or a terminal that has since closed. Quit one at a time "
            "— nothing quits on its own.");
}

// One true flag is enough to hide the empty state, a running scan included, so the page does not
// claim to be empty while results may still come.
TEST(AIWorkspacePage, EmptyStateOnlyWhenNothingIsThereAndNoScanRuns) {
  EXPECT_TRUE(showsEmptyState(false, false, false));
  EXPECT_FALSE(showsEmptyState(false, false, true));
  EXPECT_FALSE(showsEmptyState(false, true, false));
  EXPECT_FALSE(showsEmptyState(true, false, false));
  EXPECT_EQ(scanButtonText(false).toStdString(), "Scan");
  EXPECT_EQ(scanButtonText(true).toStdString(), "Rescan");
  EXPECT_EQ(aiWorkspaceSubtitle().toStdString(),
            "What AI tools and agents left on this computer — sizes are real disk usage");
}

// The name is whatever follows the last slash, so "/p/gone" becomes "gone". A path without a slash
// is kept whole, because npos + 1 wraps to 0. The path has already been moved into the group, so
// the name must be read from g.path.
ProjectGroup group(std::optional<std::string> path, std::optional<Date> lastActivity,
                   bool gone = false) {
  ProjectGroup g;
  g.path = std::move(path);
  g.name = g.path ? g.path->substr(g.path->rfind('/') + 1) : "Other";
  g.lastActivity = lastActivity;
  g.folderGone = gone;
  return g;
}

// 90 days of 86,400 s make 7,776,000 s, and exactly that age still passes for touched. The group
// without a path is 9,000,000 s old, well past the limit, so the missing path alone rules it out.
// An unknown last activity is not treated as old.
TEST(ProjectFilter, UntouchedMeansStrictlyMoreThanNinetyDaysWithAPath) {
  struct Case {
    const char* behaviour;
    ProjectGroup group;
    bool idle;
  } cases[] = {
      {"exactly 7,776,000 s back", group("/p/a", kWorkspaceNow - seconds(7'776'000)), false},
      {"one second more", group("/p/a", kWorkspaceNow - seconds(7'776'001)), true},
      {"no folder path", group(std::nullopt, kWorkspaceNow - seconds(9'000'000)), false},
      {"no last activity", group("/p/a", std::nullopt), false},
      {"recent", group("/p/a", kWorkspaceNow - seconds(60)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    EXPECT_EQ(passes(c.group, ProjectFilter::idle, kWorkspaceNow), c.idle);
    EXPECT_TRUE(passes(c.group, ProjectFilter::all, kWorkspaceNow));
  }
}

// 8,000,000 s is about 92.6 days, so only /p/old is idle. The gone folder was active just now and
// fails that filter, while the group without path or date shows under "all" alone.
TEST(ProjectFilter, ShownProjectsKeepTheModelsOrder) {
  const std::vector<ProjectGroup> groups = {
      group("/p/gone", kWorkspaceNow, true), group("/p/old", kWorkspaceNow - seconds(8'000'000)),
      group("/p/new", kWorkspaceNow), group(std::nullopt, std::nullopt)};
  EXPECT_EQ(shownProjects(groups, ProjectFilter::all, kWorkspaceNow),
            (std::vector<std::size_t>{0, 1, 2, 3}));
  EXPECT_EQ(shownProjects(groups, ProjectFilter::gone, kWorkspaceNow), (std::vector<std::size_t>{0}));
  EXPECT_EQ(shownProjects(groups, ProjectFilter::idle, kWorkspaceNow), (std::vector<std::size_t>{1}));
  EXPECT_EQ(emptyProjectsText(ProjectFilter::all).toStdString(), "Nothing yet — scan first.");
  EXPECT_EQ(emptyProjectsText(ProjectFilter::idle).toStdString(), "No project matches.");
}

// The label is also the stored form, so each one must parse back to its filter. Identifier names
// such as "all" are not labels and give no value, which lets a caller keep the filter it had.
TEST(ProjectFilter, LabelsAreTheRawValues) {
  for (ProjectFilter filter : allProjectFilters()) {
    EXPECT_EQ(parseProjectFilter(label(filter)), filter);
  }
  EXPECT_EQ(label(ProjectFilter::idle).toStdString(), "Untouched 90 days");
  EXPECT_EQ(parseProjectFilter(QStringLiteral("all")), std::nullopt);
  EXPECT_EQ(parseProjectFilter(QString()), std::nullopt);
}

}  // namespace
}  // namespace quillbay
