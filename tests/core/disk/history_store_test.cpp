/*
 * Tests the JSON files that keep disk history: one file for each size snapshot, one list of
 * free-space readings and one list of clean reports. The fixture gives each test a new folder with
 * a store on it. Tests write through the store and then look at the raw file as well as what the
 * store reads back, or plant files by hand to see how damaged, foreign and unreadable ones are
 * treated. Snapshots are pruned by the date in their name, while a list that cannot be decoded is
 * moved aside before a new one begins. The last test calls one store from several threads.
 */
#include "core/disk/history_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/atomic_file.h"
#include "core/scan/app_support.h"
#include "tests/support/file_checks.h"
#include "tests/support/forked_child.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using std::chrono::seconds;

// The result is used unchecked, so `iso` must be text that parseIso8601 accepts; the calls here
// use whole seconds ending in Z.
Date at(const char* iso) {
  return *parseIso8601(iso);
}

// The third figure is always 7 above `free`, so a store that recorded the wrong one of the two
// would be noticed.
VolumeStatus reading(Date date, std::int64_t free, std::int64_t total = 1'000'000'000'000) {
  return VolumeStatus{total, free, free + 7, date};
}

// Tests tell reports apart by the title of their single line.
CleanReport report(std::string title, Date date = at("2025-03-01T09:30:00Z")) {
  CleanReport r;
  r.date = date;
  r.lines = {{std::move(title), 1000, 2, 1}};
  r.estimated = 1000;
  r.verified = 900;
  // 2.5 is exact in binary, so it can be compared for equality after being written and read.
  r.duration = 2.5;
  return r;
}

std::set<std::string> keysOf(const json& object) {
  std::set<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.insert(key);
  return keys;
}

// Keeps the order it is given, because callers also check how snapshotFiles sorts.
std::vector<std::string> fileNames(const std::vector<fs::path>& paths) {
  std::vector<std::string> names;
  for (const auto& p : paths) names.push_back(p.filename());
  return names;
}

// Callers take this before and after an action; the seconds in a moved file's name must lie
// between the two, ends included.
long long nowSeconds() {
  return std::chrono::duration_cast<seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// "<stem>.corrupt-<N>.json" with N, the seconds since 1970, in [from, to].
bool isQuarantineName(const std::string& name, const std::string& stem, long long from,
                      long long to) {
  const std::string prefix = stem + ".corrupt-";
  if (!name.starts_with(prefix) || !name.ends_with(".json")) return false;
  // 5 is the length of ".json". For "cleanups.corrupt-17.json" the prefix has 17 characters, so 24
  // - 17 - 5 = 2 characters remain, the digits "17".
  const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 5);
  // At least one character and digits only, so that stoll is not given an empty text, a sign or a
  // space.
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), ::isdigit)) return false;
  const long long seconds = std::stoll(digits);
  return seconds >= from && seconds <= to;
}

class HistoryStoreTest : public ::testing::Test {
 protected:
  // Members are built in the order written: the folder's path needs the home, and the store needs
  // the path.
  test::TempHome home;
  fs::path dir = home.root() / "store";
  HistoryStore store{dir};

  fs::path freeSpaceFile() const { return dir / "free-space.json"; }
  fs::path cleanupsFile() const { return dir / "cleanups.json"; }
  // The content is used unchecked, so the file must be readable. Text that is not JSON makes parse
  // throw.
  json stored(const fs::path& file) const { return json::parse(*platform::readFile(file)); }
};

// --- folder ---------------------------------------------------------------------------

TEST(HistoryStoreFolder, DefaultsToTheDataFolderAndCreatesSnapshots) {
  // Has to exist before the store, whose default folder is expected to lie inside this home.
  test::TempHome home;
  HistoryStore store;
  EXPECT_EQ(store.directory(), AppSupport::directory());
  EXPECT_EQ(store.directory(), home.home() / ".local/share/Quillbay");
  EXPECT_TRUE(fs::is_directory(store.directory() / "snapshots"));
}

TEST(HistoryStoreFolder, ChosenFolderIsCreatedWithItsParents) {
  test::TempHome home;
  // None of the three folders exists yet, so the store must create the whole chain.
  HistoryStore store(home.root() / "a/b/appdata");
  EXPECT_EQ(store.directory(), home.root() / "a/b/appdata");
  EXPECT_TRUE(fs::is_directory(home.root() / "a/b/appdata/snapshots"));
}

TEST(HistoryStoreFolder, UncreatableFolderIsNotAnError) {
  test::TempHome home;
  // A plain file where a folder is needed makes creation fail even for root, which taking away
  // permissions would not do.
  fs::path blocker = home.file("blocker", "x");
  HistoryStore store(blocker / "store");
  // None of these writes may throw or touch the blocking file, and the reads below answer as for
  // an empty store.
  store.save(SizeSnapshot{at("2025-03-01T09:30:00Z"), "/home/u", std::nullopt, {}});
  store.recordFreeSpace(reading(at("2025-03-01T09:30:00Z"), 1), 1800);
  store.appendCleanupReport(report("Caches"));
  EXPECT_TRUE(store.snapshotFiles().empty());
  EXPECT_FALSE(store.latestSnapshot());
  EXPECT_TRUE(store.freeSpaceHistory().empty());
  EXPECT_TRUE(store.cleanupReports().empty());
  EXPECT_EQ(platform::readFile(blocker), "x");
}

