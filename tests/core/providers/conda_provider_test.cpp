/*
 * Tests how conda installations are found, how much space a dry run says can be freed, and how
 * that space is cleaned. Scanning locates installations, runs each one's own conda with --dry-run,
 * turns the JSON into one item per installation and caches the answer until the fingerprinted
 * folders change or a day passes. Cleaning takes those items back, checks each against a new
 * search and drops the cache entries of the installations it ran. Most tests swap in a scripted
 * runner and a fixed clock inside a temporary home; the last one runs a real script through the
 * real runner.
 */
#include "core/providers/conda_provider.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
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

// What "conda clean --all --dry-run --json" prints, trimmed to the members that matter.
constexpr const char* kDryRunJson = R"({
  "index_cache": {
    "files": [
      "/Users/ann/miniconda3/pkgs/cache"
    ]
  },
  "lock": {
    "files": []
  },
  "logfiles": [],
  "packages": {
    "pkg_sizes": {
      "/Users/ann/miniconda3/pkgs": {
        "python-3.11.4-hb885b13_0": 1000
      }
    },
    "pkgs_dirs": {
      "/Users/ann/miniconda3/pkgs": [
        "python-3.11.4-hb885b13_0"
      ]
    },
    "total_size": 1000
  },
  "tarballs": {
    "pkg_sizes": {
      "/Users/ann/miniconda3/pkgs": {
        "openssl-3.0.10-h1a28f6b_2.conda": 2500
      }
    },
    "pkgs_dirs": {
      "/Users/ann/miniconda3/pkgs": [
        "openssl-3.0.10-h1a28f6b_2.conda"
      ]
    },
    "total_size": 2500
  },
  "tempfiles": {
    "temp_files": []
  }
}
)";

const std::vector<std::string> kDryRunArgs = {"clean", "--all", "--dry-run", "--json"};
// -y answers conda's confirmation prompt, which nobody is there to answer.
const std::vector<std::string> kCleanArgs = {"clean", "--all", "-y"};

// The absolute candidates outside the home folder; tests that count installations need the
// machine to have none of them.
bool machineHasConda() {
  // These paths are absolute, so a temporary home can't hide them. An installation there would add
  // items and calls to what the tests count.
  for (const char* root :
       {"/opt/anaconda3", "/opt/miniconda3", "/opt/homebrew/Caskroom/miniforge/base",
        "/opt/homebrew/anaconda3", "/opt/conda", "/opt/miniforge3", "/opt/mambaforge"}) {
    if (Shell::resolve(std::string(root) + "/bin/conda")) return true;
  }
  // A conda on the search path matters too, because its base is added to the installations found.
  return Shell::resolve("conda").has_value();
}

// Dry-run output reading, without running anything.

struct OutputCase {
  const char* name;
  std::string output;
  std::int64_t bytes;  // 0: no item
};

TEST(CondaDryRunOutput, SumsTheFiveTotalsOfAJsonObject) {
  // The keys' values 1, 2, 4, 8 and 16 add up to 31, so a missing key would show in the sum, as
  // would `lock` with its 32. Fractions are cut before adding: 1500.9 and 0.7 give 1500 + 0, not
  // 1501. The captured output gives 1000 + 2500; its index_cache has no total and its logfiles is
  // an array, and both add nothing. A warning line before the JSON makes the whole text unreadable
  // as JSON, so it gives no item.
  const std::vector<OutputCase> cases = {
      {"captured tarballs and packages", kDryRunJson, 3500},
      {"all five at zero",
       R"({"tarballs":{"total_size":0},"packages":{"total_size":0},"index_cache":{"total_size":0},)"
       R"("tempfiles":{"total_size":0},"logfiles":{"total_size":0}})",
       0},
      {"every key counts",
       R"({"tarballs":{"total_size":1},"packages":{"total_size":2},"index_cache":{"total_size":4},)"
       R"("tempfiles":{"total_size":8},"logfiles":{"total_size":16},"lock":{"total_size":32}})",
       31},
      {"fractions are truncated",
       R"({"packages":{"total_size":1500.9},"tarballs":{"total_size":0.7}})", 1500},
      {"totals of the wrong type add nothing",
       R"({"packages":{"total_size":"1000"},"tarballs":[{"total_size":5}],)"
       R"("tempfiles":{"total_size":7}})",
       7},
      {"a negative total lowers the sum",
       R"({"packages":{"total_size":-200},"tarballs":{"total_size":500}})", 300},
      {"a sum below zero gives nothing",
       R"({"packages":{"total_size":-200},"tarballs":{"total_size":100}})", 0},
      {"numbers beyond 64 bits are ignored",
       R"({"packages":{"total_size":1e30},"tarballs":{"total_size":18446744073709551615},)"
       R"("logfiles":{"total_size":42}})",
       42},
      {"an error text", "CondaError: Run 'conda init' before 'conda activate'\n", 0},
      {"a warning line before the JSON",
       std::string("==> WARNING: A newer version of conda exists. <==\n") + kDryRunJson, 0},
      {"a JSON array", "[1, 2, 3]", 0},
      {"nothing at all", "", 0},
  };
  for (const OutputCase& c : cases) {
    std::vector<FindingItem> items =
        DryRunReaders::condaItemsFromOutput(c.output, "/home/ann/miniconda3", "/home/ann");
    if (c.bytes == 0) {
      EXPECT_TRUE(items.empty()) << c.name;
    } else {
      ASSERT_EQ(items.size(), 1u) << c.name;
      EXPECT_EQ(items[0].bytes, c.bytes) << c.name;
    }
  }
}

