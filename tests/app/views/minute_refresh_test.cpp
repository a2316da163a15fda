// The one minute clock behind every page's relative times: shared by all that are active,
// idle with none, and what the pages show as a minute passes.
#include "Quillbay/views/minute_refresh.h"

#include <QSignalSpy>

#include "Quillbay/views/cleanup/cleanup_view_model.h"
#include "Quillbay/views/protection/protection_view_model.h"
#include "tests/app/support/model_fixture.h"

namespace quillbay::testing {
namespace {

TEST(MinuteRefresh, EveryActiveRefreshRunsOnOneClockAndNoneLeavesItIdle) {
  ManualScheduler scheduler;
  int first = 0, second = 0;
  MinuteRefresh a([&] { ++first; });
  {
    MinuteRefresh b([&] { ++second; });
    a.setActive(true);
    b.setActive(true, false);
    EXPECT_EQ(first, 1) << "at once";
    EXPECT_EQ(second, 0) << "asked not to";
    EXPECT_EQ(scheduler.pendingCount(), 1u) << "one clock for both";
    scheduler.advance(MinuteRefresh::kSeconds);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1);
  }
  EXPECT_EQ(scheduler.pendingCount(), 1u) << "still running for the one left";
  scheduler.advance(MinuteRefresh::kSeconds);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(second, 1) << "gone with its view";
  a.setActive(false);
  EXPECT_EQ(scheduler.pendingCount(), 0u) << "nothing wakes with no page shown";
}

// A page's "Measured …" and "Checked …" read "just now" at once and move on with the clock,
// with no change of the model.
TEST_F(ModelFixture, PageSubtitlesFollowTheMinuteClock) {
  auto& model = start();
  CleanupViewModel cleanup(model);
  ProtectionViewModel protection(model);
  model.scan().setScanPhase(Phase::done(services.now()));
  model.protection().setProtectionPhase(Phase::done(services.now()));
  struct Case {
    const char* page;
    std::function<QString()> subtitle;
    QObject* view;
    const char* now;
    const char* minuteLater;
  } cases[] = {
      {"cleanup", [&] { return cleanup.subtitle(); }, &cleanup,
       "Measured just now · sizes are what each item really takes on disk",
       "Measured 1 minute ago · sizes are what each item really takes on disk"},
      {"guard", [&] { return protection.subtitle(); }, &protection,
       "Checked just now · read-only, nothing changed",
       "Checked 1 minute ago · read-only, nothing changed"},
  };
  std::vector<std::unique_ptr<QSignalSpy>> spies;
  for (const Case& c : cases) {
    EXPECT_EQ(c.subtitle().toStdString(), c.now) << c.page;
    spies.push_back(std::make_unique<QSignalSpy>(c.view, SIGNAL(changed())));
  }
  scheduler.advance(MinuteRefresh::kSeconds);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    EXPECT_EQ(cases[k].subtitle().toStdString(), cases[k].minuteLater) << cases[k].page;
    EXPECT_GE(spies[k]->count(), 1) << cases[k].page << " told its view";
  }
}

}  // namespace
}  // namespace quillbay::testing
