// Putting back from a real freedesktop Trash in a temporary home: success (info line, tick,
// the row gone at once, a second press ignored), and the three refusals with their texts,
// the 6 s alert, the file manager shown the Trash copy only for another item, and the row
// kept except when the item left the Trash.
#include <algorithm>
#include <fstream>
#include <memory>

#include "Quillbay/model/activity_log.h"
#include "Quillbay/model/put_back.h"
#include "core/disk/history_store.h"
#include "core/clean/trash_log.h"
#include "tests/app/support/model_fixture.h"
#include "tests/app/support/operations_fixture.h"

namespace quillbay::testing {
namespace {

class PutBackTest : public OperationsFixture {
 protected:
  void SetUp() override {
    TrashLog::setShared(std::make_shared<TrashLog>(home.home() / "trash-log"));
    work.reveal = [this](const std::filesystem::path& path) {
      revealed.push_back(path);
    };
  }

  // A file moved to the Trash through the log, listed as restorable.
  TrashLog::Record trashed(const std::string& name) {
    auto path = home.home() / "Downloads" / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "contents of " << name;
    TrashLog::shared()->trash(path);
    work.refreshRestorable();
    const TrashLog::Record* found = nullptr;
    EXPECT_TRUE(waitFor([&] {
      for (const auto& record : duplicates.restorable()) {
        if (record.original == path.string()) found = &record;
      }
      return found != nullptr;
    }));
    return found ? *found : TrashLog::Record{};
  }
  std::vector<std::string> restorableIds() {
    std::vector<std::string> ids;
    for (const auto& record : duplicates.restorable()) ids.push_back(record.id);
    return ids;
  }
  // Waits for the refresh a put-back starts.
  void settle() {
    Async::pool().waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }

  PutBack work{duplicates, clean, scan, pill, monitor, services};
  std::vector<std::filesystem::path> revealed;
};

TEST_F(PutBackTest, SuccessMovesBackLogsTicksAndDropsTheRow) {
  auto record = trashed("Figma-124.dmg");
  work.putBack(record);
  EXPECT_TRUE(std::filesystem::exists(record.original));
  EXPECT_FALSE(std::filesystem::exists(record.inTrash));
  EXPECT_TRUE(duplicates.restorable().empty());  // at once, before the refresh
  EXPECT_EQ(log.entries().front().kind, ActivityEntry::Kind::info);
  EXPECT_EQ(log.entries().front().text, "Put back Figma-124.dmg");
  EXPECT_EQ(sound.names(), std::vector<std::string>{"tick"});
  EXPECT_TRUE(revealed.empty());

  // A second press on the same row changes nothing and says nothing.
  const auto lines = log.entries().size();
  work.putBack(record);
  settle();
  EXPECT_EQ(log.entries().size(), lines);
  EXPECT_EQ(sound.names().size(), 1u);
  EXPECT_TRUE(duplicates.restorable().empty());
}

// An item put back is no longer cleared: the clean that moved it counts it no more, in the
// result, the last report the overview and the tray read, the history and the store a
// relaunch reads; the free-space change it measured stays. A clean of another time is left
// as it was.
TEST_F(PutBackTest, PutBackTakesTheItemOutOfTheCleanThatMovedIt) {
  auto record = trashed("ubuntu.iso");
  ASSERT_GT(record.bytes, 0);
  CleanReport during, earlier;
  during.date = record.date - std::chrono::seconds(5);
  during.duration = 30;
  during.estimated = record.bytes + 1000;
  during.movedToTrash = record.bytes;
  during.verified = record.bytes + 500;
  earlier = during;
  earlier.date = record.date - std::chrono::hours(2);
  store.appendCleanupReport(earlier);
  store.appendCleanupReport(during);
  clean.setReports({during, earlier});
  clean.setLastReport(during);

  work.putBack(record);
  ASSERT_TRUE(std::filesystem::exists(record.original));
  const CleanReport& last = *clean.lastReport();
  EXPECT_EQ(last.estimated, 1000);
  EXPECT_EQ(last.movedToTrash, 0);
  EXPECT_EQ(last.verified, during.verified);
  ASSERT_EQ(clean.reports().size(), 2u);
  EXPECT_EQ(clean.reports()[0].estimated, 1000);
  EXPECT_EQ(clean.reports()[1].estimated, earlier.estimated);
  EXPECT_EQ(clean.reports()[1].date, earlier.date);
  const auto stored = store.cleanupReports();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].estimated, earlier.estimated);
  EXPECT_EQ(stored[1].estimated, 1000);
  EXPECT_EQ(stored[1].movedToTrash, 0);
}