// --- snapshots ------------------------------------------------------------------------

TEST_F(HistoryStoreTest, SnapshotRoundTripsWithItsKeys) {
  SizeSnapshot snapshot;
  snapshot.date = at("2025-03-01T09:30:00Z");
  snapshot.root = "/home/u";
  // The reading is two seconds older than the snapshot, so mixing up the two dates would show.
  snapshot.volume =
      VolumeStatus{500'000'000'000, 120'000'000'000, 130'000'000'000, at("2025-03-01T09:29:58Z")};
  snapshot.sizes = {{"/home/u", 90'000'000'000}, {"/home/u/Library", 40'000'000'000}};
  store.save(snapshot);

  // The name has hyphens where the stored date has colons.
  fs::path file = dir / "snapshots/2025-03-01T09-30-00Z.json";
  ASSERT_EQ(fileNames(store.snapshotFiles()), std::vector<std::string>{file.filename()});
  // The raw file is checked first, because a wrongly named key would survive a round trip through
  // the same code.
  json raw = stored(file);
  EXPECT_EQ(keysOf(raw), (std::set<std::string>{"date", "root", "volume", "sizes"}));
  EXPECT_EQ(raw["date"], "2025-03-01T09:30:00Z");
  EXPECT_EQ(raw["root"], "/home/u");
  EXPECT_EQ(raw["volume"], (json{{"total", 500'000'000'000},
                                 {"free", 120'000'000'000},
                                 {"availableForImportant", 130'000'000'000},
                                 {"date", "2025-03-01T09:29:58Z"}}));
  EXPECT_EQ(raw["sizes"], (json{{"/home/u", 90'000'000'000}, {"/home/u/Library", 40'000'000'000}}));
  EXPECT_EQ(platform::readFile(file)->find('\n'), std::string::npos) << "compact form";

  std::optional<SizeSnapshot> back = store.latestSnapshot();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->date, snapshot.date);
  EXPECT_EQ(back->root, snapshot.root);
  EXPECT_EQ(back->volume, snapshot.volume);
  EXPECT_EQ(back->sizes, snapshot.sizes);
}

TEST_F(HistoryStoreTest, EveryFileWritesSlashesEscapedAndReadsBothForms) {
  store.save(
      SizeSnapshot{at("2025-03-01T09:30:00Z"), "/home/u", std::nullopt, {{"/home/u/a b", 5}}});
  CleanReport withPaths = report("Caches", at("2025-03-01T09:30:00Z"));
  withPaths.failures = {{"/home/u/x", "in use"}};
  store.appendCleanupReport(withPaths);
  // Comparing the whole text fixes the order of the keys and the absence of the volume as well as
  // the escaped slashes.
  EXPECT_EQ(platform::readFile(dir / "snapshots/2025-03-01T09-30-00Z.json"),
            R"({"date":"2025-03-01T09:30:00Z","root":"\/home\/u","sizes":{"\/home\/u\/a b":5}})");
  const std::string reports = *platform::readFile(cleanupsFile());
  EXPECT_NE(reports.find(R"("failures":{"\/home\/u\/x":"in use"})"), std::string::npos) << reports;
  // With the slash escaped a backslash stands between u and /x, so the plain form must not occur.
  EXPECT_EQ(reports.find("u/x"), std::string::npos) << reports;
  ASSERT_EQ(store.cleanupReports().size(), 1u);
  EXPECT_EQ(store.cleanupReports()[0].failures, withPaths.failures);
  EXPECT_EQ(store.latestSnapshot()->sizes,
            (std::map<std::string, std::int64_t>{{"/home/u/a b", 5}}));

  // Files written with plain slashes read the same.
  ASSERT_TRUE(platform::writeFileAtomically(
      dir / "snapshots/2025-03-02T09-30-00Z.json",
      R"({"date":"2025-03-02T09:30:00Z","root":"/home/u","sizes":{"/home/u/a b":7}})"));
  // The planted file has the later date in its name, so it is now the one that latestSnapshot
  // reads.
  EXPECT_EQ(store.latestSnapshot()->root, "/home/u");
  EXPECT_EQ(store.latestSnapshot()->sizes.at("/home/u/a b"), 7);
}

TEST_F(HistoryStoreTest, SnapshotWithoutVolumeLeavesTheKeyOut) {
  store.save(SizeSnapshot{at("2025-03-01T09:30:00Z"), "/home/u", std::nullopt, {{"/home/u", 5}}});
  json raw = stored(dir / "snapshots/2025-03-01T09-30-00Z.json");
  EXPECT_FALSE(raw.contains("volume"));
  ASSERT_TRUE(store.latestSnapshot());
  EXPECT_FALSE(store.latestSnapshot()->volume);
}

TEST_F(HistoryStoreTest, SnapshotIsNamedByItsTimeToTheSecond) {
  struct Case {
    Date date;
    const char* name;
    const char* storedDate;
  };
  const Case cases[] = {
      {at("2025-03-01T09:30:00Z"), "2025-03-01T09-30-00Z.json", "2025-03-01T09:30:00Z"},
      {at("1999-12-31T23:59:59Z"), "1999-12-31T23-59-59Z.json", "1999-12-31T23:59:59Z"},
      // A fraction of a second is cut off, in the name and in the stored date.
      {at("2026-07-04T00:00:09Z") + std::chrono::milliseconds(999), "2026-07-04T00-00-09Z.json",
       "2026-07-04T00:00:09Z"},
  };
  for (const Case& c : cases) {
    // Each case has its own folder, so the latest snapshot is the one just saved.
    HistoryStore fresh(home.root() / c.name);
    fresh.save(SizeSnapshot{c.date, "/r", std::nullopt, {}});
    EXPECT_EQ(fileNames(fresh.snapshotFiles()), std::vector<std::string>{c.name});
    ASSERT_TRUE(fresh.latestSnapshot()) << c.name;
    EXPECT_EQ(fresh.latestSnapshot()->date, at(c.storedDate)) << c.name;
  }
}

TEST_F(HistoryStoreTest, TwoSavesInOneSecondLeaveTheSecond) {
  Date second = at("2025-03-01T09:30:00Z");
  store.save(SizeSnapshot{second, "/first", std::nullopt, {}});
  // 400 milliseconds later is still the same second, so both saves use one file name and the later
  // content replaces the earlier.
  store.save(SizeSnapshot{second + std::chrono::milliseconds(400), "/second", std::nullopt, {}});
  ASSERT_EQ(store.snapshotFiles().size(), 1u);
  EXPECT_EQ(store.latestSnapshot()->root, "/second");
}

TEST_F(HistoryStoreTest, SaveKeepsTheNewestSixty) {
  Date start = at("2025-01-01T00:00:00Z");
  // The minutes 00:00 to 00:59 fill the store exactly to its limit. The save at 05:00 is the 61st
  // and pushes out one.
  for (int i = 0; i < 60; ++i)
    store.save(SizeSnapshot{start + std::chrono::minutes(i), "/r", std::nullopt, {}});
  ASSERT_EQ(store.snapshotFiles().size(), 60u);
  store.save(SizeSnapshot{start + std::chrono::hours(5), "/newest", std::nullopt, {}});
  // Sorting these names also sorts them by date, since their parts run from year to second at
  // fixed widths.
  std::vector<std::string> names = fileNames(store.snapshotFiles());
  ASSERT_EQ(names.size(), 60u);
  EXPECT_EQ(names.front(), "2025-01-01T00-01-00Z.json");  // 00-00-00 went
  EXPECT_EQ(names.back(), "2025-01-01T05-00-00Z.json");
  EXPECT_EQ(store.latestSnapshot()->root, "/newest");
}

// Only names the store writes itself are counted and removed, oldest first.
TEST_F(HistoryStoreTest, PruneRemovesTheOldestOfItsOwnNamesOnly) {
  // Near misses of the store's own form: no date at all, a doubled ending, colons, a month 13 and
  // a missing Z. They take no place among the files to keep, and even prune(0) leaves them.
  const std::vector<std::string> foreign = {"a.json",
                                            "b.json",
                                            "2025-01-01T00-00-00Z.json.json",
                                            "2025-01-01T00:00:00Z.json",
                                            "2025-13-01T00-00-00Z.json",
                                            "0000-01-01T00-00-00.json"};
  for (const std::string& name : foreign)
    ASSERT_TRUE(platform::writeFileAtomically(dir / "snapshots" / name, "{}"));
  // Written out of date order, so the test would fail if age were taken from the time of writing
  // and not from the name.
  for (const char* name :
       {"2025-01-03T00-00-00Z.json", "2025-01-01T00-00-00Z.json", "2025-01-02T00-00-00Z.json"})
    ASSERT_TRUE(platform::writeFileAtomically(dir / "snapshots" / name, "{}"));
  store.prune(2);
  std::vector<std::string> left = fileNames(store.snapshotFiles());
  EXPECT_EQ(std::count(left.begin(), left.end(), "2025-01-01T00-00-00Z.json"), 0) << left.size();
  // Of the three dated files two remain, next to the six foreign ones.
  EXPECT_EQ(left.size(), foreign.size() + 2);
  store.prune(5);  // fewer than that: nothing goes
  EXPECT_EQ(store.snapshotFiles().size(), foreign.size() + 2);
  store.prune(0);
  left = fileNames(store.snapshotFiles());
  std::vector<std::string> expected = foreign;
  // snapshotFiles returns names in sorted order, so the expected list is sorted as well.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
}

// A link in the snapshots folder's place is never followed: the save fails with a reason,
// and the other folder's files, however many, stay.
TEST(HistoryStoreFolder, ASymlinkedSnapshotsFolderIsRefused) {
  test::TempHome home;
  const fs::path dir = home.root() / "store";
  const fs::path victims = home.folder("documents");
  std::vector<std::string> names;
  // 65 is more than the sixty that a save keeps, so a save that followed the link would delete
  // some of these.
  for (int minute = 0; minute < 65; ++minute) {
    char name[32];
    // The count passes one hour: minute 64 becomes 01-04, because 00-64 would not be a valid time.
    std::snprintf(name, sizeof name, "2025-01-01T%02d-%02d-00Z.json", minute / 60, minute % 60);
    names.push_back(name);
    home.file("documents/" + names.back(), "{}");
  }
  home.file("documents/notes.json", "{}");
  fs::create_directories(dir);
  fs::create_directory_symlink(victims, dir / "snapshots");

  HistoryStore store(dir);
  std::string error;
  EXPECT_FALSE(
      store.save(SizeSnapshot{std::chrono::system_clock::now(), "/r", std::nullopt, {}}, &error));
  EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
  // Keeping zero files is the harshest request, and through the link it would empty the other
  // folder.
  store.prune(0);
  // 65 dated files and notes.json make 66, so nothing was added or removed.
  EXPECT_EQ(test::namesIn(victims).size(), 66u);
  EXPECT_TRUE(store.snapshotFiles().empty());
  EXPECT_TRUE(fs::is_symlink(dir / "snapshots"));
}

TEST_F(HistoryStoreTest, OnlyLowerCaseJsonFilesTakePartAndAnUndecodableLastHidesTheLatest) {
  store.save(SizeSnapshot{at("2025-03-01T09:30:00Z"), "/older", std::nullopt, {}});
  store.save(SizeSnapshot{at("2025-03-02T09:30:00Z"), "/newer", std::nullopt, {}});
  fs::path snapshots = dir / "snapshots";
  // Its name sorts behind the dated ones, so if this ending counted, it would become the latest
  // snapshot.
  ASSERT_TRUE(platform::writeFileAtomically(snapshots / "zzz.JSON", "{}"));
  ASSERT_TRUE(platform::writeFileAtomically(snapshots / "notes.txt", "x"));
  EXPECT_EQ(fileNames(store.snapshotFiles()),
            (std::vector<std::string>{"2025-03-01T09-30-00Z.json", "2025-03-02T09-30-00Z.json"}));
  ASSERT_EQ(store.latestSnapshot()->root, "/newer");

  // Letters sort after digits, which makes this the last file and so the only one latestSnapshot
  // tries.
  ASSERT_TRUE(platform::writeFileAtomically(snapshots / "zzz.json", "not json"));
  EXPECT_EQ(store.snapshotFiles().back().filename(), "zzz.json");
  EXPECT_FALSE(store.latestSnapshot()) << "no earlier file is tried";
  // Unlike latestSnapshot, allSnapshots passes over what it cannot decode and returns the rest.
  std::vector<SizeSnapshot> all = store.allSnapshots();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].root, "/older");
  EXPECT_EQ(all[1].root, "/newer");
  // The undecodable file stays where it is.
  EXPECT_EQ(platform::readFile(snapshots / "zzz.json"), "not json");
  // Two snapshots, zzz.JSON, notes.txt and zzz.json.
  EXPECT_EQ(test::namesIn(snapshots).size(), 5u);
}

TEST(SizeSnapshotJson, DecodingNeedsEveryKeyButVolume) {
  const json base = json::parse(R"({"date":"2025-03-01T09:30:00Z","root":"/r","sizes":{"/r":5}})");
  struct Case {
    const char* what;
    json patch;  // merged into base; null removes a key
    bool decodes;
  };
  // The largest signed value must decode. One more fits only an unsigned number, and converting it
  // to the signed type without a check could make it negative.
  const std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const Case cases[] = {
      {"as written", json::object(), true},
      {"unknown key", {{"extra", 1}}, true},
      {"null volume", {{"volume", nullptr}}, true},
      {"largest size", {{"sizes", {{"/r", kMax}}}}, true},
      {"no date", {{"date", nullptr}}, false},
      {"no root", {{"root", nullptr}}, false},
      {"no sizes", {{"sizes", nullptr}}, false},
      {"date with fraction", {{"date", "2025-03-01T09:30:00.5Z"}}, false},
      {"date as seconds", {{"date", 762514200}}, false},
      {"root not text", {{"root", 3}}, false},
      {"size not integer", {{"sizes", {{"/r", 1.5}}}}, false},
      {"size as text", {{"sizes", {{"/r", "5"}}}}, false},
      {"size beyond 64 bits", {{"sizes", {{"/r", std::uint64_t(kMax) + 1}}}}, false},
      {"volume without date",
       {{"volume", {{"total", 1}, {"free", 1}, {"availableForImportant", 1}}}},
       false},
  };
  for (const Case& c : cases) {
    json in = base;
    // A patch replaces the whole value of a key. Null normally means that the key is removed, but
    // for the volume it is stored as null, because an absent and a null volume are separate cases.
    for (const auto& [key, value] : c.patch.items()) {
      if (value.is_null() && key != "volume")
        in.erase(key);
      else
        in[key] = value;
    }
    bool decoded = true;
    // Only the library's own exceptions count as a refusal; any other would escape and fail the
    // test.
    try {
      in.get<SizeSnapshot>();
    } catch (const json::exception&) {
      decoded = false;
    }
    EXPECT_EQ(decoded, c.decodes) << c.what;
  }
}

// --- free space -----------------------------------------------------------------------

TEST_F(HistoryStoreTest, FirstReadingCreatesTheFileInItsStoredForm) {
  // Reading a list that does not exist yet gives an empty result and must not create the file.
  EXPECT_TRUE(store.freeSpaceHistory().empty());
  EXPECT_FALSE(fs::exists(freeSpaceFile()));
  store.recordFreeSpace(
      reading(at("2025-03-01T09:30:00Z") + std::chrono::milliseconds(600), 500, 1000), 1800);
  // The 600 milliseconds are cut off, and the reading's third figure is not stored at all.
  EXPECT_EQ(platform::readFile(freeSpaceFile()),
            R"([{"date":"2025-03-01T09:30:00Z","free":500,"total":1000}])");
  EXPECT_EQ(store.freeSpaceHistory(),
            (std::vector<FreePoint>{{at("2025-03-01T09:30:00Z"), 500, 1000}}));
}

TEST_F(HistoryStoreTest, ReadingsCloserThanTheIntervalAreSkipped) {
  const Date t0 = at("2025-03-01T09:30:00Z");
  // Each reading is measured against the last one kept. After t0, 1799 seconds is too soon and
  // 1800 is enough; the repeat at 1800 is 0 seconds away and skipped. At 3599 the gap is 1799
  // again, but an interval of 0 lets it in.
  store.recordFreeSpace(reading(t0, 100), 1800);
  store.recordFreeSpace(reading(t0 + seconds(1799), 101), 1800);  // too soon
  store.recordFreeSpace(reading(t0 + seconds(1800), 102), 1800);  // exactly the interval
  store.recordFreeSpace(reading(t0 + seconds(1800), 103), 1800);  // same moment again
  store.recordFreeSpace(reading(t0 + seconds(3599), 104), 0);     // no interval asked
  std::vector<std::int64_t> frees;
  for (const FreePoint& p : store.freeSpaceHistory()) frees.push_back(p.free);
  EXPECT_EQ(frees, (std::vector<std::int64_t>{100, 102, 104}));
}

TEST_F(HistoryStoreTest, AnEarlierReadingIsRecordedInItsPlace) {
  const Date t0 = at("2025-03-01T09:30:00Z");
  store.recordFreeSpace(reading(t0, 1), 1800);
  store.recordFreeSpace(reading(t0 + seconds(3600), 3), 1800);
  // Kept although it is only 60 seconds after the first point, and so is the next one with the
  // very same date: the interval does not hold back a reading older than the last point.
  store.recordFreeSpace(reading(t0 + seconds(60), 2), 1800);  // clock set back
  store.recordFreeSpace(reading(t0 + seconds(60), 4), 1800);  // equal dates keep their order
  std::vector<FreePoint> points = store.freeSpaceHistory();
  std::vector<std::int64_t> frees;
  for (const FreePoint& p : points) frees.push_back(p.free);
  // The two readings with equal dates, 2 and 4, stand in the order of their arrival, ahead of the
  // later point 3.
  EXPECT_EQ(frees, (std::vector<std::int64_t>{1, 2, 4, 3}));
  EXPECT_TRUE(
      std::is_sorted(points.begin(), points.end(),
                     [](const FreePoint& a, const FreePoint& b) { return a.date < b.date; }));
}

TEST_F(HistoryStoreTest, PointsOlderThan120DaysBeforeTheReadingGo) {
  const Date now = at("2025-06-01T00:00:00Z");
  // 120 days of 86,400 seconds.
  const seconds window(10'368'000);
  std::vector<FreePoint> old = {
      {now - window - seconds(1), 1, 9},  // one second too old
      {now - window, 2, 9},               // exactly at the edge
      {now - seconds(100), 3, 9},
  };
  ASSERT_TRUE(platform::writeFileAtomically(freeSpaceFile(), json(old).dump()));

  // A skipped reading removes nothing.
  store.recordFreeSpace(reading(now - seconds(50), 4), 1800);
  // The reading came 50 seconds after the last point, under the 1800 asked for, so it was dropped
  // and even the point that is too old stayed.
  EXPECT_EQ(store.freeSpaceHistory().size(), 3u);

  // An interval of 0 accepts this reading, and only now are old points removed. The one exactly
  // 120 days old stays, the one a second older goes.
  store.recordFreeSpace(reading(now, 5), 0);
  std::vector<std::int64_t> frees;
  for (const FreePoint& p : store.freeSpaceHistory()) frees.push_back(p.free);
  EXPECT_EQ(frees, (std::vector<std::int64_t>{2, 3, 5}));

  // The cut-off follows the reading, not the clock: an old reading keeps its own window.
  HistoryStore past(home.root() / "past");
  // Measured against today's clock this reading would be too old and vanish at once.
  past.recordFreeSpace(reading(at("2001-01-01T00:00:00Z"), 6), 1800);
  EXPECT_EQ(past.freeSpaceHistory().size(), 1u);
}

TEST(FreePointValue, EqualityAndHashCoverAllThreeFields) {
  const FreePoint p{at("2025-03-01T09:30:00Z"), 5, 10};
  // The last one swaps the two sizes, which would catch a hash that mixes them without regard to
  // order.
  const FreePoint others[] = {
      {p.date + seconds(1), 5, 10}, {p.date, 6, 10}, {p.date, 5, 11}, {p.date, 10, 5}};
  std::hash<FreePoint> hash;
  EXPECT_EQ(p, (FreePoint{p.date, 5, 10}));
  EXPECT_EQ(hash(p), hash(FreePoint{p.date, 5, 10}));
  for (const FreePoint& other : others) {
    EXPECT_NE(p, other);
    EXPECT_NE(hash(p), hash(other));
  }
}

// --- clean reports --------------------------------------------------------------------

TEST_F(HistoryStoreTest, CleanReportsRoundTripWithTheirKeys) {
  CleanReport first = report("Caches", at("2025-03-01T09:30:00Z") + std::chrono::milliseconds(250));
  // The size is beyond 32 bits, so a narrower field anywhere on the way would spoil it.
  first.lines.push_back({"Xcode", 5'000'000'000, 12, 0});
  first.movedToTrash = 400;
  // A negative figure must keep its sign in the file.
  first.verified = -20;
  first.failures = {{"/home/u/a", "Operation not permitted"}};
  // The curly quotes are not ASCII, so this also checks that such text survives.
  first.refused = {{"img:1", "in use by “docker”"}};
  first.snapshotsPresent = true;
  store.appendCleanupReport(first);
  store.appendCleanupReport(report("Logs", at("2025-03-02T09:30:00Z")));

  json raw = stored(cleanupsFile());
  ASSERT_TRUE(raw.is_array());
  ASSERT_EQ(raw.size(), 2u);
  EXPECT_EQ(keysOf(raw[0]),
            (std::set<std::string>{"date", "lines", "estimated", "verified", "movedToTrash",
                                   "failures", "refused", "duration", "snapshotsPresent"}));
  EXPECT_EQ(keysOf(raw[0]["lines"][0]),
            (std::set<std::string>{"title", "estimated", "items", "failed"}));
  EXPECT_EQ(raw[0]["date"], "2025-03-01T09:30:00Z");

  std::vector<CleanReport> back = store.cleanupReports();
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].date, at("2025-03-01T09:30:00Z"));  // cut to the second
  ASSERT_EQ(back[0].lines.size(), 2u);
  EXPECT_EQ(back[0].lines[1].title, "Xcode");
  EXPECT_EQ(back[0].lines[1].estimated, 5'000'000'000);
  EXPECT_EQ(back[0].lines[1].items, 12);
  EXPECT_EQ(back[0].movedToTrash, 400);
  EXPECT_EQ(back[0].verified, -20);
  EXPECT_EQ(back[0].failures, first.failures);
  EXPECT_EQ(back[0].refused, first.refused);
  EXPECT_EQ(back[0].duration, 2.5);
  EXPECT_TRUE(back[0].snapshotsPresent);
  // Reports are appended, so the list runs from the oldest call to the newest.
  EXPECT_EQ(back[1].lines[0].title, "Logs");
}

TEST_F(HistoryStoreTest, The201stReportPushesOutTheOldest) {
  // All the reports have the same date, so it is their place in the list that decides which one
  // goes. With room for 200, title 1 is dropped and 2 to 201 remain.
  for (int i = 1; i <= 201; ++i) store.appendCleanupReport(report(std::to_string(i)));
  std::vector<CleanReport> reports = store.cleanupReports();
  ASSERT_EQ(reports.size(), 200u);
  EXPECT_EQ(reports.front().lines[0].title, "2");
  EXPECT_EQ(reports.back().lines[0].title, "201");
}

TEST_F(HistoryStoreTest, AReportThatCannotBeEncodedLeavesTheFileAlone) {
  store.appendCleanupReport(report("kept"));
  const std::optional<std::string> before = platform::readFile(cleanupsFile());
  // JSON has no form for these numbers. The library would write null in their place, which is not
  // a number when read back, so the report must be turned down before the file is touched.
  for (double duration : {std::nan(""), std::numeric_limits<double>::infinity()}) {
    CleanReport bad = report("bad");
    bad.duration = duration;
    store.appendCleanupReport(bad);
    EXPECT_EQ(platform::readFile(cleanupsFile()), before);
  }
  ASSERT_EQ(store.cleanupReports().size(), 1u);
}

// --- undecodable and unreadable list files --------------------------------------------

TEST_F(HistoryStoreTest, UndecodableListFilesAreMovedAsideAndTheListRestarts) {
  const char* contents[] = {
      "",                                                           // zero bytes
      "not json",                                                   // no JSON at all
      R"({"date":"2025-03-01T09:30:00Z","free":1,"total":2})",      // an object, not an array
      R"([{"date":"2025-03-01T09:30:00.5Z","free":1,"total":2}])",  // date with a fraction
      R"([{"date":"2025-03-01T09:30:00Z","free":1}])",              // a key missing
      R"([{"date":"2025-03-01T09:30:00Z","free":1,"total":"2"}])",  // a wrong type
  };
  int round = 0;
  for (const char* text : contents) {
    // Each file name gets its own folder, so moved copies of the same second stay apart.
    for (bool viaRead : {true, false}) {
      fs::path folder = home.root() / ("round" + std::to_string(round++));
      // Made before the bad file is planted, so the list is damaged after the store was opened.
      HistoryStore fresh(folder);
      fs::path file = folder / "free-space.json";
      ASSERT_TRUE(platform::writeFileAtomically(file, text));
      const long long before = nowSeconds();
      // With a read first, the read moves the bad file aside and the recording finds none. Without
      // it, the recording has to move the file itself. Both ways must leave exactly one copy.
      if (viaRead) {
        EXPECT_TRUE(fresh.freeSpaceHistory().empty()) << text;
      }
      fresh.recordFreeSpace(reading(at("2025-04-01T00:00:00Z"), 42), 1800);
      const long long after = nowSeconds();

      // Moved aside whole, with the seconds since 1970 in its name; never overwritten.
      std::set<std::string> names = test::namesIn(folder);
      names.erase("snapshots");
      names.erase("free-space.json");
      // With the two expected names taken out, a second name here would mean that the new list had
      // been moved aside as well.
      ASSERT_EQ(names.size(), 1u) << text;
      const std::string moved = *names.begin();
      EXPECT_TRUE(isQuarantineName(moved, "free-space", before, after)) << moved;
      EXPECT_EQ(platform::readFile(folder / moved), text);

      // The new file holds only the new point.
      EXPECT_EQ(fresh.freeSpaceHistory(),
                (std::vector<FreePoint>{{at("2025-04-01T00:00:00Z"), 42, 1'000'000'000'000}}));
    }
  }
}

TEST_F(HistoryStoreTest, UndecodableCleanupsAreMovedAsideBeforeTheNextAppend) {
  const std::string old =
      R"([{"date":"2025-03-01T09:30:00Z","lines":[],"estimated":1,"verified":1,)"
      R"("movedToTrash":0,"failures":{},"refused":{},"duration":1.0}])";  // no snapshotsPresent
  // One key missing from one report makes the whole list undecodable. The file is moved as it is,
  // and nothing of it is carried over into the new list.
  ASSERT_TRUE(platform::writeFileAtomically(cleanupsFile(), old));
  const long long before = nowSeconds();
  store.appendCleanupReport(report("new"));
  const long long after = nowSeconds();
  std::vector<CleanReport> reports = store.cleanupReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].lines[0].title, "new");
  std::set<std::string> names = test::namesIn(dir);
  EXPECT_EQ(names.size(), 3u);  // snapshots, cleanups.json and the quarantined copy
  names.erase("snapshots");
  names.erase("cleanups.json");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(isQuarantineName(*names.begin(), "cleanups", before, after)) << *names.begin();
  EXPECT_EQ(platform::readFile(dir / *names.begin()), old);
}

