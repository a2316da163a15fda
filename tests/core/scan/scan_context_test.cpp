#include "core/scan/scan_context.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/launch_args.h"
#include "core/platform/plist.h"
#include "core/platform/proc.h"
#include "core/scan/scanner.h"
#include "tests/support/fake_process_reader.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/scoped_launch_arguments.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::ScopedLaunchArguments;
using test::TempHome;

// A process table with one application from a bundle whose Info.plist names it.
struct FakeApplication {
  explicit FakeApplication(const TempHome& home) {
    const fs::path bundle = home.path("Applications/Notes.app");
    fs::create_directories(bundle / "Contents" / "MacOS");
    platform::PlistDict info;
    info["CFBundleIdentifier"] = "com.example.notes";
    EXPECT_TRUE(platform::writeBinaryPlist(bundle / "Contents" / "Info.plist", info));
    reader.addRow(test::FakeProcessReader::row(4242, "notes"));
    platform::ProcessRow app = test::FakeProcessReader::row(4243, "Notes");
    app.executable = (bundle / "Contents" / "MacOS" / "Notes").string();
    reader.addRow(app);
  }
  test::FakeProcessReader reader;
};

TEST(ScanContext, MakeStoresItsArgumentsAndProbesAccessOnce) {
  ScopedLaunchArguments args({"quillbay"});
  const Date now = std::chrono::system_clock::now();
  ScanContext context =
      ScanContext::make("/home/ann", now, "/var/folders/ab/cd/X", std::set<std::string>{"a.b"});
  EXPECT_EQ(context.home, "/home/ann");
  EXPECT_EQ(context.now, now);
  EXPECT_EQ(context.perUserX, "/var/folders/ab/cd/X");
  EXPECT_EQ(context.runningBundleIDs, std::set<std::string>{"a.b"});
  EXPECT_TRUE(context.fullDiskAccess);
  EXPECT_TRUE(context.inUse);
}

TEST(ScanContext, NoFdaFlagMeansNoFullDiskAccess) {
  ScopedLaunchArguments args({"quillbay", "--no-fda"});
  ScanContext context = ScanContext::make("/home/ann", {}, std::nullopt, std::set<std::string>{});
  EXPECT_FALSE(context.fullDiskAccess);
}

TEST(ScanContext, PerUserXDefaultsToTheTemporaryFoldersSiblingX) {
  ScopedEnv tmp("TMPDIR", "/var/folders/ab/cd/T/");
  ScanContext context = ScanContext::make("/home/ann", {}, std::nullopt, std::set<std::string>{});
  EXPECT_EQ(context.perUserX, "/var/folders/ab/cd/X");
}

TEST(ScanContext, RunningApplicationsAreAskedOnlyWhenNotGiven) {
  TempHome home;
  FakeApplication app(home);
  platform::ScopedSeam<platform::ProcessReader> scoped(app.reader);

  ScanContext given =
      ScanContext::make(home.home().string(), {}, std::nullopt, std::set<std::string>{});
  EXPECT_TRUE(given.runningBundleIDs.empty());
  EXPECT_EQ(app.reader.processCalls(), 0);

  ScanContext asked = ScanContext::make(home.home().string(), {});
  EXPECT_EQ(asked.runningBundleIDs, std::set<std::string>{"com.example.notes"});
  EXPECT_EQ(ScanContext::currentRunningBundleIDs(), std::set<std::string>{"com.example.notes"});
}

