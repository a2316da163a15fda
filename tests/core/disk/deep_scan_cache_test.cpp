/*
 * Saves scan records to a property list, reads them back, and uses them with an event journal to
 * decide which units of a tree must be walked again. Three fixtures build on each other: the first
 * supplies a temporary home and a root, the second a scripted journal and a cache held in memory,
 * the third real files and whole scans. The cache location is state shared by the whole process,
 * so the fixture resets it around each test. Records flow from a scan or a literal through
 * saveCache to the file, back through readCache, and from there into chooseReusedUnits.
 */
#include "core/disk/deep_scan_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/disk/deep_scanner.h"
#include "core/disk/fs_history.h"
#include "core/platform/atomic_file.h"
#include "core/platform/paths.h"
#include "core/platform/plist.h"
#include "core/platform/seam.h"
#include "core/platform/shell.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using DeepScanner::Cache;
using DeepScanner::Partial;
using DeepScanner::Unit;
using DeepScanner::UnitRecord;
using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;
using std::chrono::hours;
using std::chrono::seconds;

constexpr std::uint32_t historyDone = FSHistory::EventFlag::historyDone;
constexpr std::uint32_t mustScanSubDirs = FSHistory::EventFlag::mustScanSubDirs;

// Replays a fixed list of events, then the end of the replay, as soon as a stream starts.
class ScriptedJournal final : public FSHistory::EventJournal {
 public:
  // Sits above the id 500 that the reuse fixture stores, since a cached id beyond the current one
  // makes the cache unusable for reuse.
  std::uint64_t current = 1000;
  // Journal identity for each device. A device without an entry reports no journal.
  std::map<dev_t, std::string> ids;
  std::vector<FSHistory::Event> events;
  int streams = 0;

  std::uint64_t currentEventID() override { return current; }
  std::optional<std::string> journalID(dev_t device) override {
    auto it = ids.find(device);
    if (it == ids.end()) return std::nullopt;
    return it->second;
  }
  // The path and the starting id are ignored, so a test gets exactly the events it listed.
  // Delivery happens inside this call, before the stream object is returned, and a consumer must
  // be ready for events that early.
  std::unique_ptr<FSHistory::EventStream> replay(const std::string&, std::uint64_t,
                                                 Deliver deliver) override {
    ++streams;
    // Work on a copy: the end marker must not land in the scripted list, which a later stream in
    // the same test replays again.
    std::vector<FSHistory::Event> batch = events;
    batch.push_back({"", historyDone});
    deliver(batch);
    return std::make_unique<FSHistory::EventStream>();
  }
};

// stat follows symbolic links, so a linked folder gives the device of its target. The struct is
// zeroed first, which makes the result 0 if the call fails.
dev_t deviceOf(const fs::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_dev;
}

// Disk space taken, not file length. st_blocks counts units of 512 bytes whatever the file
// system's own block size, so 16 blocks give 8192. lstat measures a link itself instead of its
// target.
std::int64_t blocks(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return static_cast<std::int64_t>(st.st_blocks) * 512;
}

// Builds a small record whose unreadable count is 1 rather than the default, so a comparison
// notices if that field is lost. A named folder also gets the total as its flat size.
Partial record(std::int64_t total, std::int64_t files, std::string folder = {}) {
  Partial p;
  p.total = total;
  p.files = files;
  p.unreadable = 1;
  if (!folder.empty()) p.flat[folder] = total;
  return p;
}

class DeepScanCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An empty location means the default below the data folder, which is where the tests expect
    // saveCache to write.
    DeepScanner::setCacheURL({});
    root_ = home_.folder("root").string();
  }
  // The location outlives the fixture object, so a path set by one test would otherwise carry over
  // to the next.
  void TearDown() override { DeepScanner::setCacheURL({}); }

  std::string under(std::string_view relative) const { return root_ + "/" + std::string(relative); }

  // A cache file as another writer would leave it: every key given, any of them replaceable.
  PlistDict fileWith(Date date) const {
    // The count of 3 files is what a test looks for after reading, to see that the unit itself
    // came through.
    PlistDict unit{{"links", PlistArray{}}, {"total", 4096}, {"flat", PlistDict{}},
                   {"large", PlistArray{}}, {"files", 3},    {"unreadable", 0}};
    return PlistDict{{"root", root_},
                     {"eventID", 7},
                     {"journal", "JOURNAL-A"},
                     {"units", PlistDict{{under("A/a"), unit}}},
                     {"date", date}};
  }

  test::TempHome home_;
  // Absolute path of the scanned folder. Unit keys are absolute paths below it, and a cache is
  // accepted only for the same root string.
  std::string root_;
};

TEST_F(DeepScanCacheTest, LivesInTheDataFolderUnlessSet) {
  EXPECT_EQ(DeepScanner::cacheURL(), platform::dataHome() / "Quillbay" / "deep-cache.plist");
  DeepScanner::setCacheURL(home_.tmp() / "c.plist");
  EXPECT_EQ(DeepScanner::cacheURL(), home_.tmp() / "c.plist");
}

