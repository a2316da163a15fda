// The trash log under crashes, competing processes, a lock it cannot take, a large log and
// names it cannot store: every move stays recorded, and nothing moves unrecorded.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "core/clean/trash_log.h"
#include "core/platform/atomic_file.h"
#include "core/platform/freedesktop_trash.h"
#include "core/platform/json_util.h"
#include "tests/support/file_checks.h"
#include "tests/support/forked_child.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using Record = TrashLog::Record;
using test::exitStatusOf;
using test::forkRunning;

struct FileIdentity {
  ino_t inode = 0;
  std::string content;
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const fs::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) return {};
  return {st.st_ino, platform::readFile(file).value_or("")};
}

class TrashLogDurabilityTest : public ::testing::Test {
 protected:
  TrashLogDurabilityTest() : folder_(home_.path("data")), log_(folder_) {}

  fs::path trashFiles() const { return home_.path(".local/share/Trash/files"); }
  fs::path trashInfo() const { return home_.path(".local/share/Trash/info"); }

  // Items with the given names in each of the folders (the same name in several folders makes
  // the Trash names clash).
  std::vector<fs::path> makeItems(int count, int folders) {
    std::vector<fs::path> items;
    for (int i = 0; i < count; ++i)
      items.push_back(home_.file(
          "items/d" + std::to_string(i % folders) + "/f" + std::to_string(i / folders), "x"));
    return items;
  }

  // What "the next start" must find: every entry in the Trash has exactly one record and
  // a .trashinfo, every record names an entry there, every item is either still in place or
  // recorded, and the data folder holds no leftover temporary file.
  void expectConsistent(const std::vector<fs::path>& items, const std::string& when) {
    SCOPED_TRACE(when);
    TrashLog next(folder_);
    EXPECT_TRUE(next.settle());
    std::vector<Record> records = next.records();
    std::map<std::string, int> recordsPerEntry;
    std::set<std::string> recordedOriginals;
    for (const auto& r : records) {
      ++recordsPerEntry[fs::path(r.inTrash).filename()];
      recordedOriginals.insert(r.original);
      struct stat st {};
      ASSERT_EQ(::lstat(r.inTrash.c_str(), &st), 0) << "record of a missing entry " << r.inTrash;
      EXPECT_EQ(r.inode, static_cast<std::uint64_t>(st.st_ino));
    }
    std::set<std::string> files = test::namesIn(trashFiles());
    for (const auto& name : files) EXPECT_EQ(recordsPerEntry[name], 1) << name;
    EXPECT_EQ(recordsPerEntry.size(), files.size());
    for (const auto& name : test::namesIn(trashInfo())) {
      ASSERT_TRUE(name.ends_with(".trashinfo")) << name;
      EXPECT_TRUE(files.count(name.substr(0, name.size() - 10))) << "orphan " << name;
    }
    EXPECT_EQ(test::namesIn(trashInfo()).size(), files.size());
    for (const auto& item : items) {
      bool inPlace = fs::exists(fs::symlink_status(item));
      EXPECT_NE(inPlace, recordedOriginals.count(item.string()) == 1) << item;
    }
    for (const auto& name : test::namesIn(folder_))
      EXPECT_EQ(name.find(".tmp-"), std::string::npos) << "stray " << name;
  }

  test::TempHome home_;
  fs::path folder_;
  TrashLog log_;
};

TEST_F(TrashLogDurabilityTest, AKillAtAnyMomentLeavesEveryMovedItemRecorded) {
  const std::vector<fs::path> items = makeItems(2000, 2);
  std::mt19937 random(std::random_device{}());
  for (int round = 0; round < 8; ++round) {
    std::vector<fs::path> left;
    for (const auto& item : items)
      if (fs::exists(fs::symlink_status(item))) left.push_back(item);
    if (left.empty()) break;
    const bool oneByOne = round % 3 == 2;
    pid_t child = forkRunning([&]() -> int {
      TrashLog own(folder_);
      // Lists of 100, so the log is also folded (and may be killed while folding).
      for (size_t start = 0; start < left.size(); start += 100) {
        std::vector<fs::path> list(left.begin() + start,
                                   left.begin() + std::min(left.size(), start + 100));
        if (oneByOne)
          for (const auto& item : list) own.trash(item);
        else
          own.moveToTrash(list);
      }
      return 0;
    });
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 400000));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    expectConsistent(items, "round " + std::to_string(round));
    if (HasFatalFailure()) return;
  }
}