// A context reads the process table once: its running applications and every recipe's
// running-program guards share that read, copies of the context too. A new context (the
// clean judges guards on one of its own moment) reads afresh.
TEST(ScanContext, OneProcessTableServesTheRunningApplicationsAndEveryGuard) {
  TempHome home;
  FakeApplication app(home);
  platform::ScopedSeam<platform::ProcessReader> scoped(app.reader);

  const ScanContext context = ScanContext::make(home.home().string(), {});
  EXPECT_EQ(context.runningBundleIDs, std::set<std::string>{"com.example.notes"});
  const RunningGuard notes = RunningGuard::forProcess("notes", "Notes helper");
  const RunningGuard absent = RunningGuard::forProcess("absent", "Absent");
  for (int recipe = 0; recipe < 3; ++recipe) {
    EXPECT_EQ(Scanner::blockingGuards({absent, notes}, context), std::vector<RunningGuard>{notes});
  }
  const ScanContext copy = context;
  EXPECT_EQ(Scanner::blockingGuards({notes}, copy), std::vector<RunningGuard>{notes});
  EXPECT_EQ(app.reader.processCalls(), 1);

  // What runs is judged again by a context made later.
  app.reader.setRows({});
  const ScanContext later = ScanContext::make(home.home().string(), {});
  EXPECT_TRUE(later.runningBundleIDs.empty());
  EXPECT_TRUE(Scanner::blockingGuards({notes}, later).empty());
  EXPECT_EQ(app.reader.processCalls(), 2);
}

// A deferred context reads no process table when made; the first question about the
// running applications reads it, and every copy and guard shares that one read.
TEST(ScanContext, ADeferredContextReadsTheRunningApplicationsWhenFirstAsked) {
  TempHome home;
  FakeApplication app(home);
  platform::ScopedSeam<platform::ProcessReader> scoped(app.reader);

  const ScanContext context = ScanContext::makeDeferred(home.home().string(), {});
  EXPECT_TRUE(context.runningAppsDeferred);
  EXPECT_EQ(app.reader.processCalls(), 0);
  const ScanContext copy = context;
  EXPECT_EQ(copy.runningApps(), std::set<std::string>{"com.example.notes"});
  EXPECT_EQ(context.runningApps(), std::set<std::string>{"com.example.notes"});
  const RunningGuard notes = RunningGuard::forBundleID("com.example.notes", "Notes");
  EXPECT_EQ(Scanner::blockingGuards({notes}, context), std::vector<RunningGuard>{notes});
  EXPECT_EQ(app.reader.processCalls(), 1);

  // A context made eagerly answers from what it read when made, deferred or given alike.
  const ScanContext given =
      ScanContext::make(home.home().string(), {}, std::nullopt, std::set<std::string>{"a.b"});
  EXPECT_EQ(given.runningApps(), std::set<std::string>{"a.b"});
  EXPECT_EQ(app.reader.processCalls(), 1);
}

TEST(ScanContext, ExpandReplacesHomePerUserXAndTheCurrentTemporaryFolder) {
  ScanContext context;
  context.home = "/Users/ann";
  context.perUserX = "/var/folders/ab/cd/X";
  ScopedEnv tmp("TMPDIR", "/var/folders/ab/cd/T/");
  EXPECT_EQ(context.expand("~/Library/Caches"), "/Users/ann/Library/Caches");
  EXPECT_EQ(context.expand("{T}/claude-*"), "/var/folders/ab/cd/T/claude-*");
  EXPECT_EQ(context.expand("{X}/com.google.Chrome.code_sign_clone/*"),
            "/var/folders/ab/cd/X/com.google.Chrome.code_sign_clone/*");
  EXPECT_EQ(context.expand("~"), "~");
  EXPECT_EQ(context.expand("/tmp/~/x"), "/tmp/~/x");
  // The temporary folder is asked anew on every call.
  ScopedEnv other("TMPDIR", "/elsewhere");
  EXPECT_EQ(context.expand("{T}/a"), "/elsewhere/a");
}