TEST_F(DeepScanCacheTest, SavedRecordsReadBackWhole) {
  Partial full = record(900 * 1024, 12, under("A/a"));
  full.flat[under("A/a/deep")] = 40'000'000;
  // The second inode number is above the largest signed 64-bit value, as is the event id saved
  // below. Both come back intact only if they are handled as unsigned from end to end.
  full.links = {{17, 4096}, {0xFFFF'FFFF'FFFF'FFF0ull, 8192}};
  full.large = {
      {under("A/a/.cache/big.bin"), 600'000'000, *parseIso8601("2025-03-01T09:30:00Z"), true},
      {under("A/a/film.mov"), 700'000'000, *parseIso8601("2024-12-31T23:59:59Z"), false}};
  // Taken before the save, so the stored date can be earlier only through rounding.
  const auto before = std::chrono::system_clock::now();
  DeepScanner::saveCache(root_, 0xFFFF'FFFF'0000'0001ull,
                         {{under("A/a"), full}, {under("B/b"), record(4096, 1)}});

  // The data folder did not exist before: the save made it.
  std::optional<Cache> cache = DeepScanner::readCache(root_);
  ASSERT_TRUE(cache);
  EXPECT_EQ(cache->root, root_);
  EXPECT_EQ(cache->eventID, 0xFFFF'FFFF'0000'0001ull);
  EXPECT_EQ(cache->journal, std::nullopt) << "no event journal on this system";
  EXPECT_EQ(cache->units, (std::map<std::string, Partial>{{under("A/a"), full},
                                                          {under("B/b"), record(4096, 1)}}));
  // One second of slack lets a date that lost its fraction still pass.
  EXPECT_GE(cache->date, before - seconds(1));

  // Binary format; links stored as alternating inode and bytes.
  std::optional<std::string> bytes = platform::readFile(DeepScanner::cacheURL());
  ASSERT_TRUE(bytes);
  // These eight characters open a binary property list.
  EXPECT_TRUE(bytes->starts_with("bplist00"));
  std::optional<PlistValue> file = platform::readPlist(DeepScanner::cacheURL());
  ASSERT_TRUE(file);
  const PlistValue* links = file->find("units")->find(under("A/a"))->find("links");
  ASSERT_TRUE(links && links->array());
  // Two pairs become four numbers: 17 with 4096, then the large inode with 8192. A reader has to
  // take them two at a time.
  EXPECT_EQ(*links->array(), (PlistArray{17, 4096, 0xFFFF'FFFF'FFFF'FFF0ull, 8192}));
  // Without a journal the key is left out, not stored as an empty value.
  EXPECT_EQ(file->find("journal"), nullptr);
}

// Has a separate program parse the file, because a writer and reader that shared the same mistake
// would still agree with each other.
TEST_F(DeepScanCacheTest, PlistutilReadsTheFile) {
  if (!Shell::resolve("plistutil")) GTEST_SKIP() << "plistutil is not installed";
  DeepScanner::saveCache(root_, 42, {{under("A/a"), record(8192, 2, under("A/a"))}});
  Shell::Output xml =
      Shell::run("plistutil", {"-i", DeepScanner::cacheURL().string(), "-f", "xml"}, 10);
  ASSERT_EQ(xml.status, 0) << xml.err;
  EXPECT_NE(xml.out.find("<key>eventID</key>"), std::string::npos) << xml.out;
  EXPECT_NE(xml.out.find("<integer>42</integer>"), std::string::npos) << xml.out;
  EXPECT_NE(xml.out.find("<key>" + under("A/a") + "</key>"), std::string::npos) << xml.out;
  EXPECT_NE(xml.out.find("<date>"), std::string::npos) << xml.out;
}

// Each case starts from a file that reads well and changes one thing, so a refusal can be put down
// to that change alone. A single damaged record makes the whole file unusable, not just its own
// unit.
TEST_F(DeepScanCacheTest, UnusableFilesGiveNoCache) {
  const Date now = std::chrono::system_clock::now();
  struct Case {
    const char* name;
    std::function<void(PlistDict&)> change;
    bool usable;
  };
  // The age limit is tested from both sides: 7 days and 5 seconds is refused, while 24 * 7 - 1 =
  // 167 hours is accepted. A date ahead of the clock does not count as too old, and a missing
  // journal does not stop the file from being read.
  const std::vector<Case> cases = {
      {"as written", [](PlistDict&) {}, true},
      {"another root", [&](PlistDict& f) { f["root"] = root_ + "/A"; }, false},
      {"root with a trailing slash", [&](PlistDict& f) { f["root"] = root_ + "/"; }, false},
      {"7 days old", [&](PlistDict& f) { f["date"] = now - hours(24 * 7) - seconds(5); }, false},
      {"a little under 7 days old", [&](PlistDict& f) { f["date"] = now - hours(24 * 7 - 1); },
       true},
      {"dated in the future", [&](PlistDict& f) { f["date"] = now + hours(24 * 30); }, true},
      {"no journal", [](PlistDict& f) { f.erase("journal"); }, true},
      {"no units", [](PlistDict& f) { f.erase("units"); }, false},
      {"event id as text", [](PlistDict& f) { f["eventID"] = "7"; }, false},
      {"a record without total",
       [&](PlistDict& f) {
         // Both dictionaries are copied out, so the edit takes effect only once the unit is put
         // back into units and units back into the file.
         PlistDict units = *f["units"].dict();
         PlistDict unit = *units[under("A/a")].dict();
         unit.erase("total");
         units[under("A/a")] = unit;
         f["units"] = units;
       },
       false},
      {"links of odd length",
       [&](PlistDict& f) {
         PlistDict units = *f["units"].dict();
         PlistDict unit = *units[under("A/a")].dict();
         // 5 pairs with 4096, which leaves 6 without a size.
         unit["links"] = PlistArray{5, 4096, 6};
         units[under("A/a")] = unit;
         f["units"] = units;
       },
       false},
      {"a large file without its flag",
       [&](PlistDict& f) {
         PlistDict units = *f["units"].dict();
         PlistDict unit = *units[under("A/a")].dict();
         // Path, bytes and date are present; only the flag telling whether an app manages the file
         // is absent.
         unit["large"] = PlistArray{PlistDict{{"path", "/x"}, {"bytes", 1}, {"modified", now}}};
         units[under("A/a")] = unit;
         f["units"] = units;
       },
       false},
  };
  for (const Case& c : cases) {
    // Built afresh for each case, so one change cannot leak into the next. An hour old is well
    // inside the age limit.
    PlistDict file = fileWith(now - hours(1));
    c.change(file);
    ASSERT_TRUE(platform::writeBinaryPlist(DeepScanner::cacheURL(), file)) << c.name;
    std::optional<Cache> cache = DeepScanner::readCache(root_);
    EXPECT_EQ(cache.has_value(), c.usable) << c.name;
    if (cache) {
      EXPECT_EQ(cache->units.at(under("A/a")).files, 3) << c.name;
    }
  }

  // Neither plain text nor an empty file can be decoded. Both must end as no cache, just like the
  // missing file below.
  for (std::string_view bytes : {std::string_view("not a property list"), std::string_view()}) {
    ASSERT_TRUE(platform::writeFileAtomically(DeepScanner::cacheURL(), bytes));
    EXPECT_FALSE(DeepScanner::readCache(root_)) << "undecodable: \"" << bytes << "\"";
  }
  fs::remove(DeepScanner::cacheURL());
  EXPECT_FALSE(DeepScanner::readCache(root_)) << "missing";
}

// The bytes 0xff and 0xfe never occur in UTF-8. They are placed in turn in a unit's own path, in a
// folder of its flat sizes and in the path of a large file; any one of these keeps that unit out,
// and only A/a remains.
TEST_F(DeepScanCacheTest, PathsThatAreNotUtf8StayOutAndTheRestIsKept) {
  Partial oddFolder = record(4096, 1, under("C/c/\xff"));
  Partial oddFile = record(4096, 1);
  oddFile.large = {{under("D/d/\xfe.bin"), 600'000'000, {}, false}};
  DeepScanner::saveCache(root_, 9,
                         {{under("A/a"), record(4096, 1)},
                          {under("B/\xff"), record(4096, 1)},
                          {under("C/c"), oddFolder},
                          {under("D/d"), oddFile}});
  std::optional<Cache> cache = DeepScanner::readCache(root_);
  ASSERT_TRUE(cache);
  EXPECT_EQ(cache->units, (std::map<std::string, Partial>{{under("A/a"), record(4096, 1)}}));
}

// The list may name a unit twice. The file has one entry for each path, and the later record, 8192
// bytes in 2 files, replaces the earlier one.
TEST_F(DeepScanCacheTest, RepeatedUnitKeepsItsLaterRecord) {
  DeepScanner::saveCache(root_, 9,
                         {{under("A/a"), record(4096, 1)}, {under("A/a"), record(8192, 2)}});
  std::optional<Cache> cache = DeepScanner::readCache(root_);
  ASSERT_TRUE(cache);
  EXPECT_EQ(cache->units.at(under("A/a")), record(8192, 2));
}

TEST_F(DeepScanCacheTest, AFileThatCannotBeWrittenLeavesTheOldOne) {
  DeepScanner::saveCache(root_, 9, {{under("A/a"), record(4096, 1)}});
  // The bytes are compared rather than the records, so even a rewrite with equal units would be
  // noticed.
  const std::optional<std::string> before = platform::readFile(DeepScanner::cacheURL());
  DeepScanner::saveCache(root_ + "/\xff", 10, {});  // a root no property list can hold
  EXPECT_EQ(platform::readFile(DeepScanner::cacheURL()), before);
}

// Adds a journal and a cache that agree with each other, so units are reusable by default. A test
// then breaks one condition or scripts some events to see what must be walked.
class DeepScanCacheReuseTest : public DeepScanCacheTest {
 protected:
  void SetUp() override {
    DeepScanCacheTest::SetUp();
    // The identity is looked up by the root's device and must equal the one in cache_, or nothing
    // would be reused.
    journal_.ids[deviceOf(root_)] = "JOURNAL-A";
    for (const char* unit : {"Projects/app", "Projects/web", "Library/Caches", "Library/Mail"})
      cache_.units[under(unit)] = record(4096, 1);
    cache_.root = root_;
    cache_.eventID = 500;
    cache_.journal = "JOURNAL-A";
  }

  // The four cached units plus Library/New, which has no record and so must be walked in any case.
  // The order matters, as the tests compare the walk list element by element.
  std::vector<Unit> units() const {
    return {{under("Projects/app")},
            {under("Projects/web")},
            {under("Library/Caches")},
            {under("Library/Mail")},
            {under("Library/New")}};
  }

  // Both overloads reduce a list to its paths in the order given, so the reused and the walked
  // side can be checked the same way.
  static std::vector<std::string> paths(const std::vector<UnitRecord>& records) {
    std::vector<std::string> out;
    for (const auto& [path, record] : records) out.push_back(path);
    return out;
  }
  static std::vector<std::string> paths(const std::vector<Unit>& list) {
    std::vector<std::string> out;
    for (const Unit& unit : list) out.push_back(unit.path);
    return out;
  }

  ScriptedJournal journal_;
  // Declared after journal_ on purpose: members are destroyed in reverse order, so the seam is
  // gone before the journal it refers to.
  platform::ScopedSeam<FSHistory::EventJournal> seam_{journal_};
  Cache cache_;
};

// An event names a folder, and the unit at or above that folder is walked again. With
// mustScanSubDirs the event also reaches down, to the units below the named folder.
TEST_F(DeepScanCacheReuseTest, OnlyUnitsHoldingAChangeAreWalked) {
  struct Case {
    const char* name;
    std::vector<FSHistory::Event> events;
    std::vector<std::string> walked;  // relative to the root
  };
  // The same kind of path gives different answers depending on the flag: a plain event on Projects
  // touches none of its units, while a flagged one on Library takes both cached units there.
  // Matching goes by whole path parts, so Projects/apple does not touch Projects/app.
  const std::vector<Case> cases = {
      {"nothing changed", {}, {"Library/New"}},
      {"a file added below a unit",
       {{under("Projects/app/src"), 0}},
       {"Projects/app", "Library/New"}},
      {"a change directly in a top folder touches no unit",
       {{under("Projects"), 0}},
       {"Library/New"}},
      {"a subtree to rescan above units",
       {{under("Library") + "/", mustScanSubDirs}},
       {"Library/Caches", "Library/Mail", "Library/New"}},
      {"a subtree to rescan deep inside a unit",
       {{under("Projects/web/a/b"), mustScanSubDirs}},
       {"Projects/web", "Library/New"}},
      {"a neighbour with the same letters", {{under("Projects/apple"), 0}}, {"Library/New"}},
  };
  for (const Case& c : cases) {
    journal_.events = c.events;
    DeepScanner::ReuseChoice choice = DeepScanner::chooseReusedUnits(cache_, root_, units());
    std::vector<std::string> walked;
    for (const std::string& w : c.walked) walked.push_back(under(w));
    EXPECT_EQ(paths(choice.walk), walked) << c.name;
    // Reused and walked units must add up to the five offered, so none is dropped or listed on
    // both sides.
    EXPECT_EQ(choice.reused.size() + choice.walk.size(), units().size()) << c.name;
    // The record handed back has to be the cached one, unchanged.
    for (const auto& [path, taken] : choice.reused) EXPECT_EQ(taken, cache_.units.at(path));
  }
}

// The root is given as a link, while events carry the real path. The event has to be translated to
// hit link/Projects/app, yet the results keep the spelling through the link.
TEST_F(DeepScanCacheReuseTest, ChangesAreMatchedUnderTheRootsRealPath) {
  const fs::path link = home_.path("link");
  fs::create_directory_symlink(root_, link);
  journal_.events = {{under("Projects/app/src"), 0}};  // events name real paths
  const std::string viaLink = link.string();
  std::vector<Unit> linked = {{viaLink + "/Projects/app"}, {viaLink + "/Projects/web"}};
  // Different totals, 1 and 2, keep the two records distinct.
  cache_.units = {{viaLink + "/Projects/app", record(1, 1)},
                  {viaLink + "/Projects/web", record(2, 1)}};
  DeepScanner::ReuseChoice choice = DeepScanner::chooseReusedUnits(cache_, viaLink, linked);
  EXPECT_EQ(paths(choice.walk), std::vector<std::string>{viaLink + "/Projects/app"});
  EXPECT_EQ(paths(choice.reused), std::vector<std::string>{viaLink + "/Projects/web"});
}

// Reuse rests on the journal covering the whole time since the cache was written. Where that
// cannot be shown, the full list is walked in its original order.
TEST_F(DeepScanCacheReuseTest, WithoutATrustworthyJournalEveryUnitIsWalked) {
  struct Case {
    const char* name;
    std::function<void(Cache&, ScriptedJournal&)> change;
  };
  // In the future case the journal stands at 499 while the cache holds 500, an id this journal has
  // not reached yet.
  const std::vector<Case> cases = {
      {"no journal stored", [](Cache& c, ScriptedJournal&) { c.journal.reset(); }},
      {"another journal", [](Cache& c, ScriptedJournal&) { c.journal = "JOURNAL-B"; }},
      {"event id 0", [](Cache& c, ScriptedJournal&) { c.eventID = 0; }},
      {"event id in the future", [](Cache& c, ScriptedJournal& j) { j.current = c.eventID - 1; }},
      {"lost events",
       [](Cache&, ScriptedJournal& j) {
         j.events = {{"/", FSHistory::EventFlag::kernelDropped}};
       }},
  };
  for (const Case& c : cases) {
    // The cache is a fresh copy for each case, but the journal is the shared one behind the seam.
    // Its id and events are therefore reset by hand before the change is applied.
    Cache cache = cache_;
    ScriptedJournal& journal = journal_;
    journal.current = 1000;
    journal.events.clear();
    c.change(cache, journal);
    DeepScanner::ReuseChoice choice = DeepScanner::chooseReusedUnits(cache, root_, units());
    EXPECT_TRUE(choice.reused.empty()) << c.name;
    EXPECT_EQ(choice.walk, units()) << c.name;
  }
}

// Such a file is still readable, but its records may not be reused. The next save looks up the
// journal of the root's device and stores it, which makes the file usable for later scans.
TEST_F(DeepScanCacheReuseTest, AFileWithoutJournalIsRewrittenWithTheJournalReadNow) {
  PlistDict file = fileWith(std::chrono::system_clock::now());
  file.erase("journal");
  ASSERT_TRUE(platform::writeBinaryPlist(DeepScanner::cacheURL(), file));
  std::optional<Cache> cache = DeepScanner::readCache(root_);
  ASSERT_TRUE(cache);
  EXPECT_EQ(cache->journal, std::nullopt);
  EXPECT_TRUE(DeepScanner::chooseReusedUnits(*cache, root_, {{under("A/a")}}).reused.empty())
      << "split hints only, no reuse";
  DeepScanner::saveCache(root_, 1000, {{under("A/a"), record(4096, 3)}});
  cache = DeepScanner::readCache(root_);
  ASSERT_TRUE(cache);
  EXPECT_EQ(cache->journal, "JOURNAL-A");
  EXPECT_EQ(cache->eventID, 1000u);
}

// --- whole scans ------------------------------------------------------------------------

class DeepScanCacheScanTest : public DeepScanCacheReuseTest {
 protected:
  void SetUp() override {
    DeepScanCacheReuseTest::SetUp();
    // Units are the folders two levels below the root, so these files make four: Projects/app,
    // Projects/web, Library/Caches and Music/a. The src folder belongs to Projects/app.
    for (const char* unit : {"Projects/app/src", "Projects/web", "Library/Caches", "Music/a"})
      write(std::string(unit) + "/f", 5000);
  }

  void write(const std::string& relative, std::size_t bytes) {
    fs::create_directories(fs::path(under(relative)).parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // a scan starts.
    std::ofstream(under(relative)) << std::string(bytes, 'x');
  }

  // Runs a real scan of the root and collects its progress reports. The stop flag is fixed for the
  // whole scan: it is either set from the first check or not at all.
  DeepScanResult scan(bool reuseCache, bool stop = false) {
    return DeepScanner::scan(
        root_, {}, std::nullopt, reuseCache,
        [this](std::int64_t n, std::int64_t b, const std::string& text) {
          // The lock allows progress to be reported from more than one thread.
          std::lock_guard<std::mutex> hold(lock_);
          reports_.push_back({n, b, text});
        },
        [stop] { return stop; });
  }

  struct Report {
    std::int64_t n, b;
    std::string text;
  };
  std::mutex lock_;
  std::vector<Report> reports_;  // guarded by lock_
};

TEST_F(DeepScanCacheScanTest, SecondScanWalksOnlyTheUnitThatChanged) {
  const DeepScanResult first = scan(true);
  EXPECT_EQ(DeepScanner::lastReusedUnits(), 0);
  std::optional<Cache> cache = DeepScanner::readCache(root_);
  ASSERT_TRUE(cache);
  EXPECT_EQ(cache->eventID, journal_.current) << "the id taken when the scan started";
  EXPECT_EQ(cache->journal, "JOURNAL-A");
  EXPECT_EQ(cache->units.size(), 4u);

  write("Projects/app/src/g", 7000);
  // The scripted journal does not watch the disk, so the change just written has to be announced
  // by hand.
  journal_.events = {{under("Projects/app/src"), 0}};
  reports_.clear();
  const DeepScanResult second = scan(true);
  // Four units less Projects/app.
  EXPECT_EQ(DeepScanner::lastReusedUnits(), 3);
  ASSERT_FALSE(reports_.empty());
  // Reused units are reported together, ahead of the walked ones. The three of them hold one file
  // each, hence the count of 3 below.
  EXPECT_EQ(reports_.front().text, "unchanged folders");
  EXPECT_EQ(reports_.front().n, 3);
  EXPECT_EQ(second.files, first.files + 1);
  EXPECT_GT(second.root.bytes, first.root.bytes);
  // The new file joins a folder that already holds one, so the growth is expected to be the file's
  // own blocks and nothing for folders.
  EXPECT_EQ(second.root.bytes, first.root.bytes + blocks(under("Projects/app/src/g")));

  // Without reuse nothing is taken, but the file is still rewritten.
  const std::optional<std::string> before = platform::readFile(DeepScanner::cacheURL());
  // No event mentions this file, so a scan that reused Music/a would miss it. Finding it shows
  // that the full scan really walked that unit.
  write("Music/a/h", 9000);
  const DeepScanResult full = scan(false);
  EXPECT_EQ(DeepScanner::lastReusedUnits(), 0);
  EXPECT_EQ(full.files, second.files + 1);
  EXPECT_NE(platform::readFile(DeepScanner::cacheURL()), before);
}

// A stopped scan has incomplete records. Saving them would let a later scan take the gaps for
// unchanged folders.
TEST_F(DeepScanCacheScanTest, AStoppedScanLeavesTheCacheAsItWas) {
  scan(true);
  const std::optional<std::string> before = platform::readFile(DeepScanner::cacheURL());
  ASSERT_TRUE(before);
  // A new unit, so a save by the stopped scan could not go unnoticed.
  write("Music/b/f", 100);
  scan(true, /*stop=*/true);
  EXPECT_EQ(platform::readFile(DeepScanner::cacheURL()), before);
}

// There is one cache file and it holds one root, so scanning two roots in turn leaves nothing to
// reuse for either.
TEST_F(DeepScanCacheScanTest, AScanOfAnotherRootReplacesTheCache) {
  scan(true);
  const std::string other = home_.folder("other").string();
  DeepScanner::scan(other, {}, std::nullopt, true, {}, [] { return false; });
  EXPECT_FALSE(DeepScanner::readCache(root_));
  ASSERT_TRUE(DeepScanner::readCache(other));
  scan(true);
  EXPECT_EQ(DeepScanner::lastReusedUnits(), 0) << "the other root's file was no cache for this one";
}

}  // namespace
}  // namespace quillbay