// The label is the last folder name, even behind a trailing slash, while id, token and detail keep
// the path as it was given. Comparing plain text prefixes would turn /home/annabel into ~abel,
// since it begins with /home/ann.
TEST(CondaDryRunOutput, TheItemNamesTheInstallationWithHomeShownAsTilde) {
  struct Case {
    std::string root, home, label, detail;
  };
  const std::vector<Case> cases = {
      {"/home/ann/miniconda3", "/home/ann", "miniconda3", "~/miniconda3"},
      {"/home/ann/opt/anaconda3", "/home/ann", "anaconda3", "~/opt/anaconda3"},
      {"/opt/homebrew/Caskroom/miniforge/base", "/home/ann", "base",
       "/opt/homebrew/Caskroom/miniforge/base"},
      // Only whole folder names count as the home folder.
      {"/home/annabel/miniconda3", "/home/ann", "miniconda3", "/home/annabel/miniconda3"},
      {"/home/ann/miniforge3/", "/home/ann", "miniforge3", "~/miniforge3/"},
  };
  for (const Case& c : cases) {
    std::vector<FindingItem> items =
        DryRunReaders::condaItemsFromOutput(kDryRunJson, c.root, c.home);
    ASSERT_EQ(items.size(), 1u);
    // The root is passed twice: first as the item's id, under which clean reports failures, and
    // last as the token from which clean takes the installation to run.
    EXPECT_EQ(items[0], FindingItem::make(c.root, std::nullopt, c.label, c.detail, 3500,
                                          std::nullopt, c.root));
  }
}

TEST(CondaDryRun, RunsTheInstallationsOwnCondaWithTheDryRunArguments) {
  FakeRunner runner;
  // Declared after the runner and so destroyed before it, which means that the seam never points
  // to a dead runner.
  platform::ScopedSeam<CommandRunner> scoped(runner);
  // Exit status 1 and text on stderr don't matter here: the JSON on stdout is used anyway.
  runner.script("/home/ann/miniconda3/bin/conda", kDryRunArgs, {1, kDryRunJson, "ignored"});
  ScanContext context = test::fixtureContext("/home/ann");
  std::vector<FindingItem> items = CondaProvider::dryRunItems("/home/ann/miniconda3", context);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].bytes, 3500);
  EXPECT_EQ(items[0].detail, "~/miniconda3");
  EXPECT_EQ(runner.calls(),
            (std::vector<FakeRunner::Call>{{"/home/ann/miniconda3/bin/conda", kDryRunArgs, 180}}));
}

// The provider, in a temporary home with fake installations.

class CondaProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Members are built before SetUp runs, so the temporary home and the scripted runner already
    // exist at this point and are torn down normally after a skip.
    if (machineHasConda()) GTEST_SKIP() << "this machine has a conda outside the home folder";
  }

  // An installation folder with an executable bin/conda, pkgs and conda-meta.
  std::string install(const std::string& name) {
    const fs::path root = home.folder(name);
    // Only the file's presence and its execute bit count in these tests. The scripted runner
    // answers in its place, so the script isn't run.
    test::writeFakeTool(root / "bin/conda", {}, home.path("unused.log"));
    fs::create_directories(root / "pkgs");
    fs::create_directories(root / "conda-meta");
    return root.string();
  }

  // The total sits under "packages" alone, so the item's size equals the number passed in.
  void scriptDryRun(const std::string& root, std::int64_t packages) {
    runner.script(root + "/bin/conda", kDryRunArgs,
                  {0, R"({"packages":{"total_size":)" + std::to_string(packages) + "}}", ""});
  }

  // Matches the dry-run arguments exactly, so clean calls to the same conda aren't counted.
  size_t dryRuns(const std::string& root) const {
    return runner.callCount(root + "/bin/conda", kDryRunArgs);
  }

  Finding scan() const {
    // A new provider for each scan: whatever a later scan reuses can't come from the provider
    // object and must have been kept outside it.
    return CondaProvider(clock).scan(test::providerRecipe("developer.conda", ProviderID::conda),
                                     test::fixtureContext(home.home()));
  }

  test::TempHome home;
  // Time stands still unless a test advances it, so the age of a cache entry is exact to the
  // second.
  test::FixedClock clock;
  FakeRunner runner;
  // Must stay below `runner`: members are destroyed in reverse order, so the seam is undone while
  // the runner still exists.
  platform::ScopedSeam<CommandRunner> scoped{runner};
};

TEST_F(CondaProviderTest, LocatesInstallationsWithAnExecutableCondaInCandidateOrder) {
  // Created in the opposite order to the expected result, which shows that the candidate list sets
  // the order and not the file system.
  const std::string miniconda = install("miniconda3");
  const std::string anaconda = install("anaconda3");
  home.folder("opt/miniconda3/bin");  // a folder without conda
  test::writeFakeTool(home.path("miniforge3/bin/conda"), {}, home.path("unused.log"));
  // Replaces all permission bits, so the file can be read but not executed and miniforge3 must be
  // left out.
  fs::permissions(home.path("miniforge3/bin/conda"),
                  fs::perms::owner_read | fs::perms::owner_write);
  home.folder("mambaforge/bin/conda");  // a folder is no executable file
  EXPECT_EQ(CondaProvider::locateConda(home.home().string()),
            (std::vector<std::string>{anaconda, miniconda}));
}

// Linux installers name the folder after themselves and a version; the conda on the search
// path names its base, wherever that is.
TEST_F(CondaProviderTest, LocatesVersionedHomeFoldersAndTheBaseOfTheCondaOnThePath) {
  if (machineHasConda()) GTEST_SKIP() << "this machine has a conda of its own";
  const std::string miniforge = install("miniforge3");
  const std::string versioned = install("miniconda3-py311");
  const std::string elsewhere = install("tools/conda-base");
  // Has an executable conda but a name that isn't among the candidates, so it must stay out of
  // each list below.
  install("notconda3");
  EXPECT_EQ(CondaProvider::locateConda(home.home().string()),
            (std::vector<std::string>{miniforge, versioned}));
  // With no conda on the search path there is no base to ask for, so locating runs no command.
  EXPECT_TRUE(runner.calls().empty());

  const test::ScopedFakeTool onPath("conda", {}, home.path("path-conda.log"));
  // The answer ends in a slash and a line break; both must go, or the path would differ from the
  // same folder found by name.
  runner.script("conda", {"info", "--base"}, {0, elsewhere + "/\n", ""});
  // The base from the search path comes last, after the folders found by name.
  EXPECT_EQ(CondaProvider::locateConda(home.home().string()),
            (std::vector<std::string>{miniforge, versioned, elsewhere}));
  // A base already found is not listed twice.
  runner.script("conda", {"info", "--base"}, {0, miniforge + "\n", ""});
  // miniforge keeps its place from the search by name, and the base of the earlier answer is gone,
  // because conda is asked again on each call.
  EXPECT_EQ(CondaProvider::locateConda(home.home().string()),
            (std::vector<std::string>{miniforge, versioned}));
}