// The recipes' "~/.Trash" is the home freedesktop Trash's "files" folder: below an absolute
// XDG_DATA_HOME, else below the context's own home; only "~/.Trash" itself or a path below.
TEST(ScanContext, ExpandMapsTheTrashToTheHomeTrashFilesFolder) {
  ScanContext context;
  context.home = "/Users/ann";
  context.perUserX = "/var/folders/ab/cd/X";
  struct Case {
    std::optional<std::string> xdgDataHome;
    std::string recipeString;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {std::nullopt, "~/.Trash", "/Users/ann/.local/share/Trash/files"},
      {std::nullopt, "~/.Trash/*.dmg", "/Users/ann/.local/share/Trash/files/*.dmg"},
      {"", "~/.Trash", "/Users/ann/.local/share/Trash/files"},
      {"relative/data", "~/.Trash", "/Users/ann/.local/share/Trash/files"},
      {"/srv/data/", "~/.Trash", "/srv/data/Trash/files"},
      {"/srv/data", "~/.Trash/a", "/srv/data/Trash/files/a"},
      {"/srv/data", "~/.Trashcan", "/Users/ann/.Trashcan"},
      {"/srv/data", "~/.Trash.old/a", "/Users/ann/.Trash.old/a"},
      {"/srv/data", "/x/~/.Trash", "/x/~/.Trash"},
      {"/srv/data", "~/Library/.Trash", "/Users/ann/Library/.Trash"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recipeString + " with XDG_DATA_HOME " + c.xdgDataHome.value_or("unset"));
    ScopedEnv data("XDG_DATA_HOME", c.xdgDataHome);
    EXPECT_EQ(context.expand(c.recipeString), c.expected);
  }
}

// The Linux twins' cache and config folders: an absolute XDG variable, else below the
// context's home; a variable naming home or a folder above it would sweep the user's own
// folders, so it counts as unset.
TEST(ScanContext, ExpandPutsTheXdgCacheAndConfigFoldersInTheirPlaceholders) {
  ScanContext context;
  context.home = "/home/ann";
  context.perUserX = "/tmp/X";
  struct Case {
    const char* variable;
    std::optional<std::string> value;
    std::string recipeString;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"XDG_CACHE_HOME", std::nullopt, "{XDG_CACHE_HOME}/go-build", "/home/ann/.cache/go-build"},
      {"XDG_CACHE_HOME", std::nullopt, "{XDG_CACHE_HOME}", "/home/ann/.cache"},
      {"XDG_CACHE_HOME", "/srv/cache/", "{XDG_CACHE_HOME}/{Codex,x}", "/srv/cache/{Codex,x}"},
      {"XDG_CACHE_HOME", "", "{XDG_CACHE_HOME}/pip", "/home/ann/.cache/pip"},
      {"XDG_CACHE_HOME", "cache", "{XDG_CACHE_HOME}/pip", "/home/ann/.cache/pip"},
      {"XDG_CACHE_HOME", "/home/ann", "{XDG_CACHE_HOME}", "/home/ann/.cache"},
      {"XDG_CACHE_HOME", "/home/ann/", "{XDG_CACHE_HOME}", "/home/ann/.cache"},
      {"XDG_CACHE_HOME", "/home", "{XDG_CACHE_HOME}", "/home/ann/.cache"},
      {"XDG_CACHE_HOME", "/", "{XDG_CACHE_HOME}", "/home/ann/.cache"},
      {"XDG_CACHE_HOME", "/home/ann/.c", "{XDG_CACHE_HOME}/a", "/home/ann/.c/a"},
      {"XDG_CACHE_HOME", "/home/an", "{XDG_CACHE_HOME}/a", "/home/an/a"},
      // The literal folders of the catalogue's own rows do not move.
      {"XDG_CACHE_HOME", "/srv/cache", "~/.cache/pip", "/home/ann/.cache/pip"},
      {"XDG_CONFIG_HOME", std::nullopt, "{XDG_CONFIG_HOME}/Code/Cache",
       "/home/ann/.config/Code/Cache"},
      {"XDG_CONFIG_HOME", "/srv/config", "{XDG_CONFIG_HOME}/Code/Cache", "/srv/config/Code/Cache"},
      {"XDG_CONFIG_HOME", "/srv/config", "{XDG_CACHE_HOME}/a", "/home/ann/.cache/a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recipeString + " with " + c.variable + " " + c.value.value_or("unset"));
    ScopedEnv cache("XDG_CACHE_HOME", std::nullopt);
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv variable(c.variable, c.value);
    EXPECT_EQ(context.expand(c.recipeString), c.expected);
  }
}

