// The pill's view model over a started model: what it shows follows the model, and its
// actions reach it; with the tray panel's, both refresh every minute only while shown.
#include "Quillbay/views/pill/pill_view_model.h"

#include <QSignalSpy>

#include "Quillbay/views/tray/tray_view_model.h"
#include "tests/app/support/model_fixture.h"

namespace quillbay::testing {
namespace {

VolumeStatus volumeOf(std::int64_t total, std::int64_t free) {
  return *VolumeStatus::fromValues(total, free, free, Date{});
}

IslandGeometry plainScreen() {
  return measureIsland({{QRectF(0, 0, 1920, 1200), QRectF(0, 30, 1920, 1170), 0, {}, {}}}, 0);
}

std::vector<QString> titles(RecordListModel& list) {
  std::vector<QString> out;
  for (int row = 0; row < list.rowCount(); ++row) {
    out.push_back(list.data(list.index(row), Qt::UserRole + 1).toString());
  }
  return out;
}

TEST_F(ModelFixture, IslandAdapterFollowsThePillAndTheDisk) {
  auto& model = start();
  model.scan().setFindings({});
  model.disk().setVolume(volumeOf(500'000'000'000, 245'300'000'000));
  model.pill().setIsland(IslandActivity::resting());
  PillViewModel island(model);
  QSignalSpy changed(&island, &PillViewModel::changed);
  island.setGeometry(plainScreen());
  EXPECT_EQ(island.bandHeight(), 30);
  EXPECT_EQ(island.collapsedWidth(), 122);
  EXPECT_EQ(island.expandedWidth(), 438);
  EXPECT_EQ(island.expandedHeight(), 180);
  EXPECT_EQ(island.trailingText(), "245G");
  EXPECT_EQ(island.headline(), "245.3 GB free");
  EXPECT_EQ(island.restingLine(), "Not scanned yet — a careful look takes about a minute");
  EXPECT_EQ(titles(*island.buttons()), (std::vector<QString>{"Scan", "Open Quillbay", "Dismiss"}));

  model.pill().setIsland(IslandActivity::working("Scanning", "", 0.456));
  EXPECT_GT(changed.count(), 0);
  EXPECT_EQ(island.trailingText(), "45%");
  EXPECT_EQ(island.collapsedWidth(), 152);
  EXPECT_TRUE(titles(*island.buttons()).empty()) << "the progress bar stands there";
  EXPECT_DOUBLE_EQ(island.springResponse(), 0.32);
  EXPECT_DOUBLE_EQ(island.progressOpacity(), 1.0);
}

// "--slowmo" reaches the pill through the launch switches main() hands it.
TEST_F(ModelFixture, IslandSpringSlowsDownWhenAsked) {
  launchWith({"--slowmo"});
  PillViewModel island(start(), launch().slowmo);
  EXPECT_DOUBLE_EQ(island.springResponse(), 1.5);
}

TEST_F(ModelFixture, IslandAdapterTapAndDismiss) {
  auto& model = start();
  model.pill().setIsland(IslandActivity::resting());
  PillViewModel island(model);
  QSignalSpy toggled(&island, &PillViewModel::toggleRequested);
  QSignalSpy expanded(&island, &PillViewModel::expandedChanged);
  island.toggleExpanded();
  EXPECT_EQ(toggled.count(), 1) << "the controller flips it";
  island.setExpanded(true);
  island.setExpanded(true);
  EXPECT_EQ(expanded.count(), 1) << "an equal value is silent";
  island.trigger(static_cast<int>(IslandButton::Action::dismiss));
  EXPECT_EQ(model.pill().island().kind, IslandActivity::Kind::hidden);
}

// Relative times go stale while nothing in the model changes: on screen, the pill and the
// panel re-read once as they appear and then every minute; hidden, never.
TEST_F(ModelFixture, PillAndPanelRefreshEveryMinuteOnlyWhileShown) {
  model = std::make_unique<AppModel>();  // not started: nothing else changes it
  PillViewModel island(*model);
  TrayViewModel panel(*model, nullptr);
  QSignalSpy islandChanged(&island, &PillViewModel::changed);
  QSignalSpy panelChanged(&panel, &TrayViewModel::changed);
  scheduler.advance(180);
  EXPECT_EQ(islandChanged.count(), 0);
  EXPECT_EQ(panelChanged.count(), 0);

  island.setShown(true);
  panel.setShown(true);
  EXPECT_TRUE(panel.shown());
  EXPECT_EQ(islandChanged.count(), 1) << "shown after a while: read at once";
  EXPECT_EQ(panelChanged.count(), 1);
  scheduler.advance(59);
  EXPECT_EQ(islandChanged.count(), 1);
  scheduler.advance(1);
  EXPECT_EQ(islandChanged.count(), 2);
  EXPECT_EQ(panelChanged.count(), 2);
  scheduler.advance(120);
  EXPECT_EQ(islandChanged.count(), 4);
  EXPECT_EQ(panelChanged.count(), 4);

  island.setShown(false);
  panel.setShown(false);
  scheduler.advance(600);
  EXPECT_EQ(islandChanged.count(), 4);
  EXPECT_EQ(panelChanged.count(), 4);
}

}  // namespace
}  // namespace quillbay::testing
