// The AI workspace's adapter over a model, the why button's state from press to answer, and
// the model's holders, attributions and session reviews that the page and sheets ask for.
#include "Quillbay/views/ai/ai_view_model.h"

#include <QSignalSpy>

#include "Quillbay/views/components/why_view_model.h"
#include "Quillbay/views/overview/overview_view_model.h"
#include "core/protection/demo_data.h"
#include "tests/app/support/model_fixture.h"

namespace quillbay::testing {
namespace {

// The id is moved into the recipe first and the title is then copied from recipe.id; by that point
// the id parameter itself is moved-from and must not be read again.
Recipe recipeOf(std::string id, RecipeCategory category, Safety safety) {
  Recipe recipe;
  recipe.id = std::move(id);
  recipe.title = recipe.id;
  recipe.category = category;
  recipe.safety = safety;
  return recipe;
}

// One finding with a single item, whose text fills both the first and the third argument of make.
// The item has no path, so tests that need one build their FindingItem themselves.
Finding findingOf(Recipe recipe, std::string item, std::int64_t bytes) {
  return Finding(std::move(recipe),
                 {FindingItem::make(item, std::nullopt, item, std::nullopt, bytes)});
}

// Strays made here share one start, 55 years of 365 days after the zero Date, and are all marked
// as test browsers. A test that needs another kind or age must overwrite the field afterwards.
StrayProcess strayOf(std::int32_t pid, std::string command, std::int64_t memory) {
  StrayProcess stray;
  stray.pid = pid;
  stray.started = Date{} + std::chrono::hours(24 * 365 * 55);
  stray.command = std::move(command);
  stray.kind = StrayProcess::Kind::testBrowser;
  stray.memory = memory;
  return stray;
}

// The 4096 bytes belong to a developer finding, so they never reach the AI tallies. Their presence
// alone turns the dash into 0 KB: a finding of whatever category means a scan has measured
// something. The view model is built before the findings are set, so the later checks also prove
// that it follows the model.
TEST_F(ModelFixture, TalliesReadDashBeforeAnyFindingAndZeroAfter) {
  start();
  AIWorkspaceViewModel vm(*model, nullptr);
  ASSERT_EQ(vm.tallyRows().size(), 3u);
  EXPECT_EQ(vm.tallyRows()[0].value, QStringLiteral("—"));
  EXPECT_EQ(vm.tallyRows()[1].value, QStringLiteral("—"));
  EXPECT_TRUE(vm.showsEmptyState());
  model->scan().setFindings(
      {findingOf(recipeOf("dev.x", RecipeCategory::developer, Safety::safe), "a", 4096)});
  EXPECT_FALSE(vm.showsEmptyState());
  EXPECT_EQ(vm.tallyRows()[0].value, QStringLiteral("0 KB"));
  EXPECT_EQ(vm.tallyRows()[1].value, QStringLiteral("0 KB"));
  EXPECT_TRUE(vm.leftoverRows().empty()) << "no AI findings, no section";
  EXPECT_EQ(vm.scanButtonText(), QStringLiteral("Rescan"));
}

// Two browsers with the same command fold into one header that sums 100 + 300 = 400, which puts it
// ahead of the lone shell with 50. Closed, that gives two rows. Opened, it gives four: header, two
// members, single. The tally still reads 3 because it counts processes, not rows.
TEST_F(ModelFixture, StraysOfOneTitleGroupAndOpenOneByOne) {
  start();
  AIWorkspaceViewModel vm(*model, nullptr);
  auto browser = "/opt/chrome/chrome --user-data-dir=/tmp/playwright_chromiumdev_profile-1";
  auto shell = strayOf(12, "/bin/zsh -l", 50);
  shell.kind = StrayProcess::Kind::agentShell;
  model->sessions().setStrays({strayOf(10, browser, 100), strayOf(11, browser, 300), shell});
  ASSERT_EQ(vm.strayRows().size(), 2u);
  EXPECT_EQ(vm.strayRows()[0].kind, AIStrayRow::Kind::Header) << "the larger sum first";
  EXPECT_EQ(vm.strayRows()[0].caption, QStringLiteral("Show each"));
  EXPECT_EQ(vm.strayRows()[1].kind, AIStrayRow::Kind::Single);
  vm.toggleGroup(vm.strayRows()[0].key);
  ASSERT_EQ(vm.strayRows().size(), 4u);
  EXPECT_EQ(vm.strayRows()[0].caption, QStringLiteral("Hide"));
  EXPECT_EQ(vm.strayRows()[1].kind, AIStrayRow::Kind::Member);
  // Both browsers start at the same instant, so pid 10 ahead of 11 is how the tie falls. The
  // expected id is built with memory 0 while the real stray has 100, which works because memory is
  // not part of the id.
  EXPECT_EQ(vm.strayRows()[1].key, QString::fromStdString(strayOf(10, browser, 0).id()))
      << "oldest first within the group";
  EXPECT_EQ(vm.tallyRows()[2].value, QStringLiteral("3"));
}

TEST_F(ModelFixture, ByProjectRegroupsOnSwitchAndOnNewFindingsOnly) {
  start();
  model->scan().setFindings(
      {findingOf(recipeOf("ai.scratch", RecipeCategory::ai, Safety::safe), "s", 4096)});
  AIWorkspaceViewModel vm(*model, nullptr);
  EXPECT_TRUE(model->sessions().aiProjects().empty());
  vm.setByProject(true);
  // Grouping by project runs off this thread and its result arrives later, so the rows can only be
  // read after this wait.
  ASSERT_TRUE(waitFor([&] { return !model->sessions().aiProjects().empty(); }));
  EXPECT_FALSE(vm.projectRows().empty());
  vm.setProjectFilter(QStringLiteral("Folder gone"));
  for (const auto& row : vm.projectRows()) EXPECT_TRUE(row.folderGone);
  vm.setProjectFilter(QStringLiteral("nonsense"));
  EXPECT_EQ(vm.projectFilter(), QStringLiteral("Folder gone")) << "unknown text is no filter";
  // The spy is attached after the first grouping has arrived; attached earlier, it would count
  // that one and the zero below would fail.
  QSignalSpy regrouped(&model->sessions(), &SessionsState::aiProjectsChanged);
  vm.setByProject(false);
  model->scan().setFindings({});
  // The order matters: the pool is drained first, then the events it posted are delivered here.
  // Without both steps a regrouping still under way would go unnoticed and the count would be zero
  // too early.
  Async::pool().waitForDone();
  QCoreApplication::processEvents();
  EXPECT_EQ(regrouped.count(), 0) << "By kind regroups nothing";
}

// The path is asked for with a /private prefix while both commands spell it /Users/demo/x, so a
// match needs that prefix set aside. Strays come first, then live agents. A stray is named by its
// title, an agent by its executable alone: "/usr/bin/claude --cwd ..." becomes "claude". Pid 8
// never mentions the path and drops out.
TEST_F(ModelFixture, DemoHoldersNameTheStraysAndAgentsWhoseCommandsHoldThePath) {
  std::vector<StrayProcess> strays{strayOf(7, "node /Users/demo/x/server.js", 1),
                                   strayOf(8, "python other.py", 1)};
  std::vector<SessionRecord::Proc> live{{9, Date{}, "/usr/bin/claude --cwd /Users/demo/x"}};
  auto found = SessionsLookup::demoHolders("/private/Users/demo/x", strays, live);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].pid, 7);
  EXPECT_EQ(found[0].command, strays[0].title());
  EXPECT_EQ(found[1].pid, 9);
  EXPECT_EQ(found[1].command, "claude");
  EXPECT_TRUE(SessionsLookup::demoHolders("/nowhere", strays, live).empty());
}