// Dies for good right after the trash log flushed the intents of a list, before its first
// rename.
class DyingAfterTheFlush : public platform::TrashMover {
 public:
  std::optional<fs::path> trashItem(const fs::path& item,
                                    const platform::BeforeTrashMove& before) override {
    return recycle(item, before);
  }
  std::optional<fs::path> recycle(const fs::path& item,
                                  const platform::BeforeTrashMove& before) override {
    return platform::moveToFreedesktopTrash(item, before).inTrash;
  }
  std::vector<platform::TrashMoveResult> recycleAll(
      const std::vector<platform::TrashRequest>& requests, const platform::BeforeTrashMoves& before,
      const platform::EachTrashMove& each) override {
    auto flushThenDie = [&](const std::vector<platform::PendingTrashMove>& pending) {
      before(pending);
      ::kill(::getpid(), SIGKILL);
    };
    return platform::moveAllToFreedesktopTrash(requests, flushThenDie, each);
  }
};

TEST_F(TrashLogDurabilityTest, AKillBetweenAListsFlushAndItsFirstRenameMovesNothing) {
  const std::vector<fs::path> items = makeItems(60, 3);  // clashing names: "f0", "f0.2"…
  home_.file("elsewhere/f1", "x");
  log_.trash(home_.path("elsewhere/f1"));  // one earlier move, in the journal
  pid_t child = forkRunning([&]() -> int {
    DyingAfterTheFlush mover;
    platform::ScopedSeam<platform::TrashMover> scope(mover);
    TrashLog(folder_).moveToTrash(items);
    return 0;
  });
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  // Every name was reserved and every intent is in the journal.
  EXPECT_EQ(test::namesIn(trashInfo()).size(), items.size() + 1);
  expectConsistent(items, "after the kill");
  for (const auto& item : items) EXPECT_TRUE(fs::exists(item)) << item;
  EXPECT_EQ(test::namesIn(trashInfo()), std::set<std::string>{"f1.trashinfo"});
  ASSERT_EQ(log_.records().size(), 1u);
  EXPECT_EQ(log_.records()[0].original, home_.path("elsewhere/f1").string());
}

// A power cut after the rename can leave the unflushed .trashinfo empty; the journal holds
// enough to write it again when the move is folded in.
TEST_F(TrashLogDurabilityTest, FoldingRepairsATrashInfoAPowerCutEmptied) {
  std::vector<fs::path> items = makeItems(3, 1);
  for (const auto& item : items) log_.trash(item);
  for (const auto& name : test::namesIn(trashInfo())) fs::resize_file(trashInfo() / name, 0);
  expectConsistent(items, "after the fold");
  for (const auto& item : items) {
    auto info = platform::readFile(trashInfo() / (item.filename().string() + ".trashinfo"));
    ASSERT_TRUE(info) << item;
    EXPECT_NE(info->find("\nPath=" + platform::percentEncodePath(item.string()) + "\n"),
              std::string::npos)
        << *info;
  }
}

TEST_F(TrashLogDurabilityTest, ALockThatCannotBeTakenStopsEveryMove) {
  log_.trash(home_.file("Downloads/a.dmg", "a"));
  ASSERT_TRUE(log_.settle());
  log_.trash(home_.file("Downloads/journalled.dmg", "j"));  // waits in the journal
  // A folder in the lock file's place: it cannot be opened as a file.
  fs::remove(folder_ / "trash-log.json.lock");
  fs::create_directory(folder_ / "trash-log.json.lock");
  FileIdentity logBefore = identityOf(log_.url());
  FileIdentity journalBefore = identityOf(log_.journalUrl());
  std::vector<fs::path> items = {home_.file("b", "b"), home_.file("c", "c")};
  EXPECT_THROW(log_.moveToTrash(items), TrashLog::NotRecorded);
  EXPECT_THROW(log_.trash(home_.file("d", "d")), TrashLog::NotRecorded);
  for (const auto& name : {"b", "c", "d"}) EXPECT_TRUE(fs::exists(home_.path(name))) << name;
  EXPECT_EQ(test::namesIn(trashFiles()), (std::set<std::string>{"a.dmg", "journalled.dmg"}));
  EXPECT_EQ(test::namesIn(trashInfo()),
            (std::set<std::string>{"a.dmg.trashinfo", "journalled.dmg.trashinfo"}));
  // Readers still answer, the journal included; writers write nothing.
  EXPECT_EQ(log_.records().size(), 2u);
  EXPECT_FALSE(log_.settle());
  EXPECT_FALSE(log_.remove(log_.records().at(0).id));
  Record extra = log_.records().at(0);
  extra.id = "0E984725-C51C-4BF4-9960-E1C80E27ABA0";
  EXPECT_FALSE(log_.append({extra}));
  EXPECT_EQ(log_.restorable().size(), 2u);
  EXPECT_EQ(identityOf(log_.url()), logBefore);
  EXPECT_EQ(identityOf(log_.journalUrl()), journalBefore);
}

