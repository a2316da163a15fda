#include "core/clean/cleaner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/clean/trash_log.h"
#include "core/disk/history_store.h"
#include "core/platform/atomic_file.h"
#include "core/platform/file_lock.h"
#include "core/platform/file_status.h"
#include "core/platform/freedesktop_trash.h"
#include "core/platform/json_util.h"
#include "core/platform/paths.h"
#include "core/platform/plist.h"
#include "core/platform/proc.h"
#include "core/providers/providers.h"
#include "core/scan/app_support.h"
#include "core/scan/catalog.h"
#include "core/scan/in_use_snapshot.h"
#include "core/scan/open_apps.h"
#include "core/scan/scanner.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_process_reader.h"
#include "tests/support/fake_runner.h"
#include "tests/support/file_checks.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/flatpak_fixtures.h"
#include "tests/support/forked_child.h"
#include "tests/support/recipe_fixtures.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using test::FakeProcessReader;
using test::FixedClock;
using test::TempHome;

constexpr std::int64_t kMiB = 1'048'576;

// Free-space readings served in order; once they run out the last one repeats. A reading of
// nothing stands for a volume that cannot be read. Each pause advances the clock.
class FakeVolume {
 public:
  explicit FakeVolume(std::vector<std::optional<std::int64_t>> readings) { serve(readings); }

  void serve(const std::vector<std::optional<std::int64_t>>& readings) {
    readings_.assign(readings.begin(), readings.end());
  }

  Cleaner::Environment environment() {
    Cleaner::Environment environment;
    environment.readFree = [this]() -> std::optional<std::int64_t> {
      ++reads_;
      if (readings_.size() > 1) {
        auto value = readings_.front();
        readings_.pop_front();
        return value;
      }
      return readings_.empty() ? std::nullopt : readings_.front();
    };
    environment.sleep = [this](std::chrono::nanoseconds pause) {
      pauses_.push_back(pause);
      clock_.advance(pause);
    };
    environment.clock = &clock_;
    return environment;
  }

  int reads() const { return reads_; }
  const std::vector<std::chrono::nanoseconds>& pauses() const { return pauses_; }
  FixedClock& clock() { return clock_; }

 private:
  std::deque<std::optional<std::int64_t>> readings_;
  int reads_ = 0;
  std::vector<std::chrono::nanoseconds> pauses_;
  FixedClock clock_;
};

struct Step {
  std::string label;
  double fraction;
  bool operator==(const Step&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Step& step) {
  return out << "(" << step.label << ", " << step.fraction << ")";
}

// What `before` minus the given relative paths (and everything below them) looks like.
std::map<std::string, std::string> without(std::map<std::string, std::string> tree,
                                           const std::vector<std::string>& gone) {
  std::erase_if(tree, [&](const auto& entry) {
    for (const std::string& g : gone) {
      if (entry.first == g || entry.first.starts_with(g + "/")) return true;
    }
    return false;
  });
  return tree;
}

// Each line as "title: estimated, items, failed".
std::vector<std::string> linesOf(const CleanReport& report) {
  std::vector<std::string> lines;
  for (const CleanReport::Line& line : report.lines) {
    lines.push_back(line.title + ": " + std::to_string(line.estimated) + ", " +
                    std::to_string(line.items) + ", " + std::to_string(line.failed));
  }
  return lines;
}

FindingItem itemAt(const fs::path& path, std::int64_t bytes) {
  return FindingItem::make(std::nullopt, path, path.filename().string(), std::nullopt, bytes);
}

// A provider that records what it was handed and answers with fixed failures.
class ScriptedProvider : public CleanupProvider {
 public:
  struct Shared {
    std::mutex mutex;
    std::vector<std::vector<std::string>> calls;  // item ids per call
    std::map<std::string, std::string> failures;
    std::vector<std::string> steps;
  };
  explicit ScriptedProvider(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

  Finding scan(const Recipe& recipe, const ScanContext&) const override {
    return Finding(recipe, {});
  }

  std::map<std::string, std::string> clean(
      const std::vector<FindingItem>& items, const ScanContext&,
      const std::function<void(const std::string&)>& progress) const override {
    std::lock_guard lock(shared_->mutex);
    std::vector<std::string> ids;
    for (const auto& item : items) ids.push_back(item.id);
    shared_->calls.push_back(ids);
    for (const auto& step : shared_->steps) progress(step);
    return shared_->failures;
  }

 private:
  std::shared_ptr<Shared> shared_;
};

// A Trash that refuses every move, as a full or read-only volume would.
class RefusingMover : public platform::TrashMover {
 public:
  std::optional<fs::path> trashItem(const fs::path& item,
                                    const platform::BeforeTrashMove&) override {
    refuse(item);
  }
  std::optional<fs::path> recycle(const fs::path& item, const platform::BeforeTrashMove&) override {
    refuse(item);
  }

 private:
  [[noreturn]] static void refuse(const fs::path& item) {
    throw fs::filesystem_error("cannot move to the Trash", item,
                               std::make_error_code(std::errc::read_only_file_system));
  }
};

class CleanerTest : public ::testing::Test {
 protected:
  CleanerTest() : log_(std::make_shared<TrashLog>(home_.path("data"))) {
    previous_ = TrashLog::shared();
    TrashLog::setShared(log_);
    // As after any earlier clean: the trees a test compares then differ by its items alone.
    fs::create_directories(Cleaner::lockFile().parent_path());
    std::ofstream{Cleaner::lockFile()};
  }
  ~CleanerTest() override { TrashLog::setShared(previous_); }

  Cleaner cleaner(std::set<std::string> keep = {}, std::set<std::string> running = {},
                  std::function<InUseSnapshot()> inUse = {}) {
    ScanContext context = test::fixtureContext(home_.home());
    if (inUse) context.inUse = std::move(inUse);
    context.providers = providers_;
    return Cleaner(
        SafetyGuard(home_.home().string()), context, std::move(keep),
        [this, running] {
          ++runningAsked_;
          return running;
        },
        volume_.environment());
  }

  CleanReport clean(const Cleaner& cleaner, const std::vector<CleanSelection>& selections) {
    steps_.clear();
    return cleaner.clean(selections, [this](const std::string& label, double fraction) {
      steps_.push_back({label, fraction});
    });
  }