TEST_F(HistoryStoreTest, OnlyTheTwoListFilesAreQuarantinedAndUnderTheirOwnStem) {
  // Both texts are valid JSON, but neither is a list of the right entries, so a check that only
  // parsed them would miss the damage.
  ASSERT_TRUE(platform::writeFileAtomically(cleanupsFile(), "[1]"));
  ASSERT_TRUE(platform::writeFileAtomically(freeSpaceFile(), "{}"));
  ASSERT_TRUE(platform::writeFileAtomically(dir / "snapshots/2025-01-01T00-00-00Z.json", "x"));
  const long long before = nowSeconds();
  EXPECT_TRUE(store.cleanupReports().empty());
  EXPECT_TRUE(store.freeSpaceHistory().empty());
  EXPECT_FALSE(store.latestSnapshot());
  const long long after = nowSeconds();
  std::vector<std::string> moved;
  // The names come from a sorted set, so the cleanups copy is first and the free-space copy
  // second, as the indexes below expect.
  for (const std::string& name : test::namesIn(dir))
    if (name != "snapshots") moved.push_back(name);
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_TRUE(isQuarantineName(moved[0], "cleanups", before, after)) << moved[0];
  EXPECT_TRUE(isQuarantineName(moved[1], "free-space", before, after)) << moved[1];
  // The bad snapshot keeps its name and place, although reading it gave nothing.
  EXPECT_EQ(test::namesIn(dir / "snapshots"), std::set<std::string>{"2025-01-01T00-00-00Z.json"});
}