// These folders decide whether a cached dry run still holds. Each environment brings in its own
// conda-meta, so a change inside an environment is noticed even when pkgs and the base's
// conda-meta stay the same.
TEST_F(CondaProviderTest, FingerprintsPkgsCondaMetaAndEveryEnvironmentsCondaMeta) {
  const std::string root = install("miniconda3");
  EXPECT_EQ(CondaProvider::fingerprintFolders(root),
            (std::vector<std::string>{root + "/pkgs", root + "/conda-meta"}));
  home.folder("miniconda3/envs/ml/conda-meta");
  std::vector<std::string> folders = CondaProvider::fingerprintFolders(root);
  EXPECT_EQ(folders, (std::vector<std::string>{root + "/pkgs", root + "/conda-meta",
                                               root + "/envs/ml/conda-meta"}));
  // The root is part of the key, so two installations never share a cache entry.
  EXPECT_EQ(CondaProvider::cacheKey(root), "conda" + root);
}

TEST_F(CondaProviderTest, WithoutAnInstallationTheScanIsUnavailable) {
  // A pkgs folder alone is not enough: without bin/conda there is nothing to run, so the scan
  // gives a reason instead of an empty result.
  home.folder("miniconda3/pkgs");
  Finding finding = scan();
  EXPECT_EQ(finding.id(), "developer.conda");
  EXPECT_TRUE(finding.items.empty());
  EXPECT_EQ(finding.unavailableReason, "No conda installation found.");
  EXPECT_TRUE(runner.calls().empty());
}

// Two orders are checked: conda runs in candidate order, miniconda first, while the items are
// sorted by size, so miniforge with 9000 comes before miniconda with 1000.
TEST_F(CondaProviderTest, EachInstallationGivesItsOwnItemLargestFirst) {
  const std::string miniconda = install("miniconda3");
  const std::string miniforge = install("miniforge3");
  scriptDryRun(miniconda, 1000);
  scriptDryRun(miniforge, 9000);
  Finding finding = scan();
  EXPECT_FALSE(finding.unavailableReason);
  ASSERT_EQ(finding.items.size(), 2u);
  EXPECT_EQ(finding.items[0], FindingItem::make(miniforge, std::nullopt, "miniforge3",
                                                "~/miniforge3", 9000, std::nullopt, miniforge));
  EXPECT_EQ(finding.items[1].label, "miniconda3");
  EXPECT_EQ(runner.calls(),
            (std::vector<FakeRunner::Call>{{miniconda + "/bin/conda", kDryRunArgs, 180},
                                           {miniforge + "/bin/conda", kDryRunArgs, 180}}));
}

