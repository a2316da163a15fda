/*
 * Tests how a brew cleanup dry run becomes a finding item, when that result is reused and what
 * cleaning does to it. The first tests feed text or paths straight to the parsing and path
 * functions. The fixture tests then run whole scans and cleans, with a fake brew to be found on
 * the search path and a scripted runner that supplies its output. Scans share state through the
 * stored cache entry, so the order of scan, clock step, folder change and clean within a test
 * decides how many dry runs it expects. The last test swaps the scripted runner for the real one
 * and reads the calls from the fake tool's log.
 */
#include "core/providers/homebrew_provider.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/platform/shell.h"
#include "core/providers/dry_run_readers.h"
#include "core/providers/provider_cache.h"
#include "tests/support/fake_runner.h"
#include "tests/support/fake_tools_brewconda.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/recipe_fixtures.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::FakeRunner;

// Before anything runs a tool: the runner fixes its search path on first use.
const bool kFakeToolsOnPath = test::fakeToolFolder().has_value();

// What "brew cleanup -s --prune=all --dry-run" prints, with the lines that carry sizes of
// their own before the total.
constexpr const char* kDryRunOutput =
    "Warning: Skipping python@3.11: most recent version 3.11.6_1 not installed\n"
    "Would remove: /Users/ann/Library/Caches/Homebrew/wget--1.21.4.arm64_sonoma.bottle.tar.gz "
    "(1.5MB)\n"
    "Would remove: /opt/homebrew/Cellar/openssl@3/3.1.2 (6,494 files, 28.4MB)\n"
    "Would remove: /Users/ann/Library/Logs/Homebrew/wget/ (64B)\n"
    "Would remove: /Users/ann/Library/Caches/Homebrew/Cask/firefox--117.0.dmg (130.4MB)\n"
    "==> This operation would free approximately 1.2GB of disk space.\n";

// Scripts and call counts are keyed by the exact argument list, so these two must match what the
// provider passes, in the same order. They differ only in the last flag, which keeps a dry run
// from being counted as a clean.
const std::vector<std::string> kBrewDryRun = {"cleanup", "-s", "--prune=all", "--dry-run"};
const std::vector<std::string> kBrewClean = {"cleanup", "-s", "--prune=all"};

// Builds the item expected from a dry run, where only the size varies. The first argument is the
// item's id, which the clean test meets again as a key in the failure map.
FindingItem brewItem(std::int64_t bytes) {
  return FindingItem::make("brew", std::nullopt, "Old versions & downloads", "brew cleanup", bytes,
                           std::nullopt, "brew");
}

