/*
 * Drives the pnpm provider's scan and clean without a real pnpm. The fixture puts a fake tool
 * named pnpm on the search path so that the provider finds one, while a scripted runner in the
 * command seam supplies the answers and records the calls. Scan results are compared with store
 * folders made in a temporary home, and clean results with the error text the runner was told to
 * give. The last test leaves the seam alone, so there the fake tool itself is started and its log
 * is checked.
 */
#include "core/providers/pnpm_provider.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/platform/shell.h"
#include "core/scan/disk_usage.h"
#include "tests/support/fake_runner.h"
#include "tests/support/fake_tools_brewconda.h"
#include "tests/support/file_dates.h"
#include "tests/support/recipe_fixtures.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using test::FakeRunner;

// Before anything runs a tool: the runner fixes its search path on first use.
const bool kFakeToolsOnPath = test::fakeToolFolder().has_value();

const std::vector<std::string> kStorePathArgs = {"store", "path"};
const std::vector<std::string> kPruneArgs = {"store", "prune"};

class PnpmProviderTest : public ::testing::Test {
 protected:
  // The look-up for a real pnpm has to come before the fake one is put in place, since afterwards
  // it would find the fake.
  void SetUp() override {
    if (!kFakeToolsOnPath) GTEST_SKIP() << "the fake tool folder is not on the search path";
    if (Shell::resolve("pnpm")) GTEST_SKIP() << "a real pnpm is installed";
    pnpm.emplace("pnpm", test::FakeToolOutput{}, home.path("pnpm.log"));
  }

  Finding scan() const {
    return PnpmProvider().scan(test::providerRecipe("developer.pnpm", ProviderID::pnpm),
                               test::fixtureContext(home.home()));
  }
  void storePathPrints(const std::string& out, int status = 0) {
    runner.script("pnpm", kStorePathArgs, {status, out, ""});
  }

  test::TempHome home;
  FakeRunner runner;
  // Refers to the runner, so it is declared after it and goes away before it.
  platform::ScopedSeam<CommandRunner> scoped{runner};
  // Optional because it may only be made once the checks in SetUp have passed. Its log lies in the
  // temporary home, which is declared earlier and so outlives it.
  std::optional<test::ScopedFakeTool> pnpm;
};

