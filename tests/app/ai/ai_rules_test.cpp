/*
 * Checks the rules that turn scan findings, stray processes and project groups into what the AI
 * page shows: tallies, sections, row order, filters and texts. Builders make the inputs in memory
 * against fixed clocks, the rule functions return positions, rows or strings, and the tests
 * compare those with tables of cases. The later row tests reuse the earlier builders and check
 * that a row carries the same texts as the single-purpose functions. The unnamed namespaces in one
 * source file are a single namespace, so helpers and clocks need distinct names across the
 * sections.
 */
#include "Quillbay/views/ai/ai_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "Quillbay/theme/palette.h"
#include "Quillbay/views/view_text.h"
#include "core/vocabulary/byte_format.h"
#include "tests/support/temp_home.h"

namespace quillbay {

namespace {

using std::chrono::seconds;

// A fixed present, so ages in the tests are exact differences and don't drift with the real clock.
const Date kWorkspaceNow = parseIso8601("2026-06-10T12:00:00Z").value();

// The id doubles as the label, and there is no url, date or token, so rows made from it have no
// path and no date line.
FindingItem item(const std::string& id, std::int64_t bytes) {
  return FindingItem::make(id, std::nullopt, id, std::nullopt, bytes);
}

// Item ids number the sizes in the order given, but the Finding constructor then sorts by size.
// Sizes {1, 2} under "r" therefore end up as "r/1", "r/0". Kept items get their own numbering and
// stay in the given order. Tests that name an id rely on passing sizes largest first.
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

// Keeps its items and sizes, so a test that expects them to be ignored shows that the reason alone
// rules the finding out.
Finding unavailable(const std::string& recipe, std::vector<std::int64_t> sizes) {
  Finding f = finding(recipe, std::move(sizes));
  f.unavailableReason = "Docker isn't running";
  return f;
}

// Strays made here share a start time and a command; different pids are what gives them different
// ids.
StrayProcess stray(std::int32_t pid, std::int64_t memory) {
  StrayProcess p;
  p.pid = pid;
  p.started = kWorkspaceNow - std::chrono::hours(20);
  p.command = "/usr/bin/node server.js";
  p.kind = StrayProcess::Kind::toolServer;
  p.memory = memory;
  return p;
}

// The list rules return positions into the findings vector. Turning them into ids makes an
// expectation readable and a failure easy to place.
std::vector<std::string> ids(const std::vector<Finding>& findings,
                             const std::vector<std::size_t>& positions) {
  std::vector<std::string> out;
  for (std::size_t i : positions) out.push_back(findings[i].id());
  return out;
}

// A dash means not measured and "0 KB" means measured and empty. One finding of any category is
// enough to switch from the first to the second, while the count of strays is shown either way
// because it doesn't depend on findings.
TEST(AIWorkspaceTallies, DashBeforeAnyFindingZeroAfter) {
  const std::vector<Finding> nonAI = {
      finding("xcode.derived", {5'000'000}, Safety::safe, RecipeCategory::developer)};
  const std::vector<StrayProcess> strays = {stray(10, 300'000'000), stray(11, 200'000'000)};
  struct Case {
    const char* behaviour;
    std::vector<Finding> findings;
    std::vector<StrayProcess> strays;
    std::array<const char*, 3> values;
    // A null caption skips the comparison in the loop. It is used where the text contains a memory
    // sum, which is checked after the loop.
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
  // The two strays use 300,000,000 and 200,000,000 bytes, so the caption has to name 500,000,000.
  // Building the expected text with ByteFormat keeps the test independent of how sizes are worded.
  const auto tiles = tallies({}, strays);
  EXPECT_EQ(tiles[2].caption.toStdString(),
            "Using " + ByteFormat::string(500'000'000) + " of memory");
}

// Safe adds up to 3,000,000 + 1,000,000 = 4,000,000. Review adds up to 2,000,000 + 40,000,000 +
// 7,000,000 = 49,000,000. The amounts left out are 9,000,000 kept, 50,000,000 unavailable and
// 80,000,000 from another category; each is large enough to change a total if it slipped in.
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

// The totals that remain are 9,000, 5,000, 5,000 and 1,000. The two equal ones keep their input
// order, and equalB reaches its 5,000 as 2,000 + 3,000, so the order goes by a finding's total and
// not by its largest item. The models finding is left out despite being the biggest, since it
// belongs to another section.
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

// Kept items are enough to make a section appear, but the row list for other models asks for
// removable items. That is why position 0 is in the first result and missing from the third.
TEST(AIWorkspaceLists, ModelAndWorktreeSectionsTakeKeptOnlyFindings) {
  const std::vector<Finding> findings = {
      finding("ai.otherModels", {}, Safety::review, RecipeCategory::ai, {4'000}),
      finding("ai.models", {}, Safety::review, RecipeCategory::ai, {1'000}),
      finding("ai.models", {2'000}),
      finding("ai.otherModels", {3'000}),
      finding("ai.worktrees", {}),
  };
  EXPECT_EQ(modelFindings(findings), (std::vector<std::size_t>{0, 1, 2, 3}));
  // Two findings share the id "ai.models"; the first one wins even though it has kept items alone.
  EXPECT_EQ(localModelsFinding(findings), 1u);
  // An other-models finding with only kept items shows the section but no row.
  EXPECT_EQ(otherModelFindings(findings), (std::vector<std::size_t>{3}));
  // The worktree finding here has neither items nor kept items, which counts as having none. The
  // next case adds one kept item and is found.
  EXPECT_EQ(worktreeFinding(findings), std::nullopt);

  const std::vector<Finding> withWorktree = {
      finding("ai.worktrees", {}, Safety::review, RecipeCategory::ai, {5'000})};
  EXPECT_EQ(worktreeFinding(withWorktree), 0u);
}

// Each entry is an index plus a flag telling which list it points into. The index starts again at
// 0 for kept items, so it means nothing without the flag.
TEST(AIWorkspaceLists, ModelRowsListItemsThenKeptItems) {
  const Finding f = finding("ai.models", {3'000, 2'000}, Safety::review, RecipeCategory::ai, {1});
  EXPECT_EQ(modelRows(f), (std::vector<ModelRowEntry>{{0, false}, {1, false}, {0, true}}));
}

// The case with every section passes its findings as worktrees, models, caches, yet expects
// leftovers, running, models, projects: the page order is fixed and doesn't follow the input.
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
    // One stray is enough to bring in the running section; its pid and memory play no part in
    // these cases.
    const std::vector<StrayProcess> strays =
        c.strays ? std::vector<StrayProcess>{stray(1, 1)} : std::vector<StrayProcess>{};
    std::vector<AISection::Id> got;
    for (const AISection& s : byKindSections(c.findings, strays)) got.push_back(s.id);
    EXPECT_EQ(got, c.sections);
  }
  const std::vector<Finding> all = {finding("ai.worktrees", {1}), finding("ai.models", {1}),
                                    finding("ai.caches", {1})};
  const std::vector<StrayProcess> one = {stray(1, 1)};
  // The checks below go by position, which works because this input fills all four sections.
  const auto sections = byKindSections(all, one);
  EXPECT_EQ(sections[0].anchor.toStdString(), "");
  EXPECT_EQ(sections[1].anchor.toStdString(), "running");
  EXPECT_EQ(sections[2].anchor.toStdString(), "models");
  EXPECT_EQ(sections[3].anchor.toStdString(), "projects");
  EXPECT_EQ(sections[1].caption.toStdString(),
            "Started by an agent, a test or a terminal that has since closed. Quit one at a time "
            "— nothing quits on its own.");
}

// Any one of the three flags is enough to hide the empty state; each is set on its own here so
// that none can be dropped unnoticed.
TEST(AIWorkspacePage, EmptyStateOnlyWhenNothingIsThereAndNoScanRuns) {
  EXPECT_TRUE(showsEmptyState(false, false, false));
  EXPECT_FALSE(showsEmptyState(false, false, true));
  EXPECT_FALSE(showsEmptyState(false, true, false));
  EXPECT_FALSE(showsEmptyState(true, false, false));
  EXPECT_EQ(scanButtonText(false).toStdString(), "Scan");
  EXPECT_EQ(scanButtonText(true).toStdString(), "Rescan");
}

// The name is what follows the last slash, so "/p/a" gives "a". A path without a slash would be
// used whole, because npos + 1 wraps to 0. Groups without a path are called "Other".
ProjectGroup group(std::optional<std::string> path, std::optional<Date> lastActivity,
                   bool gone = false) {
  ProjectGroup g;
  g.path = std::move(path);
  g.name = g.path ? g.path->substr(g.path->rfind('/') + 1) : "Other";
  g.lastActivity = lastActivity;
  g.folderGone = gone;
  return g;
}

// Ninety days of 86,400 seconds make 7,776,000, and exactly that age still counts as touched. The
// group without a path is 9,000,000 seconds old, well over the limit, so its false result comes
// from the missing path. A missing date is not taken as old.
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
    // The unfiltered choice has to accept every case in the table, including groups without a path
    // or a date.
    EXPECT_TRUE(passes(c.group, ProjectFilter::all, kWorkspaceNow));
  }
}

// Results are positions in the input order. The gone folder was active just now, so it fails the
// idle filter, and the old one at 8,000,000 seconds is the single idle match. The group with
// neither path nor date appears under the unfiltered choice alone.
TEST(ProjectFilter, ShownProjectsKeepTheModelsOrder) {
  const std::vector<ProjectGroup> groups = {
      group("/p/gone", kWorkspaceNow, true), group("/p/old", kWorkspaceNow - seconds(8'000'000)),
      group("/p/new", kWorkspaceNow), group(std::nullopt, std::nullopt)};
  EXPECT_EQ(shownProjects(groups, ProjectFilter::all, kWorkspaceNow),
            (std::vector<std::size_t>{0, 1, 2, 3}));
  EXPECT_EQ(shownProjects(groups, ProjectFilter::gone, kWorkspaceNow),
            (std::vector<std::size_t>{0}));
  EXPECT_EQ(shownProjects(groups, ProjectFilter::idle, kWorkspaceNow),
            (std::vector<std::size_t>{1}));
  // An empty unfiltered list means there is no data yet, so the text asks for a scan; an empty
  // filtered list may just have no match.
  EXPECT_EQ(emptyProjectsText(ProjectFilter::all).toStdString(), "Nothing yet — scan first.");
  EXPECT_EQ(emptyProjectsText(ProjectFilter::idle).toStdString(), "No project matches.");
}

// The visible label is also the text that parsing reads, so rewording a label changes which stored
// or passed text is understood. The enumerator's own name, "all", is not accepted.
TEST(ProjectFilter, LabelsAreTheRawValues) {
  for (ProjectFilter filter : allProjectFilters()) {
    EXPECT_EQ(parseProjectFilter(label(filter)), filter);
  }
  EXPECT_EQ(label(ProjectFilter::idle).toStdString(), "Untouched 90 days");
  EXPECT_EQ(parseProjectFilter(QStringLiteral("all")), std::nullopt);
  EXPECT_EQ(parseProjectFilter(QString()), std::nullopt);
}

}  // namespace

namespace {

using std::chrono::hours;

// The same instant as kWorkspaceNow, under another name because both live in one unnamed
// namespace.
const Date kNow = parseIso8601("2026-06-10T12:00:00Z").value();

// Tool and symbol are checked separately: a detail that merely mentions Ollama keeps its full text
// as the tool and still gets the cube. Unknown tools and a missing detail fall back to the brain.
TEST(ModelRow, SymbolByToolUnlessOverridden) {
  struct Case {
    std::optional<std::string> detail;
    std::optional<QString> symbolOverride;
    const char* tool;
    const char* symbol;
  } cases[] = {
      {"Ollama · 4.7 GB on disk", std::nullopt, "Ollama", "cube"},
      {"Loaded in Ollama right now", std::nullopt, "Loaded in Ollama right now", "cube"},
      {"LM Studio · GGUF", std::nullopt, "LM Studio", "square.stack.3d.down.right"},
      {"Hugging Face model · 3 files", std::nullopt, "Hugging Face model", "face.smiling"},
      {"llama.cpp", std::nullopt, "llama.cpp", "brain"},
      {std::nullopt, std::nullopt, "", "brain"},
      {"Ollama", QStringLiteral("arrow.triangle.branch"), "Ollama", "arrow.triangle.branch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detail.value_or("(none)"));
    EXPECT_EQ(modelRowTool(c.detail).toStdString(), c.tool);
    EXPECT_EQ(modelRowSymbol(c.detail, c.symbolOverride).toStdString(), c.symbol);
  }
}

// 48 hours is exactly two days. Without a date the result is nothing, not a line with the verb
// alone.
TEST(ModelRow, DateLineOnlyWithADate) {
  test::ScopedEnv zone("TZ", "UTC");
  EXPECT_EQ(modelRowDateLine(QStringLiteral("Downloaded"), kNow - hours(48), kNow),
            QStringLiteral("Downloaded 2 days ago"));
  EXPECT_EQ(modelRowDateLine(QStringLiteral("Changed"), std::nullopt, kNow), std::nullopt);
}

Finding findingTitled(const std::string& id, const std::string& title) {
  Recipe r;
  r.id = id;
  r.title = title;
  return Finding(r, {});
}

// Named apart from group above, which takes a date where this takes recipes; as overloads, a call
// such as group("/p", {}) could match both.
ProjectGroup groupOf(std::optional<std::string> path, std::vector<std::string> recipes,
                     std::optional<Date> lastActivity = std::nullopt, bool gone = false) {
  ProjectGroup g;
  g.path = std::move(path);
  g.recipes = std::move(recipes);
  g.lastActivity = lastActivity;
  g.folderGone = gone;
  return g;
}

// A recipe id with no matching finding adds no text, because the title comes from the finding.
// With a path the separator stays even when no kind is left, giving "~/x · "; without a path there
// is no separator. A path outside the home folder is printed in full.
TEST(ProjectRow, DetailLineJoinsTheShortPathAndTheKindsFound) {
  const std::vector<Finding> findings = {findingTitled("ai.transcripts", "Agent transcripts"),
                                         findingTitled("ai.scratch", "Agent scratch")};
  struct Case {
    const char* behaviour;
    ProjectGroup group;
    const char* detail;
    const char* symbol;
  } cases[] = {
      {"path under home and two kinds",
       groupOf("/home/u/src/quill", {"ai.scratch", "ai.transcripts"}),
       "~/src/quill · Agent scratch · Agent transcripts", "folder"},
      {"a recipe without a finding is skipped",
       groupOf("/srv/quill", {"ai.gone", "ai.transcripts"}), "/srv/quill · Agent transcripts",
       "folder"},
      {"no kinds keep the separator", groupOf("/home/u/x", {"ai.gone"}, std::nullopt, true),
       "~/x · ", "folder.badge.questionmark"},
      {"no path shows the kinds alone", groupOf(std::nullopt, {"ai.scratch"}), "Agent scratch",
       "square.stack.3d.up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    // The home folder is passed in, so shortening to "~" doesn't depend on who runs the test.
    EXPECT_EQ(projectDetailLine(c.group, findings, "/home/u").toStdString(), c.detail);
    EXPECT_EQ(projectRowSymbol(c.group).toStdString(), c.symbol);
  }
}

// The flag beside the text is true when the activity is unknown and false when a date is given. A
// group without a path gets no line.
TEST(ProjectRow, ActivityLineAndItemCount) {
  test::ScopedEnv zone("TZ", "UTC");
  EXPECT_EQ(projectActivityLine(groupOf("/p", {}, kNow - hours(3)), kNow),
            (ActivityLine{QStringLiteral("Active 3 hours ago"), false}));
  EXPECT_EQ(projectActivityLine(groupOf("/p", {}), kNow),
            (ActivityLine{QStringLiteral("Activity unknown"), true}));
  EXPECT_EQ(projectActivityLine(groupOf(std::nullopt, {}), kNow), std::nullopt);

  ProjectGroup g = groupOf("/p", {});
  g.itemIDs = {"a"};
  EXPECT_EQ(projectItemsHelp(g).toStdString(), "1 item");
  g.itemIDs = {"a", "b", "c"};
  EXPECT_EQ(projectItemsHelp(g).toStdString(), "3 items");
}

}  // namespace

namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;
using Kind = StrayProcess::Kind;

const Date kStrayNow = parseIso8601("2026-06-10T12:00:00Z").value();

// Kind and command are free here, unlike in stray above, because grouping depends on the kind and
// on the title drawn from the command.
StrayProcess process(std::int32_t pid, Kind kind, std::string command, std::int64_t memory,
                     Date started = kStrayNow - hours(20)) {
  StrayProcess p;
  p.pid = pid;
  p.started = started;
  p.command = std::move(command);
  p.kind = kind;
  p.memory = memory;
  return p;
}

// Its expected title is "Headless Chrome", so every process started with it falls into one group
// when the kind is the same.
const std::string kHeadless = "/opt/chrome/chrome --headless --remote-debugging-port=9222";

// Keeps the nesting, so one comparison checks the order of groups, their membership and the order
// inside each.
std::vector<std::vector<std::int32_t>> pids(const std::vector<StrayGroup>& groups) {
  std::vector<std::vector<std::int32_t>> out;
  for (const StrayGroup& group : groups) {
    out.emplace_back();
    for (const StrayProcess& p : group.processes) out.back().push_back(p.pid);
  }
  return out;
}

// Memory sums are 900, 400 + 400 = 800, and 100, which sets the group order. Inside the pair, pid
// 12 started 30 hours ago and pid 11 only 13, so 12 comes first although it was passed later.
TEST(StrayGroups, SameKindAndTitleGroupOldestFirstLargerSumFirst) {
  const std::vector<StrayProcess> strays = {
      process(30, Kind::agentShell, "/bin/zsh -c /home/u/.claude/shell-snapshots/x", 900),
      process(11, Kind::testBrowser, kHeadless, 400, kStrayNow - hours(13)),
      process(12, Kind::testBrowser, kHeadless, 400, kStrayNow - hours(30)),
      // Same title, other kind: a group of its own.
      process(40, Kind::script, "Headless Chrome", 100),
  };
  const std::vector<StrayGroup> groups = strayGroups(strays);
  EXPECT_EQ(pids(groups), (std::vector<std::vector<std::int32_t>>{{30}, {12, 11}, {40}}));
  // The group takes the id of its oldest member, not of the first one in the input.
  EXPECT_EQ(groups[1].id, strays[2].id());
  EXPECT_EQ(groups[1].memory, 800);
  EXPECT_EQ(groupTitle(groups[1]).toStdString(), "Headless Chrome × 2");
}

// The process with 900 comes first by memory. The other three tie at 500 and go by id as text,
// where "21" sorts before "300" and "300" before "7", unlike their order as numbers.
TEST(StrayGroups, EqualSumsComeInGroupIdOrderWhateverTheInputOrder) {
  std::vector<StrayProcess> strays = {
      process(7, Kind::toolServer, "/usr/bin/node a.js", 500),
      process(300, Kind::toolServer, "/usr/bin/node b.js", 500),
      process(21, Kind::toolServer, "/usr/bin/node c.js", 500),
      process(5, Kind::toolServer, "/usr/bin/node d.js", 900),
  };
  // next_permutation steps upward and returns false after the last order, so it has to start from
  // the sorted one to visit all 24 arrangements of four processes. The loop uses the same
  // comparison for that reason.
  std::sort(strays.begin(), strays.end(),
            [](const StrayProcess& a, const StrayProcess& b) { return a.pid < b.pid; });
  do {
    // Ids are "<pid>@<start>", compared as text.
    EXPECT_EQ(pids(strayGroups(strays)),
              (std::vector<std::vector<std::int32_t>>{{5}, {21}, {300}, {7}}));
  } while (std::next_permutation(
      strays.begin(), strays.end(),
      [](const StrayProcess& a, const StrayProcess& b) { return a.pid < b.pid; }));
}

// The visible title uses a multiplication sign, while the accessibility label spells the count out
// in words.
TEST(StrayGroups, AGroupOfThreeNamesItsCount) {
  const std::vector<StrayProcess> strays = {process(1, Kind::testBrowser, kHeadless, 1),
                                            process(2, Kind::testBrowser, kHeadless, 1),
                                            process(3, Kind::testBrowser, kHeadless, 1)};
  const StrayGroup group = strayGroups(strays).front();
  EXPECT_EQ(groupTitle(group).toStdString(), "Headless Chrome × 3");
  EXPECT_EQ(groupAccessibilityLabel(group).toStdString(), "Headless Chrome, 3 processes");
  EXPECT_EQ(groupAccessibilityHint(false).toStdString(),
            "Shows each process so you can quit them one at a time");
  EXPECT_EQ(groupAccessibilityHint(true).toStdString(), "Hides the list");
  EXPECT_EQ(groupToggleText(false).toStdString(), "Show each");
  EXPECT_EQ(groupToggleText(true).toStdString(), "Hide");
  // No processes give no groups, so a caller has to check before taking the first one.
  EXPECT_TRUE(strayGroups({}).empty());
}

// Ages are cut down, not rounded: 47 hours 59 minutes stays at 47 hours, and 71 hours 59 minutes
// stays at 2 days. The change to days comes at exactly 48 hours. A start in the future counts as 0
// hours instead of giving a negative number.
TEST(StrayAge, HoursBelowTwoDaysThenWholeDays) {
  struct Case {
    std::chrono::seconds age;
    const char* text;
  } cases[] = {
      {hours(47) + minutes(59), "Running 47 hours"},
      {hours(48), "Running 2 days"},
      {minutes(10), "Running 0 hours"},
      {hours(1), "Running 1 hours"},
      {hours(71) + minutes(59), "Running 2 days"},
      {hours(72), "Running 3 days"},
      // A start the clock has not reached yet.
      {-hours(5), "Running 0 hours"},
  };
  for (const Case& c : cases) {
    // The age in seconds is printed on failure, since these cases carry no description to trace.
    EXPECT_EQ(strayAgeText(kStrayNow - c.age, kStrayNow).toStdString(), c.text) << c.age.count();
  }
}

TEST(StrayQuit, MessageShowsTheCommandsFirst160Characters) {
  // The path and its space take 17 characters, so the command has 217 and the preview ends after
  // 143 of the x's.
  const std::string longCommand = "/usr/bin/python3 " + std::string(200, 'x');
  const StrayProcess p = process(9, Kind::script, longCommand, 1);
  EXPECT_EQ(quitTitle(p).toStdString(), "Quit " + p.title() + "?");
  EXPECT_EQ(quitMessage(p).toStdString(),
            "Quillbay asks it to close, like quitting an app. If you were still using it, start "
            "it again.\n\n" +
                longCommand.substr(0, 160));

  // In the last case 159 letters plus the accented one make 160 characters but 161 code points.
  // Cutting by code points would drop the accent and leave a bare "e"; cutting by characters keeps
  // it and removes the "zz".
  struct Case {
    const char* behaviour;
    std::string command;
    std::string preview;
  } cases[] = {
      {"short commands stay whole", "/bin/sleep 100", "/bin/sleep 100"},
      {"exactly 160 stay whole", std::string(160, 'a'), std::string(160, 'a')},
      {"161 lose the last", std::string(161, 'a'), std::string(160, 'a')},
      // An accented letter written as two code points is one character.
      {"characters as a reader counts them", std::string(159, 'a') + "e\u0301" + "zz",
       std::string(159, 'a') + "e\u0301"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    EXPECT_EQ(commandPreview(c.command).toStdString(), c.preview);
  }
}

// The chip names are keys of their own: likelyStray becomes "stray", so they can't be derived from
// the enumerator names.
TEST(StrayRow, SymbolsAndChipsByKindAndVerdict) {
  EXPECT_EQ(straySymbol(Kind::testBrowser).toStdString(), "macwindow");
  EXPECT_EQ(straySymbol(Kind::agentShell).toStdString(), "terminal");
  EXPECT_EQ(straySymbol(Kind::toolServer).toStdString(), "server.rack");
  EXPECT_EQ(straySymbol(Kind::automationHelper).toStdString(), "iphone.gen3");
  EXPECT_EQ(straySymbol(Kind::script).toStdString(), "scroll");
  EXPECT_EQ(strayChipKind(StrayProcess::Verdict::checkFirst).toStdString(), "checkFirst");
  EXPECT_EQ(strayChipKind(StrayProcess::Verdict::likelyStray).toStdString(), "stray");
}

}  // namespace

namespace {

// The rows the page draws: strays one by one or as a group that opens, model rows that tick
// only selected items (never kept ones), and a project row with its group's texts.
TEST(AIRows, StraysStandAloneOrAsAGroupWhoseMembersShowWhileOpen) {
  // The two browsers form a group of 300 + 200 = 500, which puts it ahead of the server process
  // with 100. Pid 10 is the older one, so it leads the members and gives the group its id.
  const std::vector<StrayProcess> strays = {
      process(10, Kind::testBrowser, kHeadless, 300, kStrayNow - hours(30)),
      process(11, Kind::testBrowser, kHeadless, 200, kStrayNow - hours(10)),
      process(12, Kind::toolServer, "/usr/bin/node server.js", 100)};
  // Open groups are remembered by this id, which is also the key of the header row.
  const std::string groupId = strayGroups(strays).front().id;
  using RowKind = AIStrayRow::Kind;
  struct Case {
    const char* behaviour;
    std::set<std::string> open;
    std::vector<RowKind> kinds;
    std::vector<std::string> keys;
  } cases[] = {
      {"closed group: its header, then the lone process",
       {},
       {RowKind::Header, RowKind::Single},
       {groupId, strays[2].id()}},
      {"open group: the header, its members oldest first, then the lone process",
       {groupId},
       {RowKind::Header, RowKind::Member, RowKind::Member, RowKind::Single},
       {groupId, strays[0].id(), strays[1].id(), strays[2].id()}},
      {"another group's id opens nothing",
       {"elsewhere"},
       {RowKind::Header, RowKind::Single},
       {groupId, strays[2].id()}},
  };
  // A header and its first member share a key when the group is open, since the group's id is that
  // member's id. Telling them apart takes the row kind as well.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    const auto rows = aiStrayRows(strays, c.open, kStrayNow);
    std::vector<RowKind> kinds;
    std::vector<std::string> keys;
    for (const auto& row : rows) {
      kinds.push_back(row.kind);
      keys.push_back(row.key.toStdString());
    }
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(keys, c.keys);
    const bool open = c.open.count(groupId) > 0;
    EXPECT_EQ(rows.front().open, open);
    EXPECT_EQ(rows.front().caption, groupToggleText(open));
    EXPECT_EQ(rows.front().symbol, "square.stack");
    // The header shows the group's sum and not the memory of its oldest member, which would be
    // 300.
    EXPECT_EQ(rows.front().memoryText, bytesText(500));
    EXPECT_EQ(rows.front().accessibilityHint, groupAccessibilityHint(open));
    // A header stands for several processes, so it carries no single command.
    EXPECT_TRUE(rows.front().command.isEmpty());
    // A group of one is drawn as a plain row, with its age as the caption where a header has its
    // toggle text.
    const auto& lone = rows.back();
    EXPECT_EQ(lone.title.toStdString(), strays[2].title());
    EXPECT_EQ(lone.accessibilityLabel, lone.title);
    EXPECT_EQ(lone.caption, strayAgeText(strays[2].started, kStrayNow));
    EXPECT_EQ(lone.quitTitle, quitTitle(strays[2]));
    EXPECT_EQ(lone.command, "/usr/bin/node server.js");
    EXPECT_FALSE(lone.open);
  }
}

// Rows come as the two items and then the kept one. Selecting by id ticks the matching item, but a
// kept row stays unticked and disabled even when its id is in the selection.
TEST(AIRows, ModelRowsTickSelectedItemsAndKeepKeptOnesOff) {
  const Finding models = finding("ai.models", {200, 100}, Safety::safe, RecipeCategory::ai, {50});
  struct Case {
    const char* behaviour;
    std::set<std::string> selected;
    std::vector<bool> checked;
  } cases[] = {
      {"nothing selected", {}, {false, false, false}},
      {"the second item selected", {"ai.models/1"}, {false, true, false}},
      {"a kept item's id never ticks it", {"ai.models/kept0"}, {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    const auto rows =
        aiModelRows(models, std::nullopt, QStringLiteral("Downloaded"), c.selected, kNow);
    ASSERT_EQ(rows.size(), 3u);
    std::vector<bool> checked;
    for (const auto& row : rows) checked.push_back(row.checked);
    EXPECT_EQ(checked, c.checked);
    // The key joins the recipe id and the item id with a line break, which keeps items from
    // different recipes apart even if their own ids match.
    EXPECT_EQ(rows[0].key, QStringLiteral("item:ai.models\nai.models/0"));
    EXPECT_EQ(rows[1].itemId, "ai.models/1");
    EXPECT_EQ(rows[1].sizeText, bytesText(100));
    EXPECT_EQ(rows[1].symbol, "brain");
    // The built items have no date and no url; the row turns both into empty text.
    EXPECT_TRUE(rows[1].dateLine.isEmpty());
    EXPECT_TRUE(rows[1].path.isEmpty());
    EXPECT_FALSE(rows[1].kept);
    // Whether an item can be ticked follows the finding as a whole, so a blocked or unavailable
    // finding would disable its rows.
    EXPECT_EQ(rows[1].enabled, models.isActionable());
    EXPECT_TRUE(rows[2].kept);
    EXPECT_FALSE(rows[2].enabled);
  }
  // The override replaces the symbol that would otherwise be chosen from the detail, here the
  // brain.
  const auto worktrees = aiModelRows(models, QStringLiteral("arrow.triangle.branch"),
                                     QStringLiteral("Changed"), {}, kNow);
  EXPECT_EQ(worktrees[0].symbol, "arrow.triangle.branch");
}

// The row is compared with the functions tested above, so the wording is fixed in one place and
// this test checks that each text lands in the right field.
TEST(AIRows, AProjectRowCarriesItsGroupsTextsAndTick) {
  test::ScopedEnv zone("TZ", "UTC");
  const std::vector<Finding> findings = {findingTitled("ai.transcripts", "Agent transcripts")};
  ProjectGroup live = groupOf("/home/me/code/app", {"ai.transcripts"}, kNow - hours(48));
  live.name = "app";
  live.itemIDs = {"a", "b"};
  live.bytes = 4096;
  // Copied from the live group once its fields are set, so the two cases differ just in the
  // missing folder and date.
  ProjectGroup gone = live;
  gone.folderGone = true;
  gone.lastActivity = std::nullopt;
  struct Case {
    const char* behaviour;
    ProjectGroup group;
    TickState checkState;
  } cases[] = {{"a live folder, partly ticked", live, TickState::some},
               {"a gone folder, all ticked", gone, TickState::all}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    // Index and tick state are handed in and come back unchanged; the row doesn't work them out
    // from the group's items.
    const auto row = aiProjectRow(c.group, 3, findings, "/home/me", kNow, c.checkState);
    EXPECT_EQ(row.index, 3);
    EXPECT_EQ(row.name, "app");
    EXPECT_EQ(row.symbol, projectRowSymbol(c.group));
    EXPECT_EQ(row.detail, projectDetailLine(c.group, findings, "/home/me"));
    EXPECT_EQ(row.sizeText, bytesText(4096));
    const auto activity = projectActivityLine(c.group, kNow);
    // Holds for the gone group too: it has lost its date but still has a path, so it gets the text
    // for unknown activity. The check also guards the dereferences below.
    ASSERT_TRUE(activity.has_value());
    EXPECT_EQ(row.activity, activity->text);
    EXPECT_EQ(row.activityTertiary, activity->tertiary);
    EXPECT_EQ(row.folderGone, c.group.folderGone);
    EXPECT_EQ(row.checkState, c.checkState);
    EXPECT_EQ(row.help, "2 items");
  }
}

}  // namespace

}  // namespace quillbay