TEST_F(HistoryStoreTest, AnUndecodableFileThatCannotBeMovedIsNeverReplaced) {
  ASSERT_TRUE(platform::writeFileAtomically(cleanupsFile(), "garbage"));
  ASSERT_TRUE(platform::writeFileAtomically(freeSpaceFile(), "garbage"));
  // Every name the move-aside could pick in the next half minute is taken, so it fails.
  const long long first = nowSeconds();
  // Both ends are included, so 31 names are taken for each of the two lists.
  const long long last = first + 30;
  for (long long s = first; s <= last; ++s)
    for (const char* stem : {"cleanups", "free-space"}) {
      const fs::path taken = dir / (std::string(stem) + ".corrupt-" + std::to_string(s) + ".json");
      ASSERT_TRUE(std::ofstream(taken) << "earlier");
    }
  // Each list must give up the new entry here: writing it would destroy the old content, which
  // could not be moved out of the way.
  store.appendCleanupReport(report("new"));
  // With an interval of 0, the reading cannot have been skipped for coming too soon.
  store.recordFreeSpace(reading(at("2025-04-01T00:00:00Z"), 1), 0);
  EXPECT_TRUE(store.cleanupReports().empty());
  EXPECT_TRUE(store.freeSpaceHistory().empty());
  // Read after the calls: if the clock has passed the last taken name, a move may have succeeded
  // and the checks below would prove nothing.
  if (nowSeconds() > last) GTEST_SKIP() << "the machine was too slow to hold every name taken";
  EXPECT_EQ(platform::readFile(cleanupsFile()), "garbage");
  EXPECT_EQ(platform::readFile(freeSpaceFile()), "garbage");
  // The file that held the name is intact, so the move did not overwrite it.
  EXPECT_EQ(platform::readFile(dir / ("cleanups.corrupt-" + std::to_string(first) + ".json")),
            "earlier");
}