TEST_F(TrashLogDurabilityTest, FourProcessesMovingAtOnceLoseNoRecord) {
  constexpr int kProcesses = 4, kItems = 200;
  std::vector<fs::path> all;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    std::vector<fs::path> items;
    for (int i = 0; i < kItems; ++i)
      items.push_back(home_.file("p" + std::to_string(p) + "/item" + std::to_string(i), "x"));
    all.insert(all.end(), items.begin(), items.end());
    children.push_back(forkRunning([&, items]() -> int {
      TrashLog own(folder_);
      // Half as lists, half one by one with reads in between, as the two executables do.
      own.moveToTrash(std::vector<fs::path>(items.begin(), items.begin() + kItems / 2));
      for (int i = kItems / 2; i < kItems; ++i) {
        own.trash(items[i]);
        if (i % 25 == 0) own.records();
      }
      return own.settle() ? 0 : 1;
    }));
  }
  for (pid_t child : children) EXPECT_EQ(exitStatusOf(child), 0);
  EXPECT_EQ(log_.records().size(), static_cast<size_t>(kProcesses * kItems));
  expectConsistent(all, "after all four");
}

TEST_F(TrashLogDurabilityTest, MovingOneItemDoesNotRewriteALargeLog) {
  // 20,000 records of items still in the Trash (all at one path, which is enough to keep them).
  std::string kept = home_.file(".local/share/Trash/files/kept", "k").string();
  home_.file(".local/share/Trash/info/kept.trashinfo", "[Trash Info]\n");
  std::string text = "[";
  for (int i = 0; i < 20000; ++i) {
    char id[40];
    std::snprintf(id, sizeof id, "6F9619FF-8B86-4011-B42D-%012X", i);
    if (i > 0) text += ",";
    text += "{\"id\":\"" + std::string(id) + "\",\"original\":\"\\/old\\/" + std::to_string(i) +
            "\",\"inTrash\":\"" + json::escapeSlashes(kept) +
            "\",\"label\":\"old\",\"bytes\":4096,\"date\":700000000.5}";
  }
  ASSERT_TRUE(platform::writeFileAtomically(log_.url(), text + "]"));
  FileIdentity before = identityOf(log_.url());

  std::vector<fs::path> items = makeItems(50, 1);
  for (const auto& item : items) log_.trash(item);
  EXPECT_EQ(identityOf(log_.url()), before) << "the log was rewritten for a single move";

  EXPECT_TRUE(log_.settle());
  std::vector<Record> records = log_.records();
  ASSERT_EQ(records.size(), 20050u);
  EXPECT_EQ(records.front().original, "/old/0");
  EXPECT_EQ(records.back().original, items.back().string());
  // Settled: reading again writes nothing.
  FileIdentity settled = identityOf(log_.url());
  EXPECT_TRUE(log_.settle());
  EXPECT_EQ(log_.records().size(), 20050u);
  EXPECT_EQ(identityOf(log_.url()), settled);
}

TEST_F(TrashLogDurabilityTest, NamesThatAreNotUtf8AreRefusedBeforeAnythingMoves) {
  const std::string text =
      "Its name isn't valid UTF-8, so Quillbay couldn't record it for putting back — left alone";
  fs::path bad = home_.file("Downloads/bad\xff.dmg", "b");
  fs::path insideBad = home_.file("Downloads/bad\xc3(/x", "x");
  fs::path good = home_.file("Downloads/good.dmg", "g");
  try {
    log_.trash(bad);
    ADD_FAILURE() << "no error";
  } catch (const TrashLog::NotRecorded& error) {
    EXPECT_EQ(error.what(), text);
  }
  try {
    log_.moveToTrash({bad, good, insideBad});
    ADD_FAILURE() << "no error";
  } catch (const TrashLog::NotRecorded& error) {
    EXPECT_EQ(error.what(), text);
  }
  EXPECT_TRUE(fs::exists(bad));
  EXPECT_TRUE(fs::exists(insideBad));
  EXPECT_EQ(test::namesIn(trashFiles()), std::set<std::string>{"good.dmg"});
  ASSERT_EQ(log_.records().size(), 1u);
  EXPECT_EQ(log_.records()[0].original, good.string());
}

}  // namespace
}  // namespace quillbay