TEST_F(ModelFixture, AStrayAttributionNamesNoProject) {
  start();
  auto attribution = model->sessionsLookup().attribution(strayOf(5, "/bin/zsh", 1));
  EXPECT_FALSE(attribution.project);
  EXPECT_EQ(attribution.confidence, Attribution::Confidence::none);
}

TEST_F(ModelFixture, DemoSessionReviewsListTheRecentSessions) {
  startDemo();
  model->sessionsWork().refreshStrays();
  model->sessionsWork().refreshSessions();
  // Reviews are drawn from the sessions, which arrive after the refresh call has returned; asking
  // before this wait could find none.
  ASSERT_TRUE(waitFor([&] { return !model->sessions().sessions().empty(); }));
  auto reviews = model->sessionsLookup().sessionReviews();
  ASSERT_FALSE(reviews.empty());
  bool running = false;
  for (const auto& review : reviews) running = running || review.session.isRunning();
  EXPECT_TRUE(running) << "the demo's first session still runs";
}

// The overview's third row is the sessions row once there are reviews, in place of the AI
// workspace row, and it follows the sessions as they arrive.
TEST_F(ModelFixture, TheOverviewShowsTheSessionsRowOnceThereAreReviews) {
  startDemo();
  OverviewViewModel overview(*model);
  // Reads the rows afresh on every call, so the same lambda serves before and after the sessions
  // arrive. The size assertions ahead of each ids()[2] keep that index in range.
  auto ids = [&] {
    std::vector<SummaryRow::Id> found;
    for (const auto& row : overview.summaryRows()->rows()) found.push_back(row.id);
    return found;
  };
  Recipe recipe = recipeOf("ai.scratch", RecipeCategory::ai, Safety::safe);
  model->scan().setFindings({findingOf(recipe, "item-1", 10)});
  ASSERT_GE(ids().size(), 3u);
  EXPECT_EQ(ids()[2], SummaryRow::Id::ai);
  model->sessionsWork().refreshStrays();
  model->sessionsWork().refreshSessions();
  ASSERT_TRUE(waitFor([&] { return !model->sessions().sessions().empty(); }));
  ASSERT_FALSE(model->sessionsLookup().sessionReviews().empty());
  ASSERT_GE(ids().size(), 3u);
  EXPECT_EQ(ids()[2], SummaryRow::Id::sessions);
}

