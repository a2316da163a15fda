/*
 * Drives the application model with a faked free-space reading and a scheduler advanced by hand,
 * then checks the pill alerts, free-space history, forecast and ledger that result. The monitor
 * ticks every 60 seconds, so a test sets the free space first and advances the scheduler
 * afterwards. Starting the model already takes one reading, so stored history and the first
 * free-space value have to be in place before it. The ledger's reading runs on the worker pool
 * instead, and its result lands only after the pool is drained and events are processed.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "Quillbay/model/activity_log.h"
#include "core/disk/history_store.h"
#include "core/platform/defaults.h"
#include "core/vocabulary/byte_format.h"
#include "tests/app/support/model_fixture.h"

namespace quillbay {
namespace {

using testing::ModelFixture;

// Decimal gigabytes in 64 bits: products such as 2 * GB * 120 would overflow a 32-bit integer.
constexpr std::int64_t GB = 1'000'000'000;

// Counts every alert the pill shows under one title.
class AlertCounter {
 public:
  AlertCounter(AppModel& model, std::string title) {
    // The lambda keeps this counter's address, so the counter must not be copied or moved once
    // connected. Alerts shown before the connection, such as one raised during start, are not
    // counted.
    QObject::connect(&model.pill(), &PillState::activityChanged, [this, &model, title] {
      if (model.pill().activity().kind == PillActivity::Kind::alert &&
          model.pill().activity().title == title) {
        ++count;
        last = model.pill().activity();
      }
    });
  }
  int count = 0;
  PillActivity last;
};

// With the threshold at 30 GB the warning rearms above 45 GB. The first 25 alerts, 40 is too low
// to rearm, so the next 25 is silent; 46 rearms and the last 25 alerts again, which makes two.
TEST_F(ModelFixture, LowSpaceAlertComesOnceUntilFreeSpaceClimbsAboveOneAndAHalfThresholds) {
  services.setFree(100 * GB);
  auto& model = start();
  AlertCounter alerts(model, "Space is running low");
  // Each reading stays for three monitor ticks.
  for (std::int64_t free : {25, 40, 25, 46, 25}) {
    services.setFree(free * GB);
    scheduler.advance(180);
  }
  EXPECT_EQ(alerts.count, 2);
  EXPECT_EQ(alerts.last.detail, ByteFormat::string(25 * GB) + " left \u00b7 tap to clean up");
  EXPECT_TRUE(model.disk().lowSpaceWarned());
  EXPECT_TRUE(sound.played.empty()) << "alerts are silent";
}

TEST_F(ModelFixture, LowSpaceAlertShowsEightSecondsAndWaitsForTheScanToEnd) {
  services.setFree(100 * GB);
  auto& model = start();
  AlertCounter alerts(model, "Space is running low");
  // The scan phase is set after a start with plenty of space, so the drop to 20 GB is first read
  // while the scan runs. The alert is held back, not lost: the first tick after the scan ends
  // shows it.
  model.scan().setDeepPhase(Phase::running(std::nullopt, "Library"));
  services.setFree(20 * GB);
  scheduler.advance(120);
  EXPECT_EQ(alerts.count, 0) << "no alert while a scan part runs";
  model.scan().setDeepPhase(Phase::done(Date{}));
  scheduler.advance(60);
  ASSERT_EQ(alerts.count, 1);
  // 7.9 and 0.1 seconds bracket the eight-second limit from both sides.
  scheduler.advance(7.9);
  EXPECT_EQ(model.pill().activity().kind, PillActivity::Kind::alert);
  scheduler.advance(0.1);
  EXPECT_EQ(model.pill().activity(), PillActivity::resting());
}

TEST_F(ModelFixture, LowSpaceAtStartShowsItsAlertThenRests) {
  services.setFree(20 * GB);
  auto& model = start();
  // The pill is read directly because the alert is raised inside start, before a counter could be
  // connected.
  EXPECT_EQ(model.pill().activity().title, "Space is running low");
  EXPECT_TRUE(model.disk().lowSpaceWarned());
  scheduler.advance(8);
  EXPECT_EQ(model.pill().activity(), PillActivity::resting());
}

TEST_F(ModelFixture, RaisedThresholdAlertsAtTheNextTick) {
  // 40 GB lies above the default threshold and below the raised one of 50, so only the changed
  // setting can cause the alert.
  services.setFree(40 * GB);
  auto& model = start();
  AlertCounter alerts(model, "Space is running low");
  model.settings().setLowSpaceAlertGB(50);
  scheduler.advance(60);
  EXPECT_EQ(alerts.count, 1);
}

TEST_F(ModelFixture, FailedReadingChangesNothing) {
  auto& model = start();
  auto before = model.disk().volume();
  // An empty optional stands for a reading that failed; the last good volume has to survive it.
  services.setFree(std::nullopt);
  scheduler.advance(60);
  EXPECT_EQ(model.disk().volume(), before);
  EXPECT_EQ(model.disk().freeHistory().size(), 1u);
}

TEST_F(ModelFixture, FreeSpacePointAtMostEveryHalfHour) {
  auto& model = start();
  scheduler.advance(3600);  // 60 ticks
  // One point from start, then one each at 1800 and 3600 seconds; the ticks between add none.
  ASSERT_EQ(model.disk().freeHistory().size(), 3u);
  for (std::size_t i = 1; i < model.disk().freeHistory().size(); ++i) {
    auto gap = secondsSince1970(model.disk().freeHistory()[i].date) -
               secondsSince1970(model.disk().freeHistory()[i - 1].date);
    EXPECT_GE(gap, 1800);
  }
  // A fresh store on the same folder must read back the same points, so the list in memory and the
  // one on disk agree.
  EXPECT_EQ(model.disk().freeHistory(), HistoryStore(dataFolder()).freeSpaceHistory());
}

// Five days of free space shrinking 2 GB a day towards the 30 GB threshold: the
// forecast reaches it in about ten days.
class ForecastAlert : public ModelFixture {
 protected:
  // Writes 20 points, oldest first, from 60 GB five days ago to 50.5 GB six hours ago. Call it
  // before start, on the folder the model will use.
  void seed(const std::filesystem::path& folder) {
    HistoryStore store(folder);
    Date now = services.now();
    for (int hours = 5 * 24; hours > 0; hours -= 6) {
      std::int64_t free = 50 * GB + 2 * GB * hours / 24;
      store.recordFreeSpace(
          {testing::FakeCoreServices::kTotal, free, free, now - std::chrono::hours(hours)}, 1800);
    }
  }
  // Free space keeps shrinking at the same rate after launch.
  void advanceShrinking(double seconds) {
    // Needs markStart first. Each step sets the free space from the days elapsed before its tick
    // reads it, so one day after the start it is close to 48 GB.
    for (double done = 0; done < seconds; done += 60) {
      double days = secondsSince1970(services.now()) / 86400 - startDay_;
      services.setFree(50 * GB - static_cast<std::int64_t>(2 * GB * days));
      scheduler.advance(60);
    }
  }
  void markStart() {
    startDay_ = secondsSince1970(services.now()) / 86400;
    services.setFree(50 * GB);
  }
  double startDay_ = 0;
};

TEST_F(ForecastAlert, AtMostOncePerDayWithAWarningLine) {
  seed(dataFolder());
  markStart();
  auto& model = start();
  std::string runway;
  int alerts = 0;
  // Connected after start, so the count covers later alerts only. Free space stays far above 30 GB
  // here, which keeps low-space alerts out of it.
  QObject::connect(&model.pill(), &PillState::activityChanged, [&] {
    if (model.pill().activity().kind == PillActivity::Kind::alert) {
      ++alerts;
      runway = model.pill().activity().title;
      EXPECT_EQ(model.pill().activity().detail.rfind("Shrinking about ", 0), 0u);
      EXPECT_TRUE(model.pill().activity().detail.ends_with(" a day"));
    }
  });
  // The first reading at start already alerts.
  ASSERT_TRUE(model.disk().forecast());
  EXPECT_EQ(model.pill().activity().kind, PillActivity::Kind::alert);
  auto stored = platform::DefaultsStore::standard().object("forecastAlertAt");
  ASSERT_TRUE(stored && stored->is_string());
  // The stored text holds whole seconds, so the clock is floored before comparing.
  EXPECT_EQ(parseIso8601(stored->get<std::string>()),
            std::chrono::floor<std::chrono::seconds>(services.now()));
  ASSERT_EQ(model.log()->entries().size(), 1u);
  EXPECT_EQ(model.log()->entries()[0].kind, ActivityEntry::Kind::warning);
  EXPECT_EQ(model.log()->entries()[0].text, *model.disk().forecast()->runwayText() + " \u2014 " +
                                                model.disk().forecast()->summary());

  // The two advances end at 86,280 and 86,460 seconds, either side of the 86,400 in a day.
  advanceShrinking(86'400 - 120);
  EXPECT_EQ(alerts, 0) << "less than a day since the last";
  advanceShrinking(180);
  EXPECT_EQ(alerts, 1);
  EXPECT_EQ(model.log()->entries().size(), 2u);
}

TEST_F(ForecastAlert, NeverInCaptureRuns) {
  auto capture = home.root() / "shots";
  launchWith({"--snapshots", capture.string()});
  // A capture run keeps its data under the capture folder, so the history is seeded there. The
  // forecast check below proves that the alert is withheld despite a forecast, not for want of
  // one.
  seed(capture / "appdata");
  markStart();
  auto& model = start();
  ASSERT_TRUE(model.disk().forecast());
  advanceShrinking(600);
  EXPECT_NE(model.pill().activity().kind, PillActivity::Kind::alert);
  EXPECT_FALSE(platform::DefaultsStore::standard().object("forecastAlertAt"));
}

TEST_F(ModelFixture, LedgerIsBuiltWhenTheVolumeGroupReadingArrives) {
  auto& model = start();
  EXPECT_FALSE(model.disk().ledger()) << "no reading yet";
  EXPECT_EQ(model.disk().ledgerGeneration(), 1);
  // Draining the pool finishes the reading; processing events then delivers it to the model. Both
  // are needed, in this order.
  Async::pool().waitForDone();
  QCoreApplication::processEvents();
  ASSERT_TRUE(model.disk().volumeUsage());
  ASSERT_TRUE(model.disk().ledger());
  EXPECT_EQ(*model.disk().ledger(), DiskLedger(*model.disk().volume(), *model.disk().volumeUsage(),
                                               std::nullopt, std::nullopt, std::nullopt));

  // A refresh started later supersedes the one before it.
  model.disk().setAppsFolderBytes(1 * GB);
  model.diskMonitor().refreshLedger();
  model.diskMonitor().refreshLedger();
  // The generation rises as each refresh begins, before any result arrives: one from start and two
  // from here.
  EXPECT_EQ(model.disk().ledgerGeneration(), 3);
  Async::pool().waitForDone();
  QCoreApplication::processEvents();
  EXPECT_EQ(*model.disk().ledger(), DiskLedger(*model.disk().volume(), *model.disk().volumeUsage(),
                                               std::nullopt, 1 * GB, std::nullopt));
  // The superseded refresh still did its reading; only its result gives way to the newer one.
  EXPECT_EQ(services.volumeUsageReads, 3);
}

}  // namespace
}  // namespace quillbay
