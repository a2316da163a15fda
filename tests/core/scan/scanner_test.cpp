/*
 * Runs Scanner::scan over temporary home folders and checks what comes back: one finding for each
 * recipe, in recipe order, one progress call for each recipe, and sizes that don't overlap between
 * recipes. The ordering test replaces the providers with ones that block until a shared turn
 * counter reaches their number, and its progress callback advances that counter, which fixes the
 * order of completion. The other tests plant files, scan, and compare item paths and byte counts
 * with what duBytes gives for the same folders.
 */
#include "core/scan/scanner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/shell.h"
#include "core/providers/providers.h"
#include "core/scan/catalog.h"
#include "tests/support/disk_fixtures.h"
#include "tests/support/recipe_fixtures.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using test::contentsRecipe;
using test::fixtureContext;
using test::globsRecipe;
using test::itemPaths;
using test::providerRecipe;
using test::TempHome;

const std::string kPayload(6000, 'x');

using test::duBytes;

// Records every progress call; safe from several threads.
struct ProgressLog {
  std::mutex mutex;
  std::vector<std::pair<std::string, double>> calls;  // guarded by mutex

  // The returned callback captures `this`, so the log has to outlive the scan it is handed to.
  Scanner::Progress callback() {
    return [this](const std::string& title, double fraction) {
      std::lock_guard lock(mutex);
      calls.emplace_back(title, fraction);
    };
  }
};

// Lets fake providers finish one at a time in a chosen order: a provider waits until the
// turn is its own, and the turn moves on only when the scan reports progress, so each
// recipe is counted before the next one may finish.
class TurnTaker {
 public:
  // The result of the wait is ignored: after 30 seconds the provider goes on out of turn, and the
  // expected order of progress calls then fails. The test is for equality, not "at least", which
  // works because the counter moves on only after the provider whose turn it is has finished.
  void waitFor(int turn) {
    std::unique_lock lock(mutex_);
    // Bounded so that a scan that runs recipes one after another fails instead of hanging.
    changed_.wait_for(lock, std::chrono::seconds(30), [&] { return turn_ == turn; });
  }
  // The counter changes under the mutex, so a waiter can't miss the change between testing its
  // condition and going to sleep.
  void next() {
    {
      std::lock_guard lock(mutex_);
      ++turn_;
    }
    // The waiters wait for different turns, so waking just one could wake the wrong one and leave
    // the right one asleep.
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int turn_ = 0;  // guarded by mutex_
};

class TurnProvider : public CleanupProvider {
 public:
  // Keeps a reference to the shared TurnTaker, which must outlive the provider.
  TurnProvider(TurnTaker& turns, int turn) : turns_(turns), turn_(turn) {}
  Finding scan(const Recipe& recipe, const ScanContext&) const override {
    turns_.waitFor(turn_);
    return Finding(recipe, {});
  }
  std::map<std::string, std::string> clean(
      const std::vector<FindingItem>&, const ScanContext&,
      const std::function<void(const std::string&)>&) const override {
    return {};
  }

