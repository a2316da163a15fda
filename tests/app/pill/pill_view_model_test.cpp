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

PillGeometry plainScreen() {
  return measurePill({{QRectF(0, 0, 1920, 1200), QRectF(0, 30, 1920, 1170), 0, {}, {}}}, 0);
}

std::vector<QString> titles(RecordListModel& list) {
  std::vector<QString> out;
  for (int row = 0; row < list.rowCount(); ++row) {
    out.push_back(list.data(list.index(row), Qt::UserRole + 1).toString());
  }
  return out;
}

TEST_F(ModelFixture, PillViewModelFollowsThePillAndTheDisk) {
  auto& model = start();
  model.scan().setFindings({});
  model.disk().setVolume(volumeOf(500'000'000'000, 245'300'000'000));
  model.pill().setActivity(PillActivity::resting());
  PillViewModel activity(model);
  QSignalSpy changed(&activity, &PillViewModel::changed);
  activity.setGeometry(plainScreen());
  EXPECT_EQ(activity.bandHeight(), 30);
  EXPECT_EQ(activity.collapsedWidth(), 122);
  EXPECT_EQ(activity.expandedWidth(), 438);
  EXPECT_EQ(activity.expandedHeight(), 180);
  EXPECT_EQ(activity.trailingText(), "245G");
  EXPECT_EQ(activity.headline(), "245.3 GB free");
  EXPECT_EQ(activity.restingLine(), "Not scanned yet — a careful look takes about a minute");
  EXPECT_EQ(titles(*activity.buttons()),
            (std::vector<QString>{"Scan", "Open Quillbay", "Dismiss"}));

  model.pill().setActivity(PillActivity::working("Scanning", "", 0.456));
  EXPECT_GT(changed.count(), 0);
  EXPECT_EQ(activity.trailingText(), "45%");
  EXPECT_EQ(activity.collapsedWidth(), 152);
  EXPECT_TRUE(titles(*activity.buttons()).empty()) << "the progress bar stands there";
  EXPECT_DOUBLE_EQ(activity.springResponse(), 0.32);
  EXPECT_DOUBLE_EQ(activity.progressOpacity(), 1.0);
}

// "--slowmo" reaches the pill through the launch switches main() hands it.
TEST_F(ModelFixture, PillSpringSlowsDownWhenAsked) {
  launchWith({"--slowmo"});
  PillViewModel activity(start(), launch().slowmo);
  EXPECT_DOUBLE_EQ(activity.springResponse(), 1.5);
}

TEST_F(ModelFixture, PillViewModelTapAndDismiss) {
  auto& model = start();
  model.pill().setActivity(PillActivity::resting());
  PillViewModel activity(model);
  QSignalSpy toggled(&activity, &PillViewModel::toggleRequested);
  QSignalSpy expanded(&activity, &PillViewModel::expandedChanged);
  activity.toggleExpanded();
  EXPECT_EQ(toggled.count(), 1) << "the controller flips it";
  activity.setExpanded(true);
  activity.setExpanded(true);
  EXPECT_EQ(expanded.count(), 1) << "an equal value is silent";
  activity.trigger(static_cast<int>(PillButton::Action::dismiss));
  EXPECT_EQ(model.pill().activity().kind, PillActivity::Kind::hidden);
}

// Relative times go stale while nothing in the model changes: on screen, the pill and the
// panel re-read once as they appear and then every minute; hidden, never.
TEST_F(ModelFixture, PillAndPanelRefreshEveryMinuteOnlyWhileShown) {
  model = std::make_unique<AppModel>();  // not started: nothing else changes it
  PillViewModel activity(*model);
  TrayViewModel panel(*model, nullptr);
  QSignalSpy activityChanged(&activity, &PillViewModel::changed);
  QSignalSpy panelChanged(&panel, &TrayViewModel::changed);
  scheduler.advance(180);
  EXPECT_EQ(activityChanged.count(), 0);
  EXPECT_EQ(panelChanged.count(), 0);

  activity.setShown(true);
  panel.setShown(true);
  EXPECT_TRUE(panel.shown());
  EXPECT_EQ(activityChanged.count(), 1) << "shown after a while: read at once";
  EXPECT_EQ(panelChanged.count(), 1);
  scheduler.advance(59);
  EXPECT_EQ(activityChanged.count(), 1);
  scheduler.advance(1);
  EXPECT_EQ(activityChanged.count(), 2);
  EXPECT_EQ(panelChanged.count(), 2);
  scheduler.advance(120);
  EXPECT_EQ(activityChanged.count(), 4);
  EXPECT_EQ(panelChanged.count(), 4);

  activity.setShown(false);
  panel.setShown(false);
  scheduler.advance(600);
  EXPECT_EQ(activityChanged.count(), 4);
  EXPECT_EQ(panelChanged.count(), 4);
}

}  // namespace
}  // namespace quillbay::testing
