/*
 * Checks how the podman provider turns the disk usage report into a single item for unused images,
 * and how it prunes them. A stub named podman makes the tool look installed, while the runner in
 * the command seam returns scripted output and notes each call. Scans depend on the exit status as
 * well as the text, and a failed one looks in the home folder for a configured machine to choose
 * its reason. Cleaning runs one command for the whole list and gives its error to each item.
 */
#include "core/providers/podman_provider.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/platform/shell.h"
#include "tests/support/fake_runner.h"
#include "tests/support/fake_tools_docker.h"
#include "tests/support/recipe_fixtures.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

using test::FakeRunner;
using Call = FakeRunner::Call;
using Args = std::vector<std::string>;
using Failures = std::map<std::string, std::string>;

// Must exist before the runner's search path is first worked out.
const test::ToolStubs stubs;

// The compiler turns the \t into a real tab, so the template podman receives already holds the
// character that the parser splits on.
const Args kUsage = {"system", "df", "--format", "{{.Type}}\t{{.Reclaimable}}"};
// The a takes in all unused images, not just dangling ones, and the f drops the confirmation
// prompt, which nobody could answer here.
const Args kPrune = {"image", "prune", "-af"};

// Captured from podman 4.9 on a running machine.
const std::string kUsageOutput =
    "Images\t1.2GB (45%)\n"
    "Containers\t0B (0%)\n"
    "Local Volumes\t512MB (100%)\n";

class PodmanProviderTest : public ::testing::Test {
 protected:
  void SetUp() override { stubs.install("podman"); }
  // Also runs after the test that removes the stub itself, so removing it twice has to be
  // harmless.
  void TearDown() override { stubs.remove("podman"); }

  // Checks on every scan, whatever its outcome, that the id is the recipe's and that the provider
  // sets no blockers, kept entries or skip note.
  Finding scan() {
    Finding finding = PodmanProvider().scan(test::providerRecipe("dev.podman", ProviderID::podman),
                                            ScanContext{});
    EXPECT_EQ(finding.id(), "dev.podman");
    EXPECT_TRUE(finding.blockedBy.empty());
    EXPECT_TRUE(finding.kept.empty());
    EXPECT_FALSE(finding.skippedNote);
    return finding;
  }

  FakeRunner runner_;
  platform::ScopedSeam<CommandRunner> scoped_{runner_};
};