TEST_F(CondaProviderTest, ASecondScanWithUnchangedFoldersRunsNoDryRun) {
  const std::string root = install("miniconda3");
  scriptDryRun(root, 1000);
  EXPECT_EQ(scan().totalBytes(), 1000);
  // One second short of a day, the last moment at which the entry still holds. The test of new
  // packages and environments checks that a full 86400 seconds void it.
  clock.advance(86'399s);
  Finding again = scan();
  EXPECT_EQ(dryRuns(root), 1u);
  ASSERT_EQ(again.items.size(), 1u);
  // The item from the cache must equal a newly built one in every compared member, not just in
  // size.
  EXPECT_EQ(again.items[0], FindingItem::make(root, std::nullopt, "miniconda3", "~/miniconda3",
                                              1000, std::nullopt, root));
}

// An answer without items is stored like any other; otherwise a conda that fails would be run
// again on each scan until the folders changed.
TEST_F(CondaProviderTest, AnEmptyAnswerIsCachedToo) {
  const std::string root = install("miniconda3");
  runner.script(root + "/bin/conda", kDryRunArgs, {1, "", "CondaError: something\n"});
  EXPECT_TRUE(scan().items.empty());
  EXPECT_TRUE(scan().items.empty());
  EXPECT_EQ(dryRuns(root), 1u);
}

TEST_F(CondaProviderTest, ANewPackageANewEnvironmentOrADayForceANewDryRun) {
  const std::string root = install("miniconda3");
  scriptDryRun(root, 1000);
  scan();
  // Adding a folder changes pkgs itself, one of the fingerprinted folders, so the second scan runs
  // conda again.
  home.folder("miniconda3/pkgs/numpy-1.26.0-py311_0");
  scan();
  EXPECT_EQ(dryRuns(root), 2u);
  // A new environment's conda-meta holds at least its history.
  home.file("miniconda3/envs/ml/conda-meta/history", "==> 2026-01-01 <==\n");
  scan();
  EXPECT_EQ(dryRuns(root), 3u);
  // The environment is already known here; only the content of its conda-meta changes, as it does
  // when a package is installed into it.
  home.file("miniconda3/envs/ml/conda-meta/numpy-1.26.0-py311_0.json", "{}");
  scan();
  EXPECT_EQ(dryRuns(root), 4u);
  // Scanning with nothing changed shows that the entry was renewed after the last dry run, so the
  // next count of 5 can only come from the clock.
  scan();
  EXPECT_EQ(dryRuns(root), 4u);
  // The clock hasn't moved until now, so the newest entry is exactly a day old, which is already
  // too old.
  clock.advance(86'400s);
  scan();
  EXPECT_EQ(dryRuns(root), 5u);
}

TEST_F(CondaProviderTest, CleanRunsEachInstallationsCondaInOrderAndReportsItsErrors) {
  const std::string miniconda = install("miniconda3");
  const std::string miniforge = install("miniforge3");
  scriptDryRun(miniconda, 1000);
  scriptDryRun(miniforge, 9000);
  Finding finding = scan();
  ASSERT_EQ(finding.items.size(), 2u);
  runner.script(miniconda + "/bin/conda", kCleanArgs, {0, "Will remove 3 packages\n", ""});
  // A non-zero exit makes the run a failure, and its stderr is what gets reported.
  runner.script(miniforge + "/bin/conda", kCleanArgs,
                {1, "",
                 "\nEnvironmentNotWritableError: The current user does not have write "
                 "permissions.\n  "});

  // The scan lists miniforge first, so this reverses the order to show that clean follows the list
  // it is given. The third item has no token and must be passed over: no step, no command and no
  // failure.
  std::vector<FindingItem> items = {finding.items[1], finding.items[0],
                                    FindingItem::make("no-token", std::nullopt, "Odd", {}, 5)};
  std::vector<std::string> steps;
  std::map<std::string, std::string> failures =
      CondaProvider(clock).clean(items, test::fixtureContext(home.home()),
                                 [&](const std::string& step) { steps.push_back(step); });

  EXPECT_EQ(steps,
            (std::vector<std::string>{"conda clean in miniconda3", "conda clean in miniforge3"}));
  // Failures are keyed by item id and hold stderr exactly as printed, with its blank line and
  // trailing spaces. An installation that was cleaned has no entry.
  EXPECT_EQ(failures, (std::map<std::string, std::string>{
                          {miniforge,
                           "\nEnvironmentNotWritableError: The current user does not "
                           "have write permissions.\n  "}}));
  std::vector<FakeRunner::Call> calls = runner.calls();
  // The two dry runs come first, then the two cleans. ASSERT stops here on a wrong count, before
  // calls[2] and calls[3] are read.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[2], (FakeRunner::Call{miniconda + "/bin/conda", kCleanArgs, 900}));
  EXPECT_EQ(calls[3], (FakeRunner::Call{miniforge + "/bin/conda", kCleanArgs, 900}));

  // Both entries are gone, the failed one too: the next scan asks conda again.
  EXPECT_FALSE(fs::exists(*ProviderCache::fileFor(CondaProvider::cacheKey(miniconda))));
  EXPECT_FALSE(fs::exists(*ProviderCache::fileFor(CondaProvider::cacheKey(miniforge))));
  scan();
  // The folders and the clock are unchanged since the first scan, so a second dry run can only
  // come from the removed entries.
  EXPECT_EQ(dryRuns(miniconda), 2u);
  EXPECT_EQ(dryRuns(miniforge), 2u);
}

// The token isn't taken at its word: clean looks for installations again and runs only a conda
// whose root is on that list.
TEST_F(CondaProviderTest, CleanRunsOnlyACondaThatDiscoveryFindsNow) {
  const std::string root = install("miniconda3");
  // An executable "conda" in a folder that is no candidate, e.g. named by a tampered cache.
  const fs::path planted = home.path("Downloads/payload");
  test::writeFakeTool(planted / "bin/conda", {}, home.path("planted.log"));
  const std::string gone = home.path("anaconda3").string();
  home.folder("anaconda3/bin");  // a candidate without conda

  // Each refused item fails in its own way: an executable conda in a folder that is no candidate,
  // a candidate folder without conda, and a relative path that names a real installation but isn't
  // equal to its full path.
  std::vector<FindingItem> items = {
      FindingItem::make(planted.string(), std::nullopt, "payload", {}, 10, {}, planted.string()),
      FindingItem::make(gone, std::nullopt, "anaconda3", {}, 10, {}, gone),
      FindingItem::make("relative", std::nullopt, "rel", {}, 10, {}, "miniconda3"),
      FindingItem::make(root, std::nullopt, "miniconda3", {}, 10, {}, root),
  };
  runner.script(root + "/bin/conda", kCleanArgs, {0, "", ""});
  std::vector<std::string> steps;
  std::map<std::string, std::string> failures =
      CondaProvider(clock).clean(items, test::fixtureContext(home.home()),
                                 [&](const std::string& step) { steps.push_back(step); });

  const std::string reason(CondaProvider::kNotAnInstallation);
  // Refused items are reported instead of silently skipped, unlike items without a token. The key
  // is the item's id, so the third appears as "relative" and not under its token.
  EXPECT_EQ(failures, (std::map<std::string, std::string>{
                          {planted.string(), reason}, {gone, reason}, {"relative", reason}}));
  EXPECT_EQ(runner.calls(),
            (std::vector<FakeRunner::Call>{{root + "/bin/conda", kCleanArgs, 900}}));
  // Progress is announced only for the installation that is really cleaned.
  EXPECT_EQ(steps, std::vector<std::string>{"conda clean in miniconda3"});
}

// An installation is present, so it is the missing token that keeps conda from running and not an
// empty search.
TEST_F(CondaProviderTest, CleanWithoutTokensRunsNothing) {
  install("miniconda3");
  std::map<std::string, std::string> failures = CondaProvider(clock).clean(
      {FindingItem::make("x", std::nullopt, "x", {}, 1)}, test::fixtureContext(home.home()), {});
  EXPECT_TRUE(failures.empty());
  EXPECT_TRUE(runner.calls().empty());
}

// The real runner and a real script in place of conda.

TEST(CondaProviderWithFakeTool, ScansThroughTheRealRunnerOnceAndCleansWithTheRealTool) {
  // This test doesn't use the fixture, so it has to make the check itself; no seam is set either,
  // and commands really run.
  if (machineHasConda()) GTEST_SKIP() << "this machine has a conda outside the home folder";
  test::TempHome home;
  test::FixedClock clock;
  const fs::path log = home.path("conda.log");
  const fs::path root = home.path("miniforge3");
  // The package folder exists before the first scan, and the script then changes it during the dry
  // run.
  fs::create_directories(root / "pkgs");
  // Like the real dry run, it touches the package folder it reads; the fingerprint taken
  // after the run keeps that from voiding the entry.
  test::writeFakeTool(root / "bin/conda", {kDryRunJson, "", 0}, log,
                      "mkdir -p '" + (root / "pkgs/cache").string() + "'; touch '" +
                          (root / "pkgs/urls.txt").string() + "'");
  const Recipe recipe = test::providerRecipe("developer.conda", ProviderID::conda);
  const ScanContext context = test::fixtureContext(home.home());

  Finding first = CondaProvider(clock).scan(recipe, context);
  Finding second = CondaProvider(clock).scan(recipe, context);
  ASSERT_EQ(first.items.size(), 1u);
  // The first result comes from conda and the second from the cache, so equality shows that items
  // survive being stored and read back.
  EXPECT_EQ(first.items, second.items);
  EXPECT_EQ(first.items[0].bytes, 3500);
  // One logged call for two scans. A fingerprint taken before the run would differ afterwards,
  // because the script adds to pkgs, and a second line would appear here.
  EXPECT_EQ(test::loggedCalls(log), std::vector<std::string>{"clean --all --dry-run --json"});

  // The progress callback is empty, and calling an empty std::function throws, so clean has to
  // check it before announcing a step.
  EXPECT_TRUE(CondaProvider(clock).clean(first.items, context, {}).empty());
  CondaProvider(clock).scan(recipe, context);
  // The dry run after the clean shows that a successful clean also removes the cache entry, so the
  // next scan doesn't show the old 3500 bytes.
  EXPECT_EQ(test::loggedCalls(log),
            (std::vector<std::string>{"clean --all --dry-run --json", "clean --all -y",
                                      "clean --all --dry-run --json"}));
}

}  // namespace
}  // namespace quillbay