TEST_F(HistoryStoreTest, AnUnreadableFileIsNotReplaced) {
  // Root reads everything, so as root the store runs in a child that became "nobody"
  // and owns the store folder (the folders above must then be passable for it).
  const bool asRoot = ::geteuid() == 0;
  // A valid, empty list: had the store been able to read it, the append would have replaced it
  // with a list of one report, which the comparison at the end would show.
  ASSERT_TRUE(platform::writeFileAtomically(cleanupsFile(), "[]"));
  fs::permissions(cleanupsFile(), fs::perms::none);
  if (asRoot) {
    // Permission to pass through is added from the store's parent up to the temporary root,
    // without permission to list those folders.
    for (fs::path p = dir.parent_path(); p != home.root().parent_path(); p = p.parent_path())
      fs::permissions(p, fs::perms::others_exec, fs::perm_options::add);
    // The other user must own the folders to write in them. It owns the list file too, but with no
    // permission bits set even the owner cannot read it.
    for (const fs::path& p : {dir, dir / "snapshots", cleanupsFile()})
      ASSERT_EQ(::chown(p.c_str(), test::kNobody, test::kNobody), 0);
  }
  // Runs in a child process, so this one keeps its rights. The result comes back as an exit code,
  // which is why the body returns 0 or 1 and does not use the test macros.
  const int code = test::runUnprivileged([&]() -> int {
    HistoryStore child(dir);
    child.appendCleanupReport(report("new"));
    // The folder is writable: a missing list file is created as usual.
    child.recordFreeSpace(reading(at("2025-04-01T00:00:00Z"), 1), 0);
    return child.cleanupReports().empty() ? 0 : 1;
  });
  // These two codes are ruled out first, so that what remains is the answer of the body above.
  ASSERT_NE(code, -1);
  ASSERT_NE(code, test::kPrivilegesNotDropped) << "could not drop privileges";
  EXPECT_EQ(code, 0);
  // Reading is allowed again only after the child has ended, so that this process can compare the
  // bytes when it is not root.
  fs::permissions(cleanupsFile(), fs::perms::owner_read);
  EXPECT_EQ(platform::readFile(cleanupsFile()), "[]");
  EXPECT_TRUE(fs::exists(freeSpaceFile()));
}

