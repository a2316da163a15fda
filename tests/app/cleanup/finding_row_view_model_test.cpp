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
  row.toggleItem("/agent/0");
  EXPECT_EQ(row.tickState(), FindingRowViewModel::SomeTicked);  // partly ticked
  EXPECT_EQ(ticks.count(), 1);
  EXPECT_EQ(itemData.count(), 1);
  EXPECT_TRUE(
      row.itemsModel()
          ->data(row.itemsModel()->index(0), static_cast<int>(FindingItemsModel::Role::ticked))
          .toBool());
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

  model->scan().setFindings({});
  EXPECT_FALSE(row.found());
  EXPECT_EQ(row.itemsModel()->count(), 0);
}

}  // namespace
}  // namespace quillbay