 private:
  TurnTaker& turns_;
  int turn_;
};

// Turn 0 lets "three" return. Its progress call (1/3) moves the turn to 1 and frees "one", whose
// call (2/3) moves it to 2 and frees "two", whose call reports 1.0. The findings must still come
// back as one, two, three.
TEST(Scanner, FindingsComeInRecipeOrderWhateverOrderTheyFinish) {
  TempHome home;
  TurnTaker turns;
  // Recipe 3 finishes first, then 1, then 2.
  ScanContext context = fixtureContext(home.home());
  context.providers = test::fakeProviders({
      {ProviderID::docker, [&] { return std::make_unique<TurnProvider>(turns, 1); }},
      {ProviderID::podman, [&] { return std::make_unique<TurnProvider>(turns, 2); }},
      {ProviderID::conda, [&] { return std::make_unique<TurnProvider>(turns, 0); }},
  });
  Scanner scanner(context, {providerRecipe("one", ProviderID::docker),
                            providerRecipe("two", ProviderID::podman),
                            providerRecipe("three", ProviderID::conda)});

  std::mutex mutex;
  std::vector<std::pair<std::string, double>> calls;  // guarded by mutex
  std::vector<Finding> findings = scanner.scan(
      [&](const std::string& title, double fraction) {
        {
          std::lock_guard lock(mutex);
          calls.emplace_back(title, fraction);
        }
        // The turn moves on only after the call is recorded and the lock released, so the next
        // recipe's entry can't get ahead of this one.
        turns.next();
      },
      [] { return false; });

  ASSERT_EQ(findings.size(), 3u);
  EXPECT_EQ(findings[0].id(), "one");
  EXPECT_EQ(findings[1].id(), "two");
  EXPECT_EQ(findings[2].id(), "three");
  const std::vector<std::pair<std::string, double>> expected = {
      {"Title of three", 1.0 / 3.0}, {"Title of one", 2.0 / 3.0}, {"Title of two", 1.0}};
  EXPECT_EQ(calls, expected);
}

TEST(Scanner, EmptyRecipeListGivesNoFindingsAndNoProgress) {
  TempHome home;
  ProgressLog log;
  Scanner scanner(fixtureContext(home.home()), {});
  EXPECT_TRUE(scanner.scan(log.callback(), [] { return false; }).empty());
  EXPECT_TRUE(log.calls.empty());
}

TEST(Scanner, ScanWithoutProgressCallbackStillScans) {
  TempHome home;
  home.file("a/f", kPayload);
  Scanner scanner(fixtureContext(home.home()), {contentsRecipe("r", {"~/a"})});
  // `{}` passes an empty progress callback, which the scan has to accept without calling it.
  std::vector<Finding> findings = scanner.scan({}, [] { return false; });
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].items.size(), 1u);
  EXPECT_EQ(scanner.recipes().size(), 1u);
  EXPECT_EQ(scanner.context().home, home.home().string());
}

TEST(Scanner, CancelledScanStillReturnsEveryFindingWithPartialSizes) {
  TempHome home;
  home.file("small/tree/f", kPayload);
  // More than 1024 entries: the walk stops at its first cancellation check.
  for (int i = 0; i < 1500; ++i) home.file("large/tree/f" + std::to_string(i), "x");
  Scanner scanner(fixtureContext(home.home()),
                  {contentsRecipe("small", {"~/small"}), contentsRecipe("large", {"~/large"}),
                   providerRecipe("tool", ProviderID::pnpm)});
  ProgressLog log;
  // Atomic because the scan may ask about cancelling from several threads at once.
  std::atomic<int> asked = 0;
  std::vector<Finding> findings = scanner.scan(log.callback(), [&] {
    ++asked;
    return true;
  });

  ASSERT_EQ(findings.size(), 3u);
  EXPECT_EQ(findings[0].id(), "small");
  EXPECT_EQ(findings[1].id(), "large");
  EXPECT_EQ(findings[2].id(), "tool");
  ASSERT_EQ(findings[0].items.size(), 1u);
  // Cancelling is requested from the start, yet this tree is exact: its walk ends before it
  // reaches a cancellation check.
  EXPECT_EQ(findings[0].items[0].bytes, duBytes(home.path("small/tree")));
  ASSERT_EQ(findings[1].items.size(), 1u);
  // Only bounds are tested here: the walk counted something before it stopped, and less than the
  // whole folder.
  EXPECT_GT(findings[1].items[0].bytes, 0);
  EXPECT_LT(findings[1].items[0].bytes, duBytes(home.path("large/tree")));
  EXPECT_GE(asked.load(), 1);
  // A cancelled recipe still counts as finished, so the progress calls match the three recipes.
  EXPECT_EQ(log.calls.size(), 3u);
}