// --- threads --------------------------------------------------------------------------

TEST_F(HistoryStoreTest, ConcurrentAppendsAndRecordsLoseNothing) {
  // 8 times 15 makes 120 reports, fewer than the 200 the list holds, so a missing one was lost and
  // not pushed out.
  constexpr int kThreads = 8;
  constexpr int kEach = 15;
  const Date t0 = at("2025-03-01T00:00:00Z");
  {
    // Each jthread joins when it is destroyed, so the end of this block waits for all of them
    // before anything is read.
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        for (int i = 0; i < kEach; ++i) {
          // Gives each call its own number from 0 to 119; thread 3 with i = 2 has 47.
          const int n = t * kEach + i;
          store.appendCleanupReport(report("r" + std::to_string(n)));
          // Threads overtake each other, so readings arrive out of order. With no interval each is
          // kept and put in its place by date, which is why point n below must hold n.
          store.recordFreeSpace(reading(t0 + seconds(n), n), 0);
        }
      });
  }
  std::set<std::string> titles;
  for (const CleanReport& r : store.cleanupReports()) titles.insert(r.lines[0].title);
  // Titles are unique and gathered in a set, so an append overwritten by another thread would make
  // the count fall short.
  EXPECT_EQ(titles.size(), std::size_t(kThreads * kEach));
  std::vector<FreePoint> points = store.freeSpaceHistory();
  ASSERT_EQ(points.size(), std::size_t(kThreads * kEach));
  for (int n = 0; n < kThreads * kEach; ++n) EXPECT_EQ(points[n].free, n);
}

}  // namespace
}  // namespace quillbay
