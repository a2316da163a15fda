/*
 * Checks the view model behind one finding's row: it is given a recipe id, reads that finding from
 * the application model, and passes ticks, expansion and quit requests back to it. Several rows
 * may show the same recipe, so the expanded state is shared between them. Quitting an app leads to
 * a delayed rescan, which the tests drive by advancing the scheduler.
 */
#include "Quillbay/views/cleanup/finding_row_view_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "tests/app/support/finding_builders.h"
#include "tests/app/support/model_fixture.h"

namespace quillbay {
namespace {

class FindingRowViewModelTest : public testing::ModelFixture {
 protected:
  void fill() { model->scan().setFindings(test::cleanupPageFindings()); }
};

TEST_F(FindingRowViewModelTest, FindingRowFollowsTicksExpansionAndTheFindingsList) {
  start();
  fill();
  FindingRowViewModel row(*model);
  row.setFindingId("agent");
  ASSERT_TRUE(row.found());
  EXPECT_EQ(row.title(), "Title of agent");
  EXPECT_EQ(row.category(), "ai");
  EXPECT_EQ(row.whyRecipe(), "agent");
  EXPECT_EQ(row.itemsModel()->count(), 2);
  EXPECT_EQ(row.explainers().size(), 3u);
  EXPECT_EQ(row.tickState(), FindingRowViewModel::NoneTicked);

  QSignalSpy ticks(&row, &FindingRowViewModel::tickChanged);
  QSignalSpy itemData(row.itemsModel(), &QAbstractItemModel::dataChanged);
  // One of the two items is ticked, so the state is partial. The row and its item list each signal
  // once.
  row.toggleItem("/agent/0");
  EXPECT_EQ(row.tickState(), FindingRowViewModel::SomeTicked);  // partly ticked
  EXPECT_EQ(ticks.count(), 1);
  EXPECT_EQ(itemData.count(), 1);
  EXPECT_TRUE(
      row.itemsModel()
          ->data(row.itemsModel()->index(0), static_cast<int>(FindingItemsModel::Role::ticked))
          .toBool());
  // From a partial state the toggle ticks everything; only the next one clears it.
  row.toggleFinding();
  EXPECT_EQ(row.tickState(), FindingRowViewModel::AllTicked);
  row.toggleFinding();
  EXPECT_EQ(row.tickState(), FindingRowViewModel::NoneTicked);

  EXPECT_FALSE(row.expanded());
  row.toggleExpanded();
  EXPECT_TRUE(row.expanded());
  FindingRowViewModel sameRecipe(*model);  // another page's row of the same recipe
  sameRecipe.setFindingId("agent");
  EXPECT_TRUE(sameRecipe.expanded());
  row.toggleExpanded();
  EXPECT_FALSE(sameRecipe.expanded());

  FindingRowViewModel held(*model);
  held.setFindingId("held");
  EXPECT_FALSE(held.actionable());
  EXPECT_TRUE(held.blocked());
  EXPECT_EQ(held.subtitle(), "Quit Editor to clean this");
  ASSERT_EQ(held.quitButtons().size(), 1u);
  EXPECT_EQ(held.quitButtons()[0].title, "Quit Editor");

  // The row keeps its id while the finding disappears, so it must report not found and empty its
  // item list.
  model->scan().setFindings({});
  EXPECT_FALSE(row.found());
  EXPECT_EQ(row.itemsModel()->count(), 0);
}

// A quit is followed by a rescan of the leftovers once a process was asked to quit; with none
// asked (as in the demo, where nothing runs) nothing is rescanned.
TEST_F(FindingRowViewModelTest, AQuitRescansOnlyWhenAProcessWasAsked) {
  struct Case {
    int asked;
    int rescans;
  };
  for (const Case c : std::vector<Case>{{2, 1}, {0, 0}}) {
    SCOPED_TRACE(c.asked);
    services.appQuitter = [c](const std::string&) { return c.asked; };
    start();
    FindingRowViewModel row(*model);
    // Only the difference is checked, so calls made during start() don't count.
    const int before = services.recipes.calls();
    row.quitApp("org.example.Editor");
    // Time moves first so that the delayed rescan is due, then the pool is drained; reading the
    // count earlier could miss it.
    scheduler.advance(1.5);
    Async::pool().waitForDone();
    EXPECT_EQ(services.recipes.calls() - before, c.rescans);
  }
  startDemo();
  FindingRowViewModel row(*model);
  row.quitApp("org.example.Editor");
  scheduler.advance(1.5);
  EXPECT_FALSE(model->scan().scanPhase().isRunning());
  EXPECT_TRUE(demoPauses.taken().empty());
}

}  // namespace
}  // namespace quillbay