TEST_F(PnpmProviderTest, TheGlobalStoreIsOneMeasuredItem) {
  const fs::path store = home.folder(".local/share/pnpm/store/v3");
  home.file(".local/share/pnpm/store/v3/files/00/abc", std::string(10'000, 'x'));
  const fs::path newest = home.file(".local/share/pnpm/store/v3/files/01/def", "y");
  // The expected item carries this date, so it must come from a file within the store, not from
  // the store folder itself.
  ASSERT_TRUE(test::setModificationDate(newest, Date(std::chrono::seconds(1'800'000'000))));
  // pnpm ends its answer with a line feed; a warning on standard error changes nothing.
  runner.script("pnpm", kStorePathArgs, {1, "  " + store.string() + "\n", "WARN deprecated\n"});

  // The scripted answer has exit status 1 and blanks around the path. The store is listed all the
  // same: what counts is whether the trimmed text names an existing folder.
  Finding finding = scan();
  DiskUsage::Measure measure = DiskUsage::measure(store);
  // With a size of zero, the comparison below would also pass for a scan that measured nothing.
  ASSERT_GT(measure.allocated, 0);
  EXPECT_FALSE(finding.unavailableReason);
  EXPECT_EQ(finding.items,
            std::vector<FindingItem>{FindingItem::make(
                store.string(), store, "Global store", "~/.local/share/pnpm/store/v3",
                measure.allocated, Date(std::chrono::seconds(1'800'000'000)), "pnpm")});
  EXPECT_EQ(runner.calls(), (std::vector<FakeRunner::Call>{{"pnpm", kStorePathArgs, 30}}));
}

TEST_F(PnpmProviderTest, AnEmptyStoreIsStillListed) {
  const fs::path store = home.folder("pnpm-store");
  storePathPrints(store.string());
  Finding finding = scan();
  ASSERT_EQ(finding.items.size(), 1u);
  // Measured rather than written as 0, because an empty folder may itself take up space on some
  // file systems.
  EXPECT_EQ(finding.items[0].bytes, DiskUsage::measure(store).allocated);
  EXPECT_EQ(finding.items[0].url, store);
}

TEST_F(PnpmProviderTest, AStoreOutsideTheHomeFolderKeepsItsFullPath) {
  const fs::path store = home.root() / "shared/pnpm-store";
  fs::create_directories(store);
  storePathPrints(store.string() + "\n");
  Finding finding = scan();
  ASSERT_EQ(finding.items.size(), 1u);
  // Only paths inside the home folder are shortened with a tilde, so here the detail is the path
  // as pnpm gave it.
  EXPECT_EQ(finding.items[0].detail, store.string());
}

TEST_F(PnpmProviderTest, NoExistingStoreGivesNoItemAndNoReason) {
  // The last answer puts a warning on standard output before a folder that does exist. The output
  // is taken as one path, not line by line; picking its last line would offer the whole home
  // folder as a store.
  const std::vector<std::string> answers = {
      "",
      " \n\t\n",
      home.path("Library/pnpm/store/v3").string() + "\n",  // not there
      "store/v3\n",                                        // relative
      "WARN  Unsupported engine\n" + home.home().string() + "\n",
  };
  for (const std::string& answer : answers) {
    storePathPrints(answer);
    Finding finding = scan();
    EXPECT_TRUE(finding.items.empty()) << answer;
    EXPECT_FALSE(finding.unavailableReason) << answer;
  }
}

TEST_F(PnpmProviderTest, CleanPrunesTheStoreAndFailsEveryItemWithTheToolsError) {
  // The second item has neither a location nor a token. It still shares the outcome, as one prune
  // stands for the whole list.
  const std::vector<FindingItem> items = {
      FindingItem::make("/s", fs::path("/s"), "Global store", "/s", 10, std::nullopt, "pnpm"),
      FindingItem::make("other", std::nullopt, "Other", std::nullopt, 1)};
  for (int status : {0, 1}) {
    SCOPED_TRACE(status);
    // The blank in front and the line feeds at the end are deliberate: the failures below must
    // hold the text untrimmed.
    const std::string error = status ? " ERR_PNPM_EPERM  operation not permitted\n\n" : "";
    runner.script("pnpm", kPruneArgs, {status, "Removed 12 packages\n", error});
    std::vector<std::string> steps;
    std::map<std::string, std::string> failures =
        PnpmProvider().clean(items, test::fixtureContext(home.home()),
                             [&](const std::string& step) { steps.push_back(step); });
    EXPECT_EQ(steps, std::vector<std::string>{"pnpm store prune"});
    // The runner keeps its calls across both passes, so only the last one belongs to this status.
    EXPECT_EQ(runner.calls().back(), (FakeRunner::Call{"pnpm", kPruneArgs, 900}));
    if (status == 0) {
      EXPECT_TRUE(failures.empty());
    } else {
      EXPECT_EQ(failures, (std::map<std::string, std::string>{{"/s", error}, {"other", error}}));
    }
  }
}

TEST_F(PnpmProviderTest, CleanWithoutItemsRunsNothing) {
  std::vector<std::string> steps;
  EXPECT_TRUE(PnpmProvider()
                  .clean({}, test::fixtureContext(home.home()),
                         [&](const std::string& step) { steps.push_back(step); })
                  .empty());
  EXPECT_TRUE(steps.empty());
  EXPECT_TRUE(runner.calls().empty());
}

// Stands outside the fixture, whose SetUp would install the fake tool.
TEST(PnpmProviderMissing, WithoutPnpmTheScanIsUnavailable) {
  if (Shell::resolve("pnpm")) GTEST_SKIP() << "a real pnpm is installed";
  test::TempHome home;
  FakeRunner runner;
  platform::ScopedSeam<CommandRunner> scoped(runner);
  Finding finding = PnpmProvider().scan(test::providerRecipe("developer.pnpm", ProviderID::pnpm),
                                        test::fixtureContext(home.home()));
  EXPECT_EQ(finding.id(), "developer.pnpm");
  EXPECT_TRUE(finding.items.empty());
  EXPECT_EQ(finding.unavailableReason, "pnpm isn't installed.");
  // A missing pnpm is noticed by look-up alone, before a command is tried.
  EXPECT_TRUE(runner.calls().empty());
}

TEST(PnpmProviderWithFakeTool, TheRealRunnerAsksPnpmForItsStore) {
  if (!kFakeToolsOnPath) GTEST_SKIP() << "the fake tool folder is not on the search path";
  if (Shell::resolve("pnpm")) GTEST_SKIP() << "a real pnpm is installed";
  test::TempHome home;
  const fs::path store = home.folder(".local/share/pnpm/store/v3");
  const fs::path log = home.path("pnpm.log");
  // Here the output texts come first and the exit status last, unlike in the runner's scripts.
  test::ScopedFakeTool pnpm("pnpm", {store.string() + "\n", "", 0}, log);
  const ScanContext context = test::fixtureContext(home.home());
  Finding finding =
      PnpmProvider().scan(test::providerRecipe("developer.pnpm", ProviderID::pnpm), context);
  ASSERT_EQ(finding.items.size(), 1u);
  EXPECT_EQ(finding.items[0].id, store.string());
  // An empty step callback is allowed; clean must not call it blindly.
  EXPECT_TRUE(PnpmProvider().clean(finding.items, context, {}).empty());
  EXPECT_EQ(test::loggedCalls(log), (std::vector<std::string>{"store path", "store prune"}));
}

}  // namespace
}  // namespace quillbay