// setPath is never called, so the popover opens with its text but has no in-use answer to wait
// for. Reveal looks the item up by recipe and item id at each press, which is why changing the id
// to one no finding has makes the next press return false.
TEST_F(ModelFixture, WhyButtonWithoutPathLooksNothingUp) {
  start();
  Recipe recipe = recipeOf("ai.scratch", RecipeCategory::ai, Safety::safe);
  model->scan().setFindings({findingOf(recipe, "item-1", 10)});
  WhyButtonModel button(*model, nullptr);
  button.setRecipe(QStringLiteral("ai.scratch"));
  button.setItemId(QStringLiteral("item-1"));
  ASSERT_TRUE(button.reveal());
  EXPECT_TRUE(button.open());
  EXPECT_FALSE(button.popover()->showsDivider());
  EXPECT_EQ(button.popover()->inUse(), WhyPopoverModel::Absent);
  button.setItemId(QStringLiteral("gone"));
  button.close();
  EXPECT_FALSE(button.reveal()) << "a row that is gone opens nothing";
}

TEST_F(ModelFixture, WhyButtonReopeningChecksAgainAndKeepsOnlyTheLatestAnswer) {
  startDemo();
  Recipe recipe = recipeOf("ai.scratch", RecipeCategory::ai, Safety::safe);
  auto item = FindingItem::make("x", std::filesystem::path("/Users/demo/x"), "x", std::nullopt, 1);
  model->scan().setFindings({Finding(recipe, {item})});
  // The command names a file below the item's path, which makes this process the one holder
  // expected further down.
  model->sessions().setStrays({strayOf(7, "node /Users/demo/x/a.js", 1)});
  WhyButtonModel button(*model, nullptr);
  button.setRecipe(QStringLiteral("ai.scratch"));
  button.setItemId(QStringLiteral("x"));
  button.setPath(QStringLiteral("/Users/demo/x"));
  ASSERT_TRUE(button.reveal());
  // No events have run since the press, so the answer cannot have been delivered yet.
  EXPECT_EQ(button.popover()->inUse(), WhyPopoverModel::Checking);
  button.close();
  ASSERT_TRUE(button.reveal()) << "a second opening before the first answer";
  ASSERT_TRUE(waitFor([&] { return button.popover()->inUse() != WhyPopoverModel::Checking; }));
  EXPECT_EQ(button.popover()->inUse(), WhyPopoverModel::Held);
  // Two lookups were started, yet one line shows: answers replace each other and do not add up.
  EXPECT_EQ(button.popover()->holderLines().size(), 1);
  button.close();
  ASSERT_TRUE(button.reveal());
  EXPECT_EQ(button.popover()->inUse(), WhyPopoverModel::Checking)
      << "reopening checks again, whatever the last answer was";
}

}  // namespace
}  // namespace quillbay::testing