TEST(ReportWithoutPutBack, OnlyAMoveDuringTheCleanCountsAndNothingGoesBelowZero) {
  const Date start = Date{} + std::chrono::hours(24 * 365 * 56);
  CleanReport report;
  report.date = start;
  report.duration = 10;
  report.estimated = 3000;
  report.movedToTrash = 2000;
  report.verified = 2500;
  struct Case {
    const char* behaviour;
    Date moved;
    std::int64_t bytes;
    std::optional<std::int64_t> estimated, movedToTrash, verified;
  } cases[] = {
      {"during", start + std::chrono::seconds(4), 1500, 1500, 500, 2500},
      {"in the second's grace", start + std::chrono::milliseconds(10'900), 1500, 1500, 500, 2500},
      {"more than was counted", start, 5000, 0, 0, 2500},
      {"before the clean", start - std::chrono::seconds(1), 1500, {}, {}, {}},
      {"after it", start + std::chrono::seconds(12), 1500, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    TrashLog::Record record;
    record.date = c.moved;
    record.bytes = c.bytes;
    const auto amended = reportWithoutPutBack(report, record);
    ASSERT_EQ(amended.has_value(), c.estimated.has_value());
    if (!amended) continue;
    EXPECT_EQ(amended->estimated, *c.estimated);
    EXPECT_EQ(amended->movedToTrash, *c.movedToTrash);
    EXPECT_EQ(amended->verified, *c.verified);
  }
}

TEST_F(PutBackTest, RefusalsGiveTheirTextsAndKeepTheRowUnlessGone) {
  enum class Spoil { emptied, occupied, replaced };
  struct Case {
    const char* behaviour;
    Spoil spoil;
    std::string text;
    bool rowStays;
    bool reveals;
  };
  const Case cases[] = {
      {"emptied from the Trash", Spoil::emptied, "It's no longer in the Trash (emptied or moved).",
       false, false},
      {"something new at the original place", Spoil::occupied,
       "Something new already sits at the original location \u2014 left both alone.", true, false},
      {"another item under the Trash name", Spoil::replaced,
       "The item in the Trash isn't the one Quillbay moved \u2014 open the Trash to check it "
       "yourself.",
       true, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    scheduler.advance(10);
    revealed.clear();
    auto record = trashed("Portfolio (" + std::to_string(++n) + ").pdf");
    switch (c.spoil) {
      case Spoil::emptied:
        std::filesystem::remove(record.inTrash);
        break;
      case Spoil::occupied:
        std::ofstream(record.original) << "new";
        break;
      case Spoil::replaced:
        // Written beside it and renamed over it, so it cannot reuse the freed inode.
        std::ofstream(record.inTrash + ".new") << "someone else's";
        std::filesystem::rename(record.inTrash + ".new", record.inTrash);
        break;
    }
    work.putBack(record);
    const auto& line = log.entries().front();
    EXPECT_EQ(line.kind, ActivityEntry::Kind::warning);
    EXPECT_EQ(line.text, "Couldn't put back " + record.label + ": " + c.text);
    const auto alert = PillActivity::alert("Couldn't put back " + record.label, c.text);
    EXPECT_EQ(pillState.activity(), alert);
    scheduler.advance(5.9);
    EXPECT_EQ(pillState.activity(), alert);
    scheduler.advance(0.2);
    EXPECT_NE(pillState.activity(), alert);
    EXPECT_EQ(revealed, c.reveals ? std::vector<std::filesystem::path>{record.inTrash}
                                  : std::vector<std::filesystem::path>{});
    settle();
    auto ids = restorableIds();
    EXPECT_EQ(std::find(ids.begin(), ids.end(), record.id) != ids.end(), c.rowStays);
    if (c.spoil == Spoil::occupied) std::filesystem::remove(record.original);
  }
}

}  // namespace
}  // namespace quillbay::testing