  TempHome home_;
  std::shared_ptr<TrashLog> log_;
  std::shared_ptr<TrashLog> previous_;
  FakeVolume volume_{{std::int64_t{100 * kMiB}}};
  int runningAsked_ = 0;
  ProviderLookup providers_ = Providers::lookup();  // what cleaner() puts in its context
  std::vector<Step> steps_;
};

const std::string kMeasuring = "Measuring what was freed";

TEST_F(CleanerTest, NoSelectionsStillSettlesAndAsksForSnapshots) {
  test::FakeRunner runner;
  runner.script("/usr/bin/tmutil", {"listlocalsnapshots", "/"},
                {0, "Snapshots for disk /:\ncom.apple.TimeMachine.2026-01-01-000000.local\n", ""});
  platform::ScopedSeam<CommandRunner> scoped(runner);
  CleanReport report = clean(cleaner(), {});
  EXPECT_TRUE(report.lines.empty());
  EXPECT_EQ(report.estimated, 0);
  EXPECT_EQ(report.movedToTrash, 0);
  EXPECT_TRUE(report.failures.empty());
  EXPECT_TRUE(report.refused.empty());
  EXPECT_EQ(steps_, (std::vector<Step>{{kMeasuring, 1.0}}));
  EXPECT_EQ(report.date, FixedClock::defaultStart());
  // One reading before, one before settling and one re-read that found it settled.
  EXPECT_EQ(volume_.reads(), 3);
  EXPECT_DOUBLE_EQ(report.duration, 0.5);
  EXPECT_TRUE(report.snapshotsPresent);
  EXPECT_EQ(runner.callCount("/usr/bin/tmutil"), 1u);
}

TEST_F(CleanerTest, WithoutTmutilThereAreNoSnapshots) {
  CleanReport report = clean(cleaner(), {});
  EXPECT_FALSE(report.snapshotsPresent);
  EXPECT_FALSE(Cleaner::snapshotsPresent());
}

TEST_F(CleanerTest, ASelectionWithoutItemsAddsNoLineAndNoProgress) {
  Recipe recipe = test::globsRecipe("empty", {"~/nothing/*"});
  CleanReport report = clean(cleaner(), {{recipe, {}}});
  EXPECT_TRUE(report.lines.empty());
  EXPECT_EQ(steps_, (std::vector<Step>{{kMeasuring, 1.0}}));
}

TEST_F(CleanerTest, DeletesItemsAndCountsTheirScanSizes) {
  fs::path a = home_.file("cache/a/inner", "a");
  fs::path b = home_.file("cache/b", "b");
  Recipe recipe = test::globsRecipe("cache", {"~/cache/*"});
  auto before = test::treeOf(home_.home());
  CleanReport report =
      clean(cleaner(), {{recipe, {itemAt(a.parent_path(), 7000), itemAt(b, 3000)}}});
  ASSERT_EQ(report.lines.size(), 1u);
  EXPECT_EQ(report.lines[0].title, "Title of cache");
  EXPECT_EQ(report.lines[0].estimated, 10000);
  EXPECT_EQ(report.lines[0].items, 2);
  EXPECT_EQ(report.lines[0].failed, 0);
  EXPECT_EQ(report.estimated, 10000);
  EXPECT_EQ(report.movedToTrash, 0);
  EXPECT_EQ(report.removed(), 10000);
  EXPECT_EQ(test::treeOf(home_.home()), without(before, {"cache/a", "cache/b"}));
  EXPECT_TRUE(log_->records().empty());
  EXPECT_EQ(steps_, (std::vector<Step>{{"a", 0.0}, {"b", 0.5}, {kMeasuring, 1.0}}));
}

TEST_F(CleanerTest, VerifiedIsTheSettledChangeOfFreeSpace) {
  volume_.serve({100 * kMiB, 300 * kMiB, 301 * kMiB});
  CleanReport report = clean(cleaner(), {});
  EXPECT_EQ(report.verified, 201 * kMiB);
}

// A first reading that fails leaves nothing to compare with: the change is unknown and
// reads as 0, not as the whole free space.
TEST_F(CleanerTest, AFailedReadingBeforeTheCleanGivesNoChange) {
  volume_.serve({std::nullopt, 500 * kMiB});
  CleanReport report = clean(cleaner(), {});
  EXPECT_EQ(report.verified, 0);
}

TEST(CleanerSettling, StopsOnceFreeSpaceHoldsStill) {
  struct Case {
    std::string name;
    std::vector<std::optional<std::int64_t>> readings;
    std::int64_t fallback;
    std::int64_t expected;
    int pauses;
  };
  std::vector<std::optional<std::int64_t>> rising;
  for (int i = 0; i <= 12; ++i) rising.push_back(1000 * kMiB + i * 20 * kMiB);
  const std::vector<Case> cases = {
      {"settled at once",
       {1000 * kMiB, 1000 * kMiB + 16 * kMiB - 1},
       0,
       1000 * kMiB + 16 * kMiB - 1,
       1},
      {"a move of exactly 16 MiB goes on",
       {1000 * kMiB, 1016 * kMiB, 1017 * kMiB},
       0,
       1017 * kMiB,
       2},
      {"a drop counts like a rise", {1000 * kMiB, 900 * kMiB, 899 * kMiB}, 0, 899 * kMiB, 2},
      {"rising 20 MiB a pause stops after the eighth re-read", rising, 0, 1160 * kMiB, 8},
      {"a failed first reading starts from the fallback",
       {std::nullopt, 7 * kMiB},
       7 * kMiB,
       7 * kMiB,
       1},
      {"a failed re-read ends with the last good value",
       {1000 * kMiB, 1100 * kMiB, std::nullopt},
       0,
       1100 * kMiB,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeVolume volume(c.readings);
    EXPECT_EQ(Cleaner::settledFreeSpace(c.fallback, volume.environment()), c.expected);
    ASSERT_EQ(static_cast<int>(volume.pauses().size()), c.pauses);
    for (auto pause : volume.pauses()) EXPECT_EQ(pause, std::chrono::nanoseconds(500'000'000));
  }
}

// xcode.derived is guarded by a running xcodebuild: its items are refused by id, nothing is
// touched, and the progress of the next selection does not count them.
TEST_F(CleanerTest, ARunningGuardRefusesEveryItemOfItsSelection) {
  const Recipe* derived = Catalog::find("xcode.derived");
  ASSERT_NE(derived, nullptr);
  fs::path one = home_.file("Library/Developer/Xcode/DerivedData/One-abc/x", "1");
  fs::path two = home_.file("Library/Developer/Xcode/DerivedData/Two-def/x", "2");
  fs::path other = home_.file("cache/c", "c");
  FakeProcessReader reader;
  reader.addRow(FakeProcessReader::row(4242, "xcodebuild"));
  platform::ScopedSeam<platform::ProcessReader> scoped(reader);

  auto before = test::treeOf(home_.home());
  CleanReport report = clean(
      cleaner(), {{*derived, {itemAt(one.parent_path(), 100), itemAt(two.parent_path(), 200)}},
                  {test::globsRecipe("cache", {"~/cache/*"}), {itemAt(other, 50)}}});
  const std::string reason = "a running xcodebuild is open";
  EXPECT_EQ(report.refused,
            (std::map<std::string, std::string>{{one.parent_path().string(), reason},
                                                {two.parent_path().string(), reason}}));
  ASSERT_EQ(report.lines.size(), 2u);
  EXPECT_EQ(report.lines[0].title, derived->title);
  EXPECT_EQ(report.lines[0].estimated, 0);
  EXPECT_EQ(report.lines[0].items, 0);
  EXPECT_EQ(report.lines[0].failed, 2);
  EXPECT_EQ(report.estimated, 50);
  EXPECT_EQ(steps_, (std::vector<Step>{{"c", 0.0}, {kMeasuring, 1.0}}));
  EXPECT_EQ(test::treeOf(home_.home()), without(before, {"cache/c"}));
}

// The guards are read from the machine at clean time: an application whose bundle runs now,
// and processes, in the recipe's guard order.
TEST_F(CleanerTest, GuardNamesAreJoinedInTheRecipesOrder) {
  fs::path bundle = home_.folder("Applications/Code.app/Contents/MacOS");
  platform::PlistDict info;
  info["CFBundleIdentifier"] = "com.example.code";
  ASSERT_TRUE(platform::writeBinaryPlist(bundle.parent_path() / "Info.plist", info));
  FakeProcessReader reader;
  platform::ProcessRow app = FakeProcessReader::row(4243, "Code");
  app.executable = (bundle / "Code").string();
  reader.addRow(app);
  reader.addRow(FakeProcessReader::row(4244, "cursor"));
  platform::ScopedSeam<platform::ProcessReader> scoped(reader);

  fs::path item = home_.file("editor/cache", "c");
  Recipe recipe = test::globsRecipe("editor", {"~/editor/*"}, {},
                                    {RunningGuard::forProcess("absent-tool", "Absent"),
                                     RunningGuard::forBundleID("com.example.code", "VS Code"),
                                     RunningGuard::forProcess("cursor", "Cursor")});
  CleanReport report = clean(cleaner(), {{recipe, {itemAt(item, 10)}}});
  EXPECT_EQ(report.refused.at(item.string()), "VS Code, Cursor is open");
  EXPECT_TRUE(fs::exists(item));
}

// A process in a Flatpak sandbox runs its application: a guard naming the application's id
// holds, read from /proc (here a fake tree) at clean time as at scan time.
TEST_F(CleanerTest, AFlatpakSandboxsScopeNamesARunningApplicationForGuards) {
  const fs::path proc = home_.path("proc");
  test::addFakeProcess(proc, 31,
                       "0::/user.slice/user@1000.service/app.slice/"
                       "app-flatpak-org.x.App-1.scope\n");
  test::addFakeProcess(proc, 32, "0::/user.slice/user@1000.service/session.slice/x.service\n");
  platform::ProcFsReader reader(proc);
  platform::ScopedSeam<platform::ProcessReader> scoped(reader);

  const RunningGuard guard = RunningGuard::forBundleID("org.x.App", "X App");
  const ScanContext now =
      ScanContext::make(home_.home().string(), std::chrono::system_clock::now());
  EXPECT_EQ(now.runningBundleIDs, std::set<std::string>{"org.x.App"});
  EXPECT_EQ(Scanner::blockingGuards({guard}, now), std::vector<RunningGuard>{guard});

  fs::path item = home_.file("xapp/cache", "c");
  Recipe recipe = test::globsRecipe("xapp", {"~/xapp/*"}, {}, {guard});
  CleanReport report = clean(cleaner(), {{recipe, {itemAt(item, 10)}}});
  EXPECT_EQ(report.refused.at(item.string()), "X App is open");
  EXPECT_TRUE(fs::exists(item));
}

TEST_F(CleanerTest, AnItemReachedThroughASymbolicLinkIsRefused) {
  fs::path real = home_.file("elsewhere/data/precious", "p");
  fs::create_directory_symlink(real.parent_path().parent_path(), home_.path("cache"));
  fs::path viaLink = home_.path("cache/data");
  // A link that is the item itself is removed as a link; its target stays.
  fs::path target = home_.file("keepme/target", "t");
  home_.folder("links");
  fs::create_symlink(target, home_.path("links/shortcut"));
  auto before = test::treeOf(home_.home());

  Recipe recipe = test::globsRecipe("cache", {"~/cache/*", "~/links/*"});
  CleanReport report =
      clean(cleaner(), {{recipe, {itemAt(viaLink, 10), itemAt(home_.path("links/shortcut"), 1)}}});
  const std::string canonical = fs::canonical(real.parent_path()).string();
  EXPECT_EQ(report.refused, (std::map<std::string, std::string>{
                                {viaLink.string(), "Reached through a symbolic link (really " +
                                                       canonical + ") — skipped to be safe"}}));
  EXPECT_EQ(report.lines[0].failed, 1);
  EXPECT_EQ(report.lines[0].items, 1);
  // The link went as itself: it counts its own blocks (none), not the size its item carried.
  EXPECT_EQ(report.estimated, 0);
  EXPECT_EQ(test::treeOf(home_.home()), without(before, {"links/shortcut"}));
  EXPECT_EQ(platform::readFile(target), "t");
}

TEST_F(CleanerTest, ThePathGuardRefusesProtectedPlaces) {
  fs::path key = home_.file(".ssh/id_ed25519", "secret");
  fs::path documents = home_.folder("Documents");
  home_.file("Documents/letter", "l");
  auto before = test::treeOf(home_.home());
  Recipe recipe = test::globsRecipe("mixed", {"~/*"});
  CleanReport report = clean(cleaner(), {{recipe, {itemAt(key, 4096), itemAt(documents, 4096)}}});
  EXPECT_EQ(report.refused,
            (std::map<std::string, std::string>{{key.string(), "Inside a protected area"},
                                                {documents.string(), "Protected folder"}}));
  EXPECT_EQ(report.lines[0].failed, 2);
  EXPECT_EQ(report.estimated, 0);
  EXPECT_EQ(test::treeOf(home_.home()), before);
}

// An application opened after the scan keeps its cache: by the entry's own name, or by the
// bundle identifier that owns the path, named by the installed application when there is one.
TEST_F(CleanerTest, AnApplicationOpenedSinceTheScanKeepsItsCache) {
  fs::path bundle = home_.folder("Applications/Notes.app/Contents");
  platform::PlistDict info;
  info["CFBundleIdentifier"] = "com.example.notes";
  ASSERT_TRUE(platform::writeBinaryPlist(bundle / "Info.plist", info));
  fs::path notes = home_.file("Library/Caches/com.example.notes/blob", "n");
  fs::path other = home_.file("Library/Caches/com.example.other/blob", "o");
  fs::path closed = home_.file("Library/Caches/com.example.closed/blob", "c");
  auto before = test::treeOf(home_.home());

  ContentOptions options{.skipRunningApps = true};
  Recipe recipe = test::contentsRecipe("appCaches", {"~/Library/Caches"}, options);
  CleanReport report = clean(cleaner({}, {"com.example.notes", "com.example.other"}),
                             {{recipe,
                               {itemAt(notes.parent_path(), 10), itemAt(other.parent_path(), 20),
                                itemAt(closed.parent_path(), 30)}}});
  EXPECT_EQ(report.refused,
            (std::map<std::string, std::string>{
                {notes.parent_path().string(), "Notes is open now — its cache was left alone"},
                {other.parent_path().string(),
                 "com.example.other is open now — its cache was left alone"}}));
  EXPECT_EQ(report.estimated, 30);
  EXPECT_EQ(report.lines[0].failed, 2);
  EXPECT_EQ(runningAsked_, 1);  // once per selection
  EXPECT_EQ(test::treeOf(home_.home()), without(before, {"Library/Caches/com.example.closed"}));

  // Without skipRunningApps the running applications are not asked at all.
  Recipe plain = test::contentsRecipe("plain", {"~/Library/Caches"});
  runningAsked_ = 0;
  report = clean(cleaner({}, {"com.example.notes"}), {{plain, {itemAt(notes.parent_path(), 10)}}});
  EXPECT_EQ(runningAsked_, 0);
  EXPECT_TRUE(report.refused.empty());
  EXPECT_FALSE(fs::exists(notes));
}

// A Linux program started since the scan keeps its cache by the scan's own rule: the folder
// named after the program in any case, or the one the program keeps under another name
// (Firefox's "mozilla").
TEST_F(CleanerTest, AProgramStartedSinceTheScanKeepsItsCache) {
  fs::path mozilla = home_.file(".cache/mozilla/firefox/cache2/e", "m");
  fs::path quillbay = home_.file(".cache/Quillbay/blob", "q");
  fs::path idle = home_.file(".cache/idle/blob", "i");
  test::FakeProcessReader reader;
  reader.addRow(test::FakeProcessReader::row(100, "firefox-esr"));
  reader.addRow(test::FakeProcessReader::row(101, "quillbay"));
  platform::ScopedSeam<platform::ProcessReader> scoped(reader);

  Recipe recipe = test::contentsRecipe("appCaches", {"~/.cache"}, {.skipRunningApps = true});
  CleanReport report =
      clean(cleaner({}, OpenApps::now()),
            {{recipe,
              {itemAt(home_.path(".cache/mozilla"), 10), itemAt(quillbay.parent_path(), 20),
               itemAt(idle.parent_path(), 30)}}});
  EXPECT_EQ(
      report.refused,
      (std::map<std::string, std::string>{
          {home_.path(".cache/mozilla").string(), "mozilla is open now — its cache was left alone"},
          {home_.path(".cache/Quillbay").string(),
           "Quillbay is open now — its cache was left alone"}}));
  EXPECT_TRUE(fs::exists(mozilla));
  EXPECT_TRUE(fs::exists(quillbay));
  EXPECT_FALSE(fs::exists(idle));
}

// With TMPDIR unset the agents' scratch sits directly in the shared /tmp: the user's own
// entries there are removed, another user's are refused.
TEST_F(CleanerTest, TheUsersOwnEntriesInTheSharedTemporaryFolderAreRemoved) {
  test::SystemTmp tmp;
  const fs::path own = tmp.folder("claude-");
  std::ofstream(own / "f") << "o";
  std::vector<FindingItem> items = {itemAt(own, 10)};
  std::optional<fs::path> theirs;
  if (::geteuid() == 0) {
    theirs = tmp.folder("claude-");
    std::ofstream(*theirs / "f") << "t";
    ASSERT_EQ(::chown(theirs->c_str(), 65534, 65534), 0);  // nobody
    items.push_back(itemAt(*theirs, 20));
  }
  const Recipe* scratch = Catalog::find("ai.scratch");
  ASSERT_NE(scratch, nullptr);
  CleanReport report =
      clean(cleaner({}, {}, [] { return InUseSnapshot::empty(); }), {{*scratch, items}});
  EXPECT_FALSE(fs::exists(own));
  EXPECT_TRUE(report.failures.empty());
  if (theirs) {
    EXPECT_EQ(report.refused,
              (std::map<std::string, std::string>{{theirs->string(), "Belongs to another user"}}));
    EXPECT_TRUE(fs::exists(*theirs / "f"));
  } else {
    EXPECT_TRUE(report.refused.empty());
  }
}

// A real process that opened a file since the scan: the file's folder is left alone, the
// other item of the selection goes.
TEST_F(CleanerTest, AnItemARunningProcessHoldsOpenIsLeftAlone) {
  fs::path held = home_.file("models/held/weights.bin", "w");
  fs::path free = home_.file("models/free/weights.bin", "f");
  // The shell opens the file and then becomes "sleep", so only the open descriptor (not a
  // command line) ties the process to the file.
  test::Child child({"/bin/sh", "-c", "exec 3< \"$1\"; exec sleep 120", "sh", held.string()});
  ASSERT_GT(child.pid(), 0);
  bool holding = false;
  for (int i = 0; i < 500 && !holding; ++i) {
    std::ifstream comm("/proc/" + std::to_string(child.pid()) + "/comm");
    std::string name;
    std::getline(comm, name);
    holding = name == "sleep" && InUseSnapshot::capture().uses(held.string());
    if (!holding) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(holding);
  auto before = test::treeOf(home_.home());

  int snapshots = 0;
  ContentOptions options{.skipInUse = true};
  Recipe recipe = test::contentsRecipe("models", {"~/models"}, options);
  CleanReport report =
      clean(cleaner({}, {},
                    [&snapshots] {
                      ++snapshots;
                      return InUseSnapshot::capture();
                    }),
            {{recipe, {itemAt(held.parent_path(), 10), itemAt(free.parent_path(), 20)}}});
  EXPECT_EQ(report.refused,
            (std::map<std::string, std::string>{
                {held.parent_path().string(),
                 "A running process started using it after the scan — left alone"}}));
  EXPECT_EQ(report.estimated, 20);
  EXPECT_EQ(snapshots, 1);  // once per selection, not per item
  EXPECT_EQ(test::treeOf(home_.home()), without(before, {"models/free"}));
}

TEST_F(CleanerTest, AnUnreliableInUsePictureRefusesEveryItem) {
  fs::path a = home_.file("scratch/a", "a");
  fs::path b = home_.file("scratch/b", "b");
  ContentOptions options{.skipInUse = true};
  Recipe recipe = test::contentsRecipe("scratch", {"~/scratch"}, options);
  CleanReport report = clean(cleaner({}, {}, [] { return InUseSnapshot::make({}, {}, true); }),
                             {{recipe, {itemAt(a, 1), itemAt(b, 2)}}});
  EXPECT_EQ(report.refused.size(), 2u);
  for (const auto& [path, reason] : report.refused)
    EXPECT_EQ(reason, "A running process started using it after the scan — left alone");
  EXPECT_TRUE(fs::exists(a));
  EXPECT_TRUE(fs::exists(b));
}

TEST_F(CleanerTest, AnItemAlreadyGoneCountsAsCleaned) {
  Recipe recipe = test::globsRecipe("cache", {"~/cache/*"});
  recipe.method = RemovalMethod::trash;
  CleanReport report = clean(cleaner(), {{recipe, {itemAt(home_.path("cache/vanished"), 4096)}}});
  EXPECT_EQ(report.estimated, 4096);
  EXPECT_EQ(report.movedToTrash, 0);  // nothing went to the Trash
  EXPECT_TRUE(report.failures.empty());
  EXPECT_TRUE(report.refused.empty());
  EXPECT_EQ(report.lines[0].items, 1);
  EXPECT_EQ(report.lines[0].failed, 0);
}

TEST_F(CleanerTest, AnItemWithoutLocationIsPassedOver) {
  Recipe recipe = test::globsRecipe("cache", {"~/cache/*"});
  FindingItem token = FindingItem::make("tool-object", std::nullopt, "Object", std::nullopt, 99);
  CleanReport report = clean(cleaner(), {{recipe, {token}}});
  EXPECT_EQ(report.estimated, 0);
  EXPECT_EQ(report.lines[0].items, 1);
  EXPECT_EQ(report.lines[0].failed, 0);
  EXPECT_EQ(steps_, (std::vector<Step>{{"Object", 0.0}, {kMeasuring, 1.0}}));
}

TEST_F(CleanerTest, AFailedRemovalIsReportedByPathAndTheCleanGoesOn) {
  fs::path first = home_.file("Downloads/first.dmg", "1");
  fs::path second = home_.file("Downloads/second.dmg", "2");
  Recipe recipe = test::globsRecipe("installers", {"~/Downloads/*.dmg"});
  recipe.method = RemovalMethod::trash;
  RefusingMover mover;
  CleanReport report;
  {
    platform::ScopedSeam<platform::TrashMover> scoped(mover);
    report = clean(cleaner(), {{recipe, {itemAt(first, 10), itemAt(second, 20)}}});
  }
  const std::string message = std::make_error_code(std::errc::read_only_file_system).message();
  EXPECT_EQ(report.failures, (std::map<std::string, std::string>{{first.string(), message},
                                                                 {second.string(), message}}));
  EXPECT_EQ(report.lines[0].failed, 2);
  EXPECT_EQ(report.estimated, 0);
  EXPECT_EQ(report.movedToTrash, 0);
  EXPECT_TRUE(fs::exists(first));
  EXPECT_TRUE(fs::exists(second));
}

// The trash method moves into the freedesktop Trash through the trash log: a record per item,
// and put-back restores it.
TEST_F(CleanerTest, TrashMethodMovesToTheTrashWithARecordThatPutsItBack) {
  fs::path dmg = home_.file("Downloads/tool.dmg", "installer");
  Recipe recipe = test::globsRecipe("installers", {"~/Downloads/*.dmg"});
  recipe.method = RemovalMethod::trash;
  CleanReport report = clean(cleaner(), {{recipe, {itemAt(dmg, 8192)}}});
  EXPECT_EQ(report.estimated, 8192);
  EXPECT_EQ(report.movedToTrash, 8192);
  EXPECT_EQ(report.removed(), 0);
  EXPECT_FALSE(fs::exists(dmg));
  auto records = log_->records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].original, dmg.string());
  EXPECT_EQ(fs::path(records[0].inTrash).parent_path(), platform::homeTrash() / "files");
  EXPECT_TRUE(fs::exists(platform::homeTrash() / "info" / "tool.dmg.trashinfo"));
  log_->putBack(records[0]);
  EXPECT_EQ(platform::readFile(dmg), "installer");
  EXPECT_TRUE(log_->records().empty());
}

TEST_F(CleanerTest, KeptPathsInsideAnItemSurvive) {
  fs::path item = home_.folder("project/build");
  home_.file("project/build/out.o", "o");
  fs::path kept = home_.file("project/build/keep/me", "k");
  auto before = test::treeOf(home_.home());
  Recipe recipe = test::globsRecipe("build", {"~/project/build"});
  CleanReport report =
      clean(cleaner({kept.parent_path().string()}), {{recipe, {itemAt(item, 100)}}});
  EXPECT_EQ(report.estimated, 100);
  EXPECT_EQ(test::treeOf(home_.home()), without(before, {"project/build/out.o"}));
}

TEST_F(CleanerTest, ProviderItemsGoToTheirProvider) {
  auto docker = std::make_shared<ScriptedProvider::Shared>();
  docker->failures = {{"docker:b", "Image is in use"}};
  docker->steps = {"Pruning", "Done"};
  // A second provider naming the same id: the earlier reason stays.
  auto podman = std::make_shared<ScriptedProvider::Shared>();
  podman->failures = {{"docker:b", "Another reason"}};
  providers_ = test::fakeProviders({
      {ProviderID::docker, [docker] { return std::make_unique<ScriptedProvider>(docker); }},
      {ProviderID::podman, [podman] { return std::make_unique<ScriptedProvider>(podman); }},
  });

  Recipe dockerRecipe = test::providerRecipe("docker", ProviderID::docker);
  dockerRecipe.method = RemovalMethod::trash;
  std::vector<FindingItem> items;
  for (auto [id, bytes] : std::vector<std::pair<std::string, std::int64_t>>{
           {"docker:a", 100}, {"docker:b", 200}, {"docker:c", 300}}) {
    items.push_back(FindingItem::make(id, std::nullopt, id, std::nullopt, bytes));
  }
  Recipe podmanRecipe = test::providerRecipe("podman", ProviderID::podman);
  FindingItem image = FindingItem::make("podman:z", std::nullopt, "z", std::nullopt, 7);
  fs::path file = home_.file("cache/x", "x");
  Recipe files = test::globsRecipe("cache", {"~/cache/*"});

  CleanReport report = clean(
      cleaner(), {{files, {itemAt(file, 5)}}, {dockerRecipe, items}, {podmanRecipe, {image}}});
  ASSERT_EQ(docker->calls.size(), 1u);
  EXPECT_EQ(docker->calls[0], (std::vector<std::string>{"docker:a", "docker:b", "docker:c"}));
  ASSERT_EQ(report.lines.size(), 3u);
  EXPECT_EQ(report.lines[1].title, "Title of docker");
  EXPECT_EQ(report.lines[1].estimated, 400);
  EXPECT_EQ(report.lines[1].items, 2);
  EXPECT_EQ(report.lines[1].failed, 1);
  // Items a provider does not name count as cleaned; its entries count as failed.
  EXPECT_EQ(report.lines[2].estimated, 7);
  EXPECT_EQ(report.lines[2].items, 0);
  EXPECT_EQ(report.lines[2].failed, 1);
  EXPECT_EQ(report.movedToTrash, 400);  // only the trash-method provider's share
  EXPECT_EQ(report.estimated, 5 + 400 + 7);
  EXPECT_EQ(report.failures, (std::map<std::string, std::string>{{"docker:b", "Image is in use"}}));
  EXPECT_EQ(steps_, (std::vector<Step>{{"x", 0.0},
                                       {"Title of docker", 0.2},
                                       {"Pruning", 0.2},
                                       {"Done", 0.2},
                                       {"Title of podman", 0.8},
                                       {kMeasuring, 1.0}}));
}

// A context whose lookup serves no provider: the provider's items fail with the reason, the
// other selections clean as usual.
TEST_F(CleanerTest, ProviderItemsFailWhenNoProviderIsConnected) {
  providers_ = {};
  const FindingItem a = FindingItem::make("docker:a", std::nullopt, "a", std::nullopt, 100);
  const FindingItem b = FindingItem::make("docker:b", std::nullopt, "b", std::nullopt, 200);
  fs::path file = home_.file("cache/x", "x");
  const auto before = test::treeOf(home_.home());

  CleanReport report =
      clean(cleaner(), {{test::providerRecipe("docker", ProviderID::docker), {a, b}},
                        {test::globsRecipe("cache", {"~/cache/*"}), {itemAt(file, 5)}}});
  ASSERT_EQ(report.lines.size(), 2u);
  EXPECT_EQ(report.lines[0].estimated, 0);
  EXPECT_EQ(report.lines[0].items, 0);
  EXPECT_EQ(report.lines[0].failed, 2);
  EXPECT_EQ(report.lines[1].items, 1);
  const std::string reason(kNoProviderConnected);
  EXPECT_EQ(report.failures,
            (std::map<std::string, std::string>{{"docker:a", reason}, {"docker:b", reason}}));
  EXPECT_EQ(test::treeOf(home_.home()), without(before, {"cache/x"}));
}

// The trash recipe's items are the home Trash's "files"; emptying them drops their
// .trashinfo as well, so no Trash tool shows an entry without its item.
TEST_F(CleanerTest, EmptyingTheTrashRemovesTheTrashInfoToo) {
  fs::path a = home_.file("old/a.txt", std::string(5000, 'a'));
  fs::path b = home_.file("old/tree/b", std::string(5000, 'b'));
  platform::TrashedItem movedA = platform::moveToFreedesktopTrash(a);
  platform::TrashedItem movedB = platform::moveToFreedesktopTrash(b.parent_path());
  fs::path unrelated = home_.file("old/keep.txt", "k");

  const Recipe* trash = Catalog::find("trash");
  ASSERT_NE(trash, nullptr);
  Scanner scanner(test::fixtureContext(home_.home()), {*trash});
  std::vector<Finding> findings = scanner.scan({}, [] { return false; });
  ASSERT_EQ(findings.size(), 1u);
  ASSERT_EQ(test::itemPaths(findings[0]).size(), 2u);
  auto before = test::treeOf(home_.home());

  CleanReport report = clean(cleaner(), {{*trash, findings[0].items}});
  EXPECT_TRUE(report.failures.empty());
  EXPECT_TRUE(report.refused.empty());
  EXPECT_EQ(report.lines[0].items, 2);
  const fs::path trashRoot = fs::relative(platform::homeTrash(), home_.home());
  auto expected = without(before, {(trashRoot / "files" / movedA.inTrash.filename()).string(),
                                   (trashRoot / "files" / movedB.inTrash.filename()).string(),
                                   (trashRoot / "info" / movedA.infoFile.filename()).string(),
                                   (trashRoot / "info" / movedB.infoFile.filename()).string()});
  EXPECT_EQ(test::treeOf(home_.home()), expected);
  EXPECT_TRUE(fs::exists(unrelated));
}

// A .trashinfo is only dropped for an item that lies directly in a Trash "files" folder and
// is gone afterwards.
TEST_F(CleanerTest, TrashInfoStaysWhenItsItemStays) {
  fs::path folder = home_.file("old/tree/keep", "k").parent_path();
  platform::TrashedItem moved = platform::moveToFreedesktopTrash(folder);
  const Recipe* trash = Catalog::find("trash");
  ASSERT_NE(trash, nullptr);
  fs::path kept = moved.inTrash / "keep";
  home_.file((fs::relative(moved.inTrash, home_.home()) / "drop").string(), "d");
  CleanReport report = clean(cleaner({kept.string()}), {{*trash, {itemAt(moved.inTrash, 10)}}});
  EXPECT_TRUE(report.failures.empty());
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_FALSE(fs::exists(moved.inTrash / "drop"));
  EXPECT_TRUE(fs::exists(moved.infoFile));
}

// The dry run takes the clean's road up to the removal: the same re-checks refuse the same
// items, the report's lines and estimate are the clean's, and nothing is touched, moved to
// the Trash, asked of a provider or waited for.
TEST_F(CleanerTest, ADryRunSaysWhatTheCleanThenDoes) {
  fs::path kept = home_.file("cache/a", "a");
  fs::create_directory_symlink(home_.folder("elsewhere"), home_.path("linked"));
  fs::path viaLink = home_.file("elsewhere/b", "b").parent_path().parent_path() / "linked/b";
  fs::path guarded = home_.file("tool/c", "c");
  FakeProcessReader reader;
  reader.addRow(FakeProcessReader::row(4245, "busy-tool"));
  platform::ScopedSeam<platform::ProcessReader> scopedReader(reader);
  auto docker = std::make_shared<ScriptedProvider::Shared>();
  providers_ = test::fakeProviders(
      {{ProviderID::docker, [docker] { return std::make_unique<ScriptedProvider>(docker); }}});

  Recipe cache = test::globsRecipe("cache", {"~/cache/*", "~/linked/*"});
  cache.method = RemovalMethod::trash;
  Recipe tool = test::globsRecipe("tool", {"~/tool/*"}, {},
                                  {RunningGuard::forProcess("busy-tool", "Busy Tool")});
  Recipe images = test::providerRecipe("docker", ProviderID::docker);
  const FindingItem token = FindingItem::make("object", std::nullopt, "Object", std::nullopt, 7);
  const FindingItem imageA = FindingItem::make("docker:a", std::nullopt, "a", std::nullopt, 30);
  const FindingItem imageB = FindingItem::make("docker:b", std::nullopt, "b", std::nullopt, 40);
  const std::vector<CleanSelection> selections = {
      {cache, {itemAt(kept, 100), itemAt(viaLink, 10), itemAt(home_.path("cache/gone"), 5), token}},
      {tool, {itemAt(guarded, 20)}},
      {images, {imageA, imageB}},
      {test::globsRecipe("empty", {"~/none/*"}), {}},
  };
  const auto before = test::treeOf(home_.home());

  Cleaner::DryRun dry = cleaner().dryRun(selections, [this](const std::string& label, double f) {
    steps_.push_back({label, f});
  });
  const std::vector<Step> drySteps = steps_;
  const std::map<std::string, std::string> refused = {
      {viaLink.string(), "Reached through a symbolic link (really " +
                             home_.path("elsewhere/b").string() + ") — skipped to be safe"},
      {guarded.string(), "Busy Tool is open"}};
  EXPECT_EQ(dry.report.refused, refused);
  EXPECT_TRUE(dry.report.failures.empty());
  ASSERT_EQ(dry.report.lines.size(), 3u);
  EXPECT_EQ(dry.report.lines[0].estimated, 105);  // the gone item counts, as in a clean
  EXPECT_EQ(dry.report.lines[0].items, 3);
  EXPECT_EQ(dry.report.lines[0].failed, 1);
  EXPECT_EQ(dry.report.lines[2].estimated, 70);  // every provider item counts
  EXPECT_EQ(dry.report.estimated, 175);
  EXPECT_EQ(dry.report.movedToTrash, 0);
  EXPECT_EQ(dry.report.verified, 0);
  EXPECT_FALSE(dry.report.snapshotsPresent);
  ASSERT_EQ(dry.wouldClean.size(), 4u);
  EXPECT_EQ(dry.wouldClean[0].items, std::vector<FindingItem>{itemAt(kept, 100)});
  EXPECT_TRUE(dry.wouldClean[1].items.empty());
  EXPECT_EQ(dry.wouldClean[2].items, (std::vector<FindingItem>{imageA, imageB}));
  EXPECT_TRUE(dry.wouldClean[3].items.empty());
  EXPECT_EQ(test::treeOf(home_.home()), before);
  EXPECT_TRUE(log_->records().empty());
  EXPECT_TRUE(docker->calls.empty());
  EXPECT_EQ(volume_.reads(), 0);

  CleanReport report = clean(cleaner(), selections);
  EXPECT_EQ(report.refused, dry.report.refused);
  EXPECT_EQ(linesOf(report), linesOf(dry.report));
  EXPECT_EQ(report.estimated, dry.report.estimated);
  EXPECT_EQ(report.movedToTrash, 100);
  std::vector<Step> cleanSteps = drySteps;
  cleanSteps.push_back({kMeasuring, 1.0});
  EXPECT_EQ(steps_, cleanSteps);
  EXPECT_FALSE(fs::exists(kept));
  EXPECT_EQ(log_->records().size(), 1u);
  EXPECT_TRUE(fs::exists(home_.path("elsewhere/b")));
  EXPECT_TRUE(fs::exists(guarded));
  EXPECT_EQ(docker->calls.size(), 1u);
}

// A clean that cannot rule out another clean running at the same time removes nothing and
// says so for every item, by path or, without one, by id.
TEST_F(CleanerTest, WithoutTheCleanLockNothingIsRemoved) {
  struct Case {
    std::string name;
    std::function<void()> breakLock;
    std::string why;
  };
  const std::vector<Case> cases = {
      {"the lock file is a folder",
       [] {
         fs::remove(Cleaner::lockFile());
         fs::create_directory(Cleaner::lockFile());
       },
       "Is a directory"},
      {"the data folder cannot be made",
       [] {
         fs::remove_all(Cleaner::lockFile().parent_path());
         std::ofstream{Cleaner::lockFile().parent_path()} << "a file";
       },
       "Not a directory"},
  };
  auto docker = std::make_shared<ScriptedProvider::Shared>();
  providers_ = test::fakeProviders(
      {{ProviderID::docker, [docker] { return std::make_unique<ScriptedProvider>(docker); }}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path item = home_.file("cache/a", "a");
    c.breakLock();
    const auto before = test::treeOf(home_.home());
    Recipe cache = test::globsRecipe("cache", {"~/cache/*"});
    cache.method = RemovalMethod::trash;
    const FindingItem image = FindingItem::make("docker:a", std::nullopt, "a", std::nullopt, 30);
    CleanReport report =
        clean(cleaner(), {{cache, {itemAt(item, 10)}},
                          {test::providerRecipe("docker", ProviderID::docker), {image}}});
    const std::string reason =
        "Couldn't make sure no other clean runs at the same time (cannot open " +
        Cleaner::lockFile().string() + ": " + c.why + ") — nothing was removed";
    EXPECT_EQ(report.failures,
              (std::map<std::string, std::string>{{item.string(), reason}, {"docker:a", reason}}));
    EXPECT_TRUE(report.refused.empty());
    ASSERT_EQ(report.lines.size(), 2u);
    EXPECT_EQ(report.lines[0].failed, 1);
    EXPECT_EQ(report.lines[1].failed, 1);
    EXPECT_EQ(report.estimated, 0);
    EXPECT_EQ(report.movedToTrash, 0);
    EXPECT_EQ(test::treeOf(home_.home()), before);
    EXPECT_TRUE(docker->calls.empty());
    EXPECT_TRUE(log_->records().empty());
    fs::remove_all(Cleaner::lockFile().parent_path());
  }
}

// Two processes clean the same selection at once: their removals take turns, so the second
// finds every item already gone, and the Trash holds each item's bytes once.
TEST_F(CleanerTest, OverlappingCleansCountTheTrashOnce) {
  Recipe recipe = test::globsRecipe("installers", {"~/Downloads/*.dmg"});
  recipe.method = RemovalMethod::trash;
  std::vector<FindingItem> items;
  for (int i = 0; i < 40; ++i) {
    fs::path item = home_.file("Downloads/" + std::to_string(i) + ".dmg", "installer");
    items.push_back(itemAt(item, 1000));
  }
  const std::int64_t bytes = 40 * 1000;
  Cleaner shared = cleaner();

  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  std::vector<pid_t> children;
  for (int n = 0; n < 2; ++n) {
    children.push_back(test::forkRunning([&, n]() -> int {
      ::close(start[1]);
      char byte = 0;
      CHILD_CHECK(::read(start[0], &byte, 1) == 0);  // both start when the pipe closes
      CleanReport report = shared.clean({{recipe, items}});
      std::ofstream out(home_.path("result-" + std::to_string(n)));
      out << report.movedToTrash << ' ' << report.estimated << ' ' << report.failures.size() << ' '
          << report.refused.size();
      return out ? 0 : 1;
    }));
  }
  ::close(start[0]);
  ::close(start[1]);
  for (pid_t child : children) EXPECT_EQ(test::exitStatusOf(child), 0);

  std::int64_t movedToTrash = 0;
  for (int n = 0; n < 2; ++n) {
    std::ifstream in(home_.path("result-" + std::to_string(n)));
    std::int64_t moved = -1, estimated = -1, failures = -1, refusals = -1;
    in >> moved >> estimated >> failures >> refusals;
    movedToTrash += moved;
    EXPECT_EQ(estimated, bytes);  // moved, or found already gone
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(refusals, 0);
  }
  EXPECT_EQ(movedToTrash, bytes);
  EXPECT_EQ(log_->records().size(), 40u);
  EXPECT_EQ(fs::directory_iterator(home_.path("Downloads")), fs::directory_iterator());
}

// A file system mounted inside an item stays with all it holds; the item still counts as
// cleaned and the mount point is named among the refusals.
TEST_F(CleanerTest, AMountInsideAnItemIsLeftAlone) {
  fs::path item = home_.folder("cache/build");
  home_.file("cache/build/out.o", "o");
  fs::path mount = home_.folder("cache/build/mnt");
  const int status = test::withTmpfs(mount, [&]() -> int {
    std::ofstream(mount / "other.txt") << "on another file system";
    Recipe recipe = test::globsRecipe("cache", {"~/cache/*"});
    CleanReport report = cleaner().clean({{recipe, {itemAt(item, 4096)}}});
    CHILD_CHECK(report.failures.empty());
    CHILD_CHECK(report.refused ==
                (std::map<std::string, std::string>{
                    {mount.string(),
                     "Another file system is mounted here — left it and its contents alone"}}));
    CHILD_CHECK(report.lines.size() == 1 && report.lines[0].items == 1);
    CHILD_CHECK(report.estimated == 4096);
    CHILD_CHECK(platform::readFile(mount / "other.txt") == "on another file system");
    CHILD_CHECK(!fs::exists(item / "out.o"));
    return 0;
  });
  if (status == test::kChildNotPermitted) GTEST_SKIP() << "may not mount a tmpfs here";
  EXPECT_EQ(status, 0);
}

// Killed between two items, a clean leaves a trash log that decodes and records every item
// that reached the Trash; the items after the kill are where they were.
TEST_F(CleanerTest, AKillBetweenTwoItemsLeavesEveryMoveRecorded) {
  // The default data folder, as both executables use it.
  auto shared = std::make_shared<TrashLog>();
  TrashLog::setShared(shared);
  std::vector<fs::path> items;
  for (const char* name : {"one.dmg", "two.dmg", "three.dmg", "four.dmg"}) {
    items.push_back(home_.file(std::string("Downloads/") + name, name));
  }
  Recipe recipe = test::globsRecipe("installers", {"~/Downloads/*.dmg"});
  recipe.method = RemovalMethod::trash;
  std::vector<FindingItem> selection;
  for (const auto& item : items) selection.push_back(itemAt(item, 4096));
  Cleaner crashing = cleaner();

  test::ReadyPipe ready;
  ASSERT_TRUE(ready.ok());
  pid_t child = test::forkRunning([&]() -> int {
    crashing.clean({{recipe, selection}}, [&](const std::string& label, double) {
      // The third item is about to go: two have moved. Tell the parent and wait for the end.
      if (label == "three.dmg") {
        ready.signal();
        for (;;) ::pause();
      }
    });
    return 3;  // never reached when the kill comes in time
  });
  ASSERT_TRUE(ready.waitForSignal());
  EXPECT_TRUE(test::killChild(child).signalled());

  // The moves wait in the journal; the next start folds them into the log.
  EXPECT_TRUE(TrashLog().settle());
  auto text = platform::readFile(shared->url());
  ASSERT_TRUE(text);
  auto parsed = json::parse(*text);
  ASSERT_TRUE(parsed && parsed->is_array()) << *text;
  auto records = shared->records();
  ASSERT_EQ(records.size(), 2u) << *text;
  EXPECT_EQ(records[0].original, items[0].string());
  EXPECT_EQ(records[1].original, items[1].string());
  for (const auto& record : records) {
    EXPECT_TRUE(fs::exists(record.inTrash));
    EXPECT_EQ(platform::trashInfoFileFor(record.inTrash).has_value(), true);
    EXPECT_TRUE(fs::exists(*platform::trashInfoFileFor(record.inTrash)));
  }
  EXPECT_TRUE(fs::exists(items[2]));
  EXPECT_TRUE(fs::exists(items[3]));
  // Every entry of the Trash is one the log knows.
  std::set<std::string> inTrash;
  for (const auto& entry : fs::directory_iterator(platform::homeTrash() / "files"))
    inTrash.insert(entry.path().string());
  EXPECT_EQ(inTrash, (std::set<std::string>{records[0].inTrash, records[1].inTrash}));
  // No half-written or set-aside store file in the data folder, and the stores still read.
  for (const auto& entry : fs::directory_iterator(AppSupport::directory())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "trash-log.json" || name == "trash-log.json.lock" || name == "clean.lock")
        << name;
  }
  HistoryStore history;
  EXPECT_TRUE(history.cleanupReports().empty());
  for (const auto& entry : fs::directory_iterator(AppSupport::directory())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("corrupt-"));
  }
}

// Sets or clears the immutable flag of a file; false when the file system or our rights
// do not allow it.
bool setImmutable(const fs::path& path, bool on) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}