// A fraction of a byte is cut off: 1.2GB is 1.2 × 1,073,741,824 = 1,288,490,188.8 and gives
// 1,288,490,188. Zero stands both for a true "0B" and for unreadable text, so callers can't tell
// them apart. Signs and exponents are accepted, while units must be upper case.
TEST(HomebrewSize, ReadsPowersOf1024AndGivesZeroForAnythingElse) {
  const std::vector<std::pair<std::string, std::int64_t>> cases = {
      {"1.2GB", 1'288'490'188},
      {"350.5MB", 367'525'888},
      {"12 KB", 12'288},
      {" 1 . 5 K B", 1'536},
      {"512B", 512},
      {"0B", 0},
      {"2TB", 2'199'023'255'552},
      {"1e3KB", 1'024'000},
      {"-1KB", -1'024},
      {"12", 0},
      {"", 0},
      {"GB", 0},
      {"1.5kB", 0},  // "1.5k" is no number
      {"1.5gb", 0},
      {"1.2.3MB", 0},
      {"1.2\tGB", 0},  // only spaces are removed
      {"infGB", 0},
      {"99999999999TB", 0},  // beyond 64 bits
      {"0x10B", 0},
  };
  for (const auto& [text, bytes] : cases) {
    EXPECT_EQ(HomebrewProvider::parseSize(text), bytes) << '"' << text << '"';
  }
}

// Sizes in brackets on the "Would remove" lines must not be taken for the total, which is found by
// the word "approximately". A candidate with no readable number or unit after it is passed over,
// so "1.5XB" is skipped and the later 2KB gives 2,048. Of two valid totals the first wins: 3 MB,
// not 9GB.
TEST(HomebrewDryRunOutput, TakesTheFirstApproximateTotal) {
  const std::vector<std::pair<std::string, std::int64_t>> cases = {
      {kDryRunOutput, 1'288'490'188},
      {"==> This operation would free approximately 512B of disk space.\n", 512},
      {"This operation would free approximately 65.0 MB of disk space.", 68'157'440},
      {"approximately\t3KB", 0},  // the word must be followed by one space
      {"approximately 4KB", 4'096},
      {"would free approximately 0B of disk space.", 0},
      {"Would remove: /opt/homebrew/Cellar/wget/1.21.3 (91 files, 4.2MB)\n", 0},
      {"", 0},
      {"This operation would free Approximately 5GB", 0},
      {"approximately 1.5XB, later approximately 2KB", 2'048},
      {"approximately many, then approximately 7MB", 7'340'032},
      {"approximately 1.2.3GB", 0},
      {"approximately 5 \nGB", 0},  // the match spans the line, the size then reads as 0
      {"approximately 3 MB\napproximately 9GB", 3'145'728},
      {"approximately 1KiB", 0},
  };
  for (const auto& [output, bytes] : cases) {
    std::vector<FindingItem> items = DryRunReaders::homebrewItemsFromOutput(output);
    // In this table 0 means that no item is made at all, not an item with size zero.
    if (bytes == 0) {
      EXPECT_TRUE(items.empty()) << output;
    } else {
      EXPECT_EQ(items, std::vector<FindingItem>{brewItem(bytes)}) << output;
    }
  }
}

// Only a whole last folder named bin is dropped. The "binny" path guards against a plain text
// search for "/bin", which would cut it to "/home", and "/srv/brew" shows that a folder with
// another name is kept as the prefix.
TEST(HomebrewPrefix, IsTheExecutablesFolderWithoutItsBin) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/opt/homebrew/bin/brew", "/opt/homebrew"},
      {"/usr/local/bin/brew", "/usr/local"},
      {"/home/linuxbrew/.linuxbrew/bin/brew", "/home/linuxbrew/.linuxbrew"},
      {"/home/binny/.linuxbrew/bin/brew", "/home/binny/.linuxbrew"},
      {"/srv/brew", "/srv"},
  };
  for (const auto& [path, prefix] : cases) EXPECT_EQ(HomebrewProvider::brewPrefix(path), prefix);
  // Both cache locations under the home folder are listed whatever the prefix is; only Cellar and
  // Caskroom follow the prefix.
  EXPECT_EQ(HomebrewProvider::fingerprintFolders("/home/ann", "/home/linuxbrew/.linuxbrew"),
            (std::vector<std::string>{
                "/home/ann/Library/Caches/Homebrew", "/home/ann/.cache/Homebrew",
                "/home/linuxbrew/.linuxbrew/Cellar", "/home/linuxbrew/.linuxbrew/Caskroom"}));
}

TEST(HomebrewDryRun, RunsBrewWithTheDryRunArguments) {
  FakeRunner runner;
  platform::ScopedSeam<CommandRunner> scoped(runner);
  // The exit status is 1 and there is error text, yet the item is still expected: the total is
  // read from standard output even when brew reports failure.
  runner.script("brew", kBrewDryRun, {1, kDryRunOutput, "Warning: ignored\n"});
  EXPECT_EQ(HomebrewProvider::dryRunItems(), std::vector<FindingItem>{brewItem(1'288'490'188)});
  EXPECT_EQ(runner.calls(), (std::vector<FakeRunner::Call>{{"brew", kBrewDryRun, 180}}));
}

// The provider, with a fake brew on the search path and the runner replaying its output.

class HomebrewProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kFakeToolsOnPath) GTEST_SKIP() << "the fake tool folder is not on the search path";
    // This check has to come before the fake is installed, since afterwards the lookup could find
    // the fake itself.
    if (Shell::resolve("brew")) GTEST_SKIP() << "a real brew is installed";
    // The fake's own output can stay empty here, because the scripted runner answers the calls and
    // the executable only has to be found.
    brew.emplace("brew", test::FakeToolOutput{}, home.path("brew.log"));
    // Must agree with the prefix the provider derives from the fake brew's path, or the folders
    // created below it would go unnoticed.
    prefix = test::fakeToolFolder()->parent_path();
    runner.script("brew", kBrewDryRun, {0, kDryRunOutput, ""});
  }
  // The tool folder is set up once for the whole program, so a Cellar or Caskroom left beside it
  // would still be there for later tests and alter their starting state.
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(prefix / "Cellar", ec);
    fs::remove_all(prefix / "Caskroom", ec);
  }

  // Builds a new provider each time, so a skipped dry run can only come from the stored entry and
  // not from something remembered in the object.
  Finding scan() const {
    return HomebrewProvider(clock).scan(
        test::providerRecipe("developer.homebrew", ProviderID::homebrew),
        test::fixtureContext(home.home()));
  }
  size_t dryRuns() const { return runner.callCount("brew", kBrewDryRun); }

  test::TempHome home;
  test::FixedClock clock;
  // Declared before the seam that refers to it, so that it is destroyed after the seam.
  FakeRunner runner;
  platform::ScopedSeam<CommandRunner> scoped{runner};
  std::optional<test::ScopedFakeTool> brew;
  fs::path prefix;
};

TEST_F(HomebrewProviderTest, ScanGivesTheDryRunsItem) {
  Finding finding = scan();
  EXPECT_EQ(finding.id(), "developer.homebrew");
  EXPECT_FALSE(finding.unavailableReason);
  EXPECT_EQ(finding.items, std::vector<FindingItem>{brewItem(1'288'490'188)});
  EXPECT_EQ(runner.calls(), (std::vector<FakeRunner::Call>{{"brew", kBrewDryRun, 180}}));
}

TEST_F(HomebrewProviderTest, NothingToFreeGivesNoItemAndIsCached) {
  // Replaces the answer scripted in SetUp for the same arguments.
  runner.script("brew", kBrewDryRun, {0, "", ""});
  EXPECT_TRUE(scan().items.empty());
  EXPECT_TRUE(scan().items.empty());
  // An empty result is stored like any other; otherwise the second scan would run brew again.
  EXPECT_EQ(dryRuns(), 1u);
}

// An entry is good for less than 86,400 seconds, one day. At 86,399 it is still used, and one
// second later it is stale. That reuse must not restart its age, or the third scan would find it
// only one second old.
TEST_F(HomebrewProviderTest, ASecondScanWithUnchangedFoldersRunsNoDryRun) {
  scan();
  clock.advance(86'399s);
  EXPECT_EQ(scan().items, std::vector<FindingItem>{brewItem(1'288'490'188)});
  EXPECT_EQ(dryRuns(), 1u);
  clock.advance(1s);
  scan();
  EXPECT_EQ(dryRuns(), 2u);
}

// The clock stands still here, so each extra dry run is due to the folder change alone. The final
// scan, with nothing changed, shows that the new state was stored along with the result.
TEST_F(HomebrewProviderTest, ChangesInTheCachesTheCellarOrTheCaskroomForceANewDryRun) {
  scan();
  const std::vector<std::function<void()>> changes = {
      [&] { home.file(".cache/Homebrew/wget--1.21.4.bottle.tar.gz", "x"); },
      [&] { home.file("Library/Caches/Homebrew/node--20.8.0.bottle.tar.gz", "x"); },
      [&] { fs::create_directories(prefix / "Cellar/wget/1.21.4"); },
      [&] { fs::create_directories(prefix / "Caskroom/firefox"); },
  };
  size_t expected = 1;
  for (const auto& change : changes) {
    change();
    scan();
    EXPECT_EQ(dryRuns(), ++expected);
  }
  scan();
  EXPECT_EQ(dryRuns(), expected);
}

TEST_F(HomebrewProviderTest, CleanRunsBrewCleanupAndDeletesTheEntryWhateverTheOutcome) {
  for (int status : {0, 1}) {
    SCOPED_TRACE(status);
    // Makes sure an entry exists for the clean to delete. In the second round this scan reuses the
    // one written at the end of the first, which is why the count is taken afresh below.
    scan();
    const size_t before = dryRuns();
    runner.script(
        "brew", kBrewClean,
        {status, "Removing: /opt/homebrew/Cellar/wget/1.21.3... (91 files, 4.2MB)\n",
         status ? "Error: Permission denied @ apply2files - /opt/homebrew/Cellar\n" : ""});
    std::vector<std::string> steps;
    // Two items still lead to one step and one command, because a single cleanup covers them all.
    // When it fails, its error text is therefore reported under each item's id.
    const std::vector<FindingItem> items = {brewItem(5),
                                            FindingItem::make("other", {}, "O", {}, 1)};
    std::map<std::string, std::string> failures =
        HomebrewProvider(clock).clean(items, test::fixtureContext(home.home()),
                                      [&](const std::string& step) { steps.push_back(step); });

    EXPECT_EQ(steps, std::vector<std::string>{"brew cleanup"});
    EXPECT_EQ(runner.calls().back(), (FakeRunner::Call{"brew", kBrewClean, 900}));
    if (status == 0) {
      EXPECT_TRUE(failures.empty());
    } else {
      const std::string error = "Error: Permission denied @ apply2files - /opt/homebrew/Cellar\n";
      EXPECT_EQ(failures, (std::map<std::string, std::string>{{"brew", error}, {"other", error}}));
    }
    // Has to be checked before the next scan, which writes the entry again.
    EXPECT_FALSE(fs::exists(*ProviderCache::fileFor("homebrew")));
    scan();
    EXPECT_EQ(dryRuns(), before + 1);
  }
}

TEST_F(HomebrewProviderTest, CleanWithoutItemsRunsNothing) {
  scan();
  std::vector<std::string> steps;
  EXPECT_TRUE(HomebrewProvider(clock)
                  .clean({}, test::fixtureContext(home.home()),
                         [&](const std::string& step) { steps.push_back(step); })
                  .empty());
  EXPECT_TRUE(steps.empty());
  // The one call is the dry run of the scan above, and its entry must survive since nothing was
  // cleaned.
  EXPECT_EQ(runner.calls().size(), 1u);
  EXPECT_TRUE(fs::exists(*ProviderCache::fileFor("homebrew")));
}

TEST(HomebrewProviderMissing, WithoutBrewTheScanIsUnavailable) {
  if (Shell::resolve("brew")) GTEST_SKIP() << "a real brew is installed";
  test::TempHome home;
  FakeRunner runner;
  platform::ScopedSeam<CommandRunner> scoped(runner);
  Finding finding =
      HomebrewProvider().scan(test::providerRecipe("developer.homebrew", ProviderID::homebrew),
                              test::fixtureContext(home.home()));
  EXPECT_TRUE(finding.items.empty());
  EXPECT_EQ(finding.unavailableReason, "Homebrew isn't installed.");
  // The missing tool is noticed before any command is tried.
  EXPECT_TRUE(runner.calls().empty());
}

// The real runner with a script in place of brew.

TEST(HomebrewProviderWithFakeTool, TheRealRunnerRunsBrewOncePerFreshEntry) {
  if (!kFakeToolsOnPath) GTEST_SKIP() << "the fake tool folder is not on the search path";
  if (Shell::resolve("brew")) GTEST_SKIP() << "a real brew is installed";
  test::TempHome home;
  test::FixedClock clock;
  const fs::path log = home.path("brew.log");
  test::ScopedFakeTool brew("brew", {kDryRunOutput, "", 0}, log);
  const Recipe recipe = test::providerRecipe("developer.homebrew", ProviderID::homebrew);
  const ScanContext context = test::fixtureContext(home.home());

  EXPECT_EQ(HomebrewProvider(clock).scan(recipe, context).items,
            std::vector<FindingItem>{brewItem(1'288'490'188)});
  EXPECT_EQ(HomebrewProvider(clock).scan(recipe, context).items,
            std::vector<FindingItem>{brewItem(1'288'490'188)});
  // Two scans leave a single log line, as the second one is served from the stored entry.
  EXPECT_EQ(test::loggedCalls(log), std::vector<std::string>{"cleanup -s --prune=all --dry-run"});

  // The step callback is left empty, which clean has to accept. Deleting the entry is what makes
  // the following scan add the third log line.
  EXPECT_TRUE(HomebrewProvider(clock).clean({brewItem(1)}, context, {}).empty());
  HomebrewProvider(clock).scan(recipe, context);
  EXPECT_EQ(test::loggedCalls(log),
            (std::vector<std::string>{"cleanup -s --prune=all --dry-run", "cleanup -s --prune=all",
                                      "cleanup -s --prune=all --dry-run"}));
}

}  // namespace
}  // namespace quillbay