// A process table whose editor holds /data/held, installed as the process reader, with the
// shared in-use snapshot emptied before and after.
struct HeldFiles : ::testing::Test {
  HeldFiles() {
    reader.addRow(test::FakeProcessReader::row(4242, "editor"));
    reader.setOpenFiles(4242, {"/data/held"});
    InUseSnapshot::resetCacheForTesting();
  }
  ~HeldFiles() override { InUseSnapshot::resetCacheForTesting(); }
  // A process that starts later and holds /data/later.
  void startLater() {
    reader.addRow(test::FakeProcessReader::row(4244, "later"));
    reader.setOpenFiles(4244, {"/data/later"});
  }

  TempHome home;
  test::FakeProcessReader reader;
  platform::ScopedSeam<platform::ProcessReader> scoped{reader};
};

// A context's in-use snapshot is captured from the process table the context has read:
// a scan reads the table once for its running applications, guards and in-use checks.
TEST_F(HeldFiles, TheInUseSnapshotComesFromTheContextsProcessTable) {
  platform::ProcessRow other = test::FakeProcessReader::row(4243, "daemon");
  other.uid = platform::effectiveUserID() + 1;  // another user's: not looked into
  reader.addRow(other);
  reader.setOpenFiles(4243, {"/data/theirs"});

  const ScanContext context = ScanContext::makeDeferred(home.home().string(), {});
  EXPECT_EQ(context.processTable()->size(), 2u);
  startLater();  // not in the context's picture
  const InUseSnapshot snapshot = context.inUse();
  EXPECT_TRUE(snapshot.isInUse("/data/held"));
  EXPECT_FALSE(snapshot.isInUse("/data/theirs"));
  EXPECT_FALSE(snapshot.isInUse("/data/later"));
  EXPECT_EQ(reader.processCalls(), 1);
}

// The context's table serves only while it is as young as a snapshot may be: a long clean's
// later captures read the table of their moment and see the processes started since.
TEST_F(HeldFiles, AnOldTableIsReadAgainForTheInUseSnapshot) {
  test::FixedClock clock;
  ScanContext context = ScanContext::makeDeferred(home.home().string(), {});
  context.inUse = ScanContext::inUseFrom(context.memo, clock);
  EXPECT_TRUE(context.inUse().isInUse("/data/held"));
  EXPECT_EQ(reader.processCalls(), 1);
  startLater();

  // Due again at once (the cache emptied), the table is still young: no new read.
  InUseSnapshot::resetCacheForTesting();
  clock.advance(std::chrono::milliseconds(2900));
  EXPECT_FALSE(context.inUse().isInUse("/data/later"));
  EXPECT_EQ(reader.processCalls(), 1);

  InUseSnapshot::resetCacheForTesting();
  clock.advance(std::chrono::milliseconds(200));
  const InUseSnapshot fresh = context.inUse();
  EXPECT_TRUE(fresh.isInUse("/data/later"));
  EXPECT_TRUE(fresh.isInUse("/data/held"));
  EXPECT_EQ(reader.processCalls(), 2);
}

TEST_F(HeldFiles, DefaultInUseSharesOneCaptureAcrossThreads) {
  ScanContext context =
      ScanContext::make(home.home().string(), {}, std::nullopt, std::set<std::string>{});
  std::vector<InUseSnapshot> seen(8);
  {
    std::vector<std::jthread> threads;
    for (InUseSnapshot& snapshot : seen) {
      threads.emplace_back([&context, &snapshot] { snapshot = context.inUse(); });
    }
  }
  for (const InUseSnapshot& snapshot : seen) {
    EXPECT_TRUE(snapshot.isInUse("/data/held"));
    EXPECT_FALSE(snapshot.isInUse("/data/free"));
  }
}

}  // namespace
}  // namespace quillbay