// One file that cannot be unlinked in a folder of many: what went before the failure counts
// as cleared, to the byte of what left the disk, and the folder is listed with its failure.
TEST_F(CleanerTest, AFolderRemovedInPartCountsWhatLeftTheDisk) {
  const fs::path item = home_.folder("cache/go-build");
  std::map<fs::path, std::int64_t> sizes;  // every entry below the item and what it takes
  for (int i = 0; i < 30; ++i)
    home_.file("cache/go-build/" + std::to_string(i) + "/obj", std::string(9000, 'o'));
  const fs::path stuck = home_.file("cache/go-build/bb/stuck", "stuck");
  if (!setImmutable(stuck, true))
    GTEST_SKIP() << "needs a file system with the immutable flag and the right to set it (root)";
  for (const auto& entry : fs::recursive_directory_iterator(item))
    sizes[entry.path()] = platform::allocatedBytes(*platform::linkStatus(entry.path()));

  Recipe recipe = test::globsRecipe("langCaches", {"~/cache/*"});
  const CleanReport report = clean(cleaner(), {{recipe, {itemAt(item, 40 * kMiB)}}});
  setImmutable(stuck, false);

  std::int64_t left = 0;
  for (const auto& [path, bytes] : sizes)
    if (!fs::exists(fs::symlink_status(path))) left += bytes;
  EXPECT_EQ(report.estimated, left);
  EXPECT_EQ(
      report.failures,
      (std::map<std::string, std::string>{
          {item.string(), std::make_error_code(std::errc::operation_not_permitted).message()}}));
  ASSERT_EQ(report.lines.size(), 1u);
  EXPECT_EQ(report.lines[0].estimated, left);
  EXPECT_EQ(report.lines[0].items, 0);
  EXPECT_EQ(report.lines[0].failed, 1);
  EXPECT_TRUE(fs::exists(stuck));
}

