// The growth and disk view models over a started model: the growth page's free-space card
// and the snapshot rows.
#include <gtest/gtest.h>

#include "Quillbay/views/disk/disk_view_model.h"
#include "Quillbay/views/growth/growth_view_model.h"
#include "core/protection/demo_data.h"
#include "tests/app/support/model_fixture.h"

namespace quillbay::testing {
namespace {

using GrowthViewModelTest = ModelFixture;

TEST_F(GrowthViewModelTest, TheFreeSpaceCardShowsFromThreePointsOn) {
  auto& app = start();
  GrowthViewModel growth;
  growth.setModel(&app);
  std::vector<FreePoint> points(2);
  app.disk().setFreeHistory(points);
  EXPECT_FALSE(growth.showsFreeSpaceCard());
  points.resize(3);
  app.disk().setFreeHistory(points);
  EXPECT_TRUE(growth.showsFreeSpaceCard());
}

using DiskViewModelTest = ModelFixture;

// Time Machine snapshots a reading found are named, but without the snapshot tool nothing
// offers to remove them.
TEST_F(DiskViewModelTest, NoSnapshotRemovalWithoutTheTool) {
  auto& app = start();
  DiskViewModel disk;
  disk.setModel(&app);
  EXPECT_FALSE(disk.hasInsights());
  DiskInsights insights = DemoData::insights();
  DiskInsights::LocalSnapshot snapshot;
  snapshot.name = "com.apple.TimeMachine.2026-11-19-101500.local";
  snapshot.kind = DiskInsights::LocalSnapshot::Kind::timeMachine;
  snapshot.date = DemoData::now();
  insights.snapshots = {snapshot};
  app.disk().setInsights(insights);
  ASSERT_TRUE(disk.hasInsights());
  ASSERT_GE(disk.systemRows().size(), 3u);
  EXPECT_TRUE(disk.systemRows()[1].detail.contains("Time Machine snapshot"));
  for (const auto& row : disk.systemRows())
    EXPECT_FALSE(row.action.has_value()) << row.title.toStdString();
}

}  // namespace
}  // namespace quillbay::testing