TEST(PodmanProviderParse, ReclaimableImageBytesComeFromTheFirstImagesRow) {
  // The row name is matched without regard to case or surrounding blanks, and the first match
  // wins: in the second case 2kB gives 2,000 and the later 9GB is ignored. Units are decimal, so
  // 1.2GB is 1,200,000,000. Doubled tabs are tolerated, and an amount that can't be read counts as
  // 0.
  const struct {
    std::string output;
    std::int64_t bytes;
  } cases[] = {
      {kUsageOutput, 1'200'000'000},
      {"Containers\t3MB\n Images \t2kB\nImages\t9GB\n", 2'000},
      {"IMAGES\t7B", 7},
      {"\n\nImages\t\t4MB (10%)\n", 4'000'000},
      {"Images 5GB\nLocal Volumes\t1GB\n", 0},  // no tab: skipped
      {"Images\t0B (0%)\n", 0},
      {"Images\tlots\n", 0},
      {"Images\n", 0},
      {"", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PodmanProvider::reclaimableImageBytes(c.output), c.bytes) << c.output;
}

TEST_F(PodmanProviderTest, ScanWithoutPodmanIsUnavailable) {
  // The stub goes first, so that what is looked for next can only be a real installation.
  stubs.remove("podman");
  if (stubs.realTool("podman")) GTEST_SKIP() << "podman is installed on this machine";
  const Finding finding = scan();
  EXPECT_EQ(finding.unavailableReason, "Podman isn't installed.");
  EXPECT_TRUE(finding.items.empty());
  EXPECT_TRUE(runner_.calls().empty());
}

TEST_F(PodmanProviderTest, ScanReportsTheReclaimableImagesAsOneItem) {
  runner_.script("podman", kUsage, {0, kUsageOutput, ""});
  const Finding finding = scan();
  EXPECT_FALSE(finding.unavailableReason);
  // Only the images row counts. Adding the 512MB of volumes would give 1,712,000,000, but the
  // prune command doesn't touch volumes.
  EXPECT_EQ(finding.items, (std::vector<FindingItem>{FindingItem::make(
                               "images", std::nullopt, "Unused images", "podman image prune -a",
                               1'200'000'000, std::nullopt, "images")}));
  EXPECT_EQ(runner_.calls(), (std::vector<Call>{{"podman", kUsage, 60}}));
}

TEST_F(PodmanProviderTest, ScanWithNothingReclaimableHasNoItemAndNoReason) {
  // The 1GB for containers must not produce an item.
  runner_.script("podman", kUsage, {0, "Images\t0B (0%)\nContainers\t1GB\n", ""});
  const Finding finding = scan();
  EXPECT_TRUE(finding.items.empty());
  EXPECT_FALSE(finding.unavailableReason);
}

// Podman runs natively on Linux: only where a machine was set up can the machine be the
// reason its usage command failed.
TEST_F(PodmanProviderTest, ScanWhoseUsageCommandFailsNamesTheMachineOnlyWhenThereIsOne) {
  // A home of its own, because the scan looks below the context's home folder for machine files.
  test::TempHome home;
  const ScanContext context = test::fixtureContext(home.home());
  const auto scanIn = [&] {
    return PodmanProvider().scan(test::providerRecipe("dev.podman", ProviderID::podman), context);
  };
  // The second case carries a complete report with a failing status. The report must be discarded,
  // since a command that was cut short can't be relied on.
  for (const Shell::Output& usage :
       {Shell::Output{125, "", "Error: unable to connect to Podman socket"},
        Shell::Output{15, kUsageOutput, ""}}) {  // stopped at its time-out
    FakeRunner runner;
    platform::ScopedSeam<CommandRunner> scoped(runner);
    runner.script("podman", kUsage, usage);
    // Clears the machine file left by the previous pass; on the first pass there is nothing to
    // delete, which remove_all accepts.
    std::filesystem::remove_all(home.home() / ".config/containers");
    Finding finding = scanIn();
    EXPECT_EQ(finding.unavailableReason, "Podman couldn't report its disk use.");
    EXPECT_TRUE(finding.items.empty());

    // An empty JSON object is enough: the file's presence marks a configured machine. Nothing else
    // changes between the two scans.
    home.file(".config/containers/podman/machine/qemu/podman-machine-default.json", "{}");
    finding = scanIn();
    EXPECT_EQ(finding.unavailableReason, "Podman's machine isn't running.");
    EXPECT_TRUE(finding.items.empty());
  }
}

TEST_F(PodmanProviderTest, CleanPrunesOnceForAllItemsAndFailsEachWithTheUntrimmedError) {
  const std::vector<FindingItem> items = {
      FindingItem::make("images", std::nullopt, "Unused images", std::nullopt, 5, std::nullopt,
                        "images"),
      FindingItem::make("other", std::nullopt, "Other", std::nullopt, 1)};
  // Ends in a line feed, which has to survive into both failures.
  const std::string error = "Error: image in use by container 4c01db0b339c\n";
  runner_.script("podman", kPrune, {2, "", error});
  std::vector<std::string> steps;
  const Failures failures = PodmanProvider().clean(
      items, ScanContext{}, [&](const std::string& text) { steps.push_back(text); });
  EXPECT_EQ(failures, (Failures{{"images", error}, {"other", error}}));
  EXPECT_EQ(steps, (std::vector<std::string>{"Removing unused Podman images"}));
  EXPECT_EQ(runner_.calls(), (std::vector<Call>{{"podman", kPrune, 600}}));

  // A second runner takes over the seam for the successful case, so its call list starts empty and
  // the failing script above can't answer.
  FakeRunner working;
  platform::ScopedSeam<CommandRunner> scoped(working);
  working.script("podman", kPrune, {0, "Deleted 3 images\n", ""});
  // Also shows that clean works without a step callback.
  EXPECT_TRUE(PodmanProvider().clean(items, ScanContext{}, {}).empty());
  EXPECT_EQ(working.calls(), (std::vector<Call>{{"podman", kPrune, 600}}));
}

TEST_F(PodmanProviderTest, CleanOfNoItemsRunsNothing) {
  bool reported = false;
  EXPECT_TRUE(PodmanProvider()
                  .clean({}, ScanContext{}, [&](const std::string&) { reported = true; })
                  .empty());
  EXPECT_FALSE(reported);
  EXPECT_TRUE(runner_.calls().empty());
}

TEST_F(PodmanProviderTest, CleanWithoutPodmanReportsTheRunnersText) {
  const std::vector<FindingItem> items = {FindingItem::make(
      "images", std::nullopt, "Unused images", std::nullopt, 5, std::nullopt, "images")};
  // Unscripted: what the runner says of a missing program.
  EXPECT_EQ(PodmanProvider().clean(items, ScanContext{}, {}),
            (Failures{{"images", "podman: not found"}}));
}

}  // namespace
}  // namespace quillbay