// A clean that waits for another one's lock reads its "before" free space only once it holds
// the lock, so what the other clean freed is not counted as its own.
TEST_F(CleanerTest, FreeSpaceBeforeIsReadOnceTheLockIsHeld) {
  std::vector<bool> lockFreeAtRead;
  Cleaner::Environment environment = volume_.environment();
  environment.readFree = [&lockFreeAtRead]() -> std::optional<std::int64_t> {
    lockFreeAtRead.push_back(
        platform::FileLock::acquireWithin(Cleaner::lockFile(), std::chrono::milliseconds(0))
            .has_value());
    return 100 * kMiB;
  };
  const Cleaner withLockCheck(SafetyGuard(home_.home().string()),
                              test::fixtureContext(home_.home()), {}, {}, environment);
  withLockCheck.clean({});
  ASSERT_FALSE(lockFreeAtRead.empty());
  EXPECT_FALSE(lockFreeAtRead.front()) << "the first reading came before the lock was held";
}

// Asked to stop, the clean ends before its next item: the report holds what was done, and
// the items and recipes not reached stay as they are, unreported.
TEST_F(CleanerTest, AStoppedCleanReportsWhatItDidAndLeavesTheRest) {
  std::vector<FindingItem> first;
  for (const char* name : {"a", "b", "c"})
    first.push_back(itemAt(home_.file(std::string("cache/") + name, name), 100));
  const fs::path later = home_.file("logs/x", "x");
  Recipe cache = test::globsRecipe("cache", {"~/cache/*"});
  Recipe logs = test::globsRecipe("logs", {"~/logs/*"});
  // Stops once the second item is gone.
  const CleanReport report = cleaner().clean({{cache, first}, {logs, {itemAt(later, 50)}}}, {},
                                             [this] { return !fs::exists(home_.path("cache/b")); });
  EXPECT_FALSE(fs::exists(home_.path("cache/a")));
  EXPECT_FALSE(fs::exists(home_.path("cache/b")));
  EXPECT_TRUE(fs::exists(home_.path("cache/c")));
  EXPECT_TRUE(fs::exists(later));
  EXPECT_EQ(linesOf(report), (std::vector<std::string>{"Title of cache: 200, 2, 0"}));
  EXPECT_EQ(report.estimated, 200);
  EXPECT_TRUE(report.failures.empty());
  EXPECT_TRUE(report.refused.empty());
}

}  // namespace
}  // namespace quillbay