TEST(Scanner, ClaimPassRunsOverTheWholeScan) {
  TempHome home;
  home.file("c/com.example/top", kPayload);
  home.file("c/com.example/sub/inner", std::string(50000, 'y'));
  const fs::path outer = home.path("c/com.example");
  const fs::path inner = home.path("c/com.example/sub");
  const std::int64_t outerBytes = duBytes(outer);
  const std::int64_t innerBytes = duBytes(inner);
  Scanner scanner(fixtureContext(home.home()),
                  {contentsRecipe("outer", {"~/c"}), globsRecipe("inner", {"~/c/com.example/sub"}),
                   globsRecipe("again", {"~/c/com.example"})});
  std::vector<Finding> findings = scanner.scan({}, [] { return false; });

  ASSERT_EQ(findings.size(), 3u);
  ASSERT_EQ(itemPaths(findings[0]), std::vector<std::string>{outer.string()});
  // The nested folder's bytes are taken from the outer item because another recipe lists them. The
  // three findings then add up to (outerBytes - innerBytes) + innerBytes + 0 = outerBytes, the
  // size on disk.
  EXPECT_EQ(findings[0].items[0].bytes, outerBytes - innerBytes);
  ASSERT_EQ(itemPaths(findings[1]), std::vector<std::string>{inner.string()});
  EXPECT_EQ(findings[1].items[0].bytes, innerBytes);
  // The path the first recipe already lists is gone from the later one.
  EXPECT_TRUE(findings[2].items.empty());
}

TEST(Scanner, WholeCatalogueScanOfAFixtureHome) {
  TempHome home;
  home.file("Library/Caches/com.example.idle/f", kPayload);
  // Planted as a counterexample: the appCaches finding must list the idle application's folder and
  // leave this one out.
  home.file("Library/Caches/com.apple.Safari/f", kPayload);
  const std::vector<Recipe>& catalogue = Catalog::all();
  ScanContext context = ScanContext::make(home.home().string(), std::chrono::system_clock::now(),
                                          std::nullopt, std::set<std::string>{});
  context.inUse = [] { return InUseSnapshot::empty(); };
  context.providers = Providers::lookup();
  Scanner scanner(context, catalogue);
  ProgressLog log;
  std::vector<Finding> findings = scanner.scan(log.callback(), [] { return false; });

  ASSERT_EQ(findings.size(), catalogue.size());
  std::set<std::string> titles;
  std::set<double> fractions;
  for (const auto& [title, fraction] : log.calls) {
    titles.insert(title);
    fractions.insert(fraction);
  }
  EXPECT_EQ(log.calls.size(), catalogue.size());
  // As many distinct fractions as recipes means no step was reported twice. The set is sorted, so
  // its last element is the largest fraction, which must be exactly 1.0.
  EXPECT_EQ(fractions.size(), catalogue.size());
  EXPECT_EQ(*fractions.rbegin(), 1.0);
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    const Finding& finding = findings[i];
    EXPECT_EQ(finding.id(), catalogue[i].id);
    EXPECT_TRUE(titles.contains(catalogue[i].title)) << catalogue[i].title;
    if (catalogue[i].providerID()) {
      // Providers answer for their tools; none of them finds anything in an empty home.
      EXPECT_NE(finding.unavailableReason, "Not available in this version of Quillbay yet.")
          << finding.id();
    } else if (finding.id() == "appCaches") {
      EXPECT_EQ(itemPaths(finding),
                std::vector<std::string>{home.path("Library/Caches/com.example.idle").string()});
    } else {
      // Nothing planted is theirs. A recipe that reads the machine's own /tmp may find what
      // other programs left there (tests running alongside among them), and only that.
      const std::string fixture = home.root().string() + "/";
      // The fixture prefix ends in a slash, so a neighbour in /tmp whose name merely begins with
      // the root's name isn't taken for part of the fixture.
      for (const std::string& path : itemPaths(finding))
        EXPECT_TRUE(path.starts_with("/tmp/") && !path.starts_with(fixture))
            << finding.id() << ": " << path;
    }
  }
}

}  // namespace
}  // namespace quillbay
