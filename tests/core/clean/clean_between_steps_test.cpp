// A clean while the disk changes under it: between any two of its steps a test swaps an item
// for a link, replaces it, grows it or adds a file to it, and checks that nothing the scan did
// not see leaves the disk and that the report says what became of the item.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/clean/cleaner.h"
#include "core/clean/trash_log.h"
#include "core/platform/paths.h"
#include "core/scan/scanner.h"
#include "tests/support/file_checks.h"
#include "tests/support/file_dates.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/recipe_fixtures.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;

// Writes `text` at the end of the file at `path`.
void append(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::app) << text;
}

// Every file's contents and every link's target below `root`, links not followed; the Trash
// lies below it too, so what was moved there still counts as on the disk. The cleaner's own
// records (its data folder, the Trash's notes) are not the user's and are left out.
std::multiset<std::string> everythingBelow(const fs::path& root) {
  std::multiset<std::string> found;
  for (const auto& [path, what] : test::treeOf(root)) {
    if (path.find("/data/") != std::string::npos || path.find("/Quillbay/") != std::string::npos ||
        path.find("/Trash/info/") != std::string::npos)
      continue;
    found.insert(what);
  }
  return found;
}

// What a test does to one item between two steps; what it made that the scan never saw is
// in `unseen` ("file:<contents>" or "link:<target>").
struct Action {
  std::string name;
  std::function<void(const fs::path& item, const fs::path& home)> act;
  // Whether a clean that deletes must leave the item, as no longer what the scan saw.
  bool changesItem = true;
  // Whether a move to the Trash refuses it too (it moves an item whole, changed or not, so
  // only a different entry in its place is refused).
  bool refusedByTheMove = true;
};

std::vector<Action> actions() {
  return {
      {"swap for a link",
       [](const fs::path& item, const fs::path& home) {
         fs::create_directories(home / "aside");
         fs::rename(item, home / "aside" / item.filename());
         fs::create_directory_symlink(home / "elsewhere", item);
       }},
      {"replace",
       [](const fs::path& item, const fs::path& home) {
         fs::create_directories(home / "aside");
         const bool folder = fs::is_directory(item);
         fs::rename(item, home / "aside" / item.filename());
         if (folder) {
           fs::create_directory(item);
           std::ofstream(item / "new") << "replacement";
         } else {
           std::ofstream(item) << "replacement";
         }
       }},
      {"grow",
       [](const fs::path& item, const fs::path&) {
         append(fs::is_directory(item) ? item / "one" : item, "+grown");
       },
       true, false},
      {"add a file",
       [](const fs::path& item, const fs::path&) {
         // Beside a file item, since nothing goes inside a file.
         std::ofstream(fs::is_directory(item) ? item / "added" : fs::path(item.string() + "-added"))
             << "added";
       },
       true, false},
  };
}

class CleanBetweenStepsTest : public ::testing::Test {
 protected:
  CleanBetweenStepsTest() : log_(std::make_shared<TrashLog>(home_.path("data"))) {
    previous_ = TrashLog::shared();
    TrashLog::setShared(log_);
  }
  ~CleanBetweenStepsTest() override { TrashLog::setShared(previous_); }

  // Two items as a scan sees them: the folder cache/a (files one and two) and the file
  // cache/b, dated an hour ago so any change made now is newer.
  std::vector<Finding> scanned(const Recipe& recipe) {
    home_.file("cache/a/one", "one");
    home_.file("cache/a/two", "two");
    home_.file("cache/b", "bee");
    home_.file("elsewhere/precious", "precious");
    for (const char* path : {"cache/a/one", "cache/a/two", "cache/a", "cache/b"})
      test::setModificationDate(home_.path(path), test::secondsAgo(3600));
    Scanner scanner(test::fixtureContext(home_.home()), {recipe});
    return scanner.scan({}, [] { return false; });
  }

  Cleaner cleaner(std::function<void(Cleaner::Step, const fs::path&)> between) {
    Cleaner::Environment environment;
    environment.readFree = [] { return std::optional<std::int64_t>(1'000'000); };
    environment.sleep = [this](std::chrono::nanoseconds pause) { clock_.advance(pause); };
    environment.clock = &clock_;
    environment.between = std::move(between);
    return Cleaner(
        SafetyGuard(home_.home().string()), test::fixtureContext(home_.home()), {},
        [] { return std::set<std::string>(); }, environment);
  }

  test::TempHome home_;
  test::FixedClock clock_;
  std::shared_ptr<TrashLog> log_;
  std::shared_ptr<TrashLog> previous_;
};

// Each action at each step of a clean, by deleting and by moving to the Trash, on a folder
// item and on a file item.
TEST_F(CleanBetweenStepsTest, NothingTheScanDidNotSeeLeavesTheDisk) {
  struct StepCase {
    Cleaner::Step step;
    std::string name;
  };
  const std::vector<StepCase> steps = {{Cleaner::Step::started, "after the re-check"},
                                       {Cleaner::Step::checked, "after the item's checks"},
                                       {Cleaner::Step::removed, "between two removals"},
                                       {Cleaner::Step::beforeMove, "before a move"}};
  int runs = 0;
  for (RemovalMethod method : {RemovalMethod::delete_, RemovalMethod::trash}) {
    for (const StepCase& when : steps) {
      if (when.step == Cleaner::Step::beforeMove && method != RemovalMethod::trash) continue;
      for (const Action& action : actions()) {
        for (const std::string target : {"a", "b"}) {
          // Between two removals comes after the first item: only the second is acted on.
          if (when.step == Cleaner::Step::removed && target == "a") continue;
          SCOPED_TRACE(std::string(method == RemovalMethod::trash ? "trash" : "delete") + ", " +
                       when.name + ", " + action.name + ", item " + target);
          for (const char* left : {"cache", "aside", "elsewhere"}) fs::remove_all(home_.path(left));
          fs::remove_all(platform::homeTrash());
          Recipe recipe = test::globsRecipe("cache", {"~/cache/*"});
          recipe.method = method;
          const std::vector<Finding> findings = scanned(recipe);
          ASSERT_EQ(findings.size(), 1u);
          ASSERT_EQ(findings[0].items.size(), 2u);
          const fs::path item = home_.path("cache/" + target);
          const fs::path other = home_.path(target == "a" ? "cache/b" : "cache/a");

          const auto before = everythingBelow(home_.root());
          std::multiset<std::string> made;  // what the action made, as it was made
          bool acted = false;
          auto between = [&](Cleaner::Step step, const fs::path& path) {
            if (acted || step != when.step) return;
            const bool itsTurn = step == Cleaner::Step::started ||
                                 (step == Cleaner::Step::removed && path == other) || path == item;
            if (!itsTurn) return;
            acted = true;
            action.act(item, home_.home());
            for (const std::string& entry : everythingBelow(home_.root()))
              if (!before.contains(entry)) made.insert(entry);
          };
          // Items in the order a and b, so "between two removals" falls before b.
          std::vector<FindingItem> items = findings[0].items;
          std::sort(items.begin(), items.end(),
                    [](const FindingItem& x, const FindingItem& y) { return x.id < y.id; });
          const CleanReport report = cleaner(between).clean({{recipe, items}});
          ASSERT_TRUE(acted);
          ++runs;

          // What the action made is still on the disk: in place, or in the Trash.
          EXPECT_FALSE(made.empty());
          const auto after = everythingBelow(home_.root());
          for (const std::string& entry : made) EXPECT_TRUE(after.contains(entry)) << entry;
          EXPECT_TRUE(fs::exists(home_.path("elsewhere/precious")));
          // The entry the scan saw, moved aside, is never reached through its old place.
          if (fs::exists(home_.path("aside"))) {
            EXPECT_TRUE(fs::exists(fs::symlink_status(home_.path("aside") / target)));
          }

          const bool refused =
              method == RemovalMethod::trash ? action.refusedByTheMove : action.changesItem;
          const bool itemChanged = action.name != "add a file" || target == "a";
          if (refused && itemChanged) {
            EXPECT_EQ(report.refused, (std::map<std::string, std::string>{
                                          {item.string(), std::string(kChangedSincePreview)}}));
            EXPECT_TRUE(fs::exists(fs::symlink_status(item)));
            ASSERT_EQ(report.lines.size(), 1u);
            EXPECT_EQ(report.lines[0].items, 1);
            EXPECT_EQ(report.lines[0].failed, 1);
          } else {
            EXPECT_TRUE(report.refused.empty());
            EXPECT_FALSE(fs::exists(fs::symlink_status(item)));
            ASSERT_EQ(report.lines.size(), 1u);
            EXPECT_EQ(report.lines[0].items, 2);
          }
          EXPECT_TRUE(report.failures.empty()) << report.failures.begin()->second;
          // The other item was not touched by the action and goes as reviewed.
          EXPECT_FALSE(fs::exists(fs::symlink_status(other)));
        }
      }
    }
  }
  // Deleting: 3 steps; moving: 4; each 4 actions on 2 items, but 1 item between removals.
  EXPECT_EQ(runs, 20 + 28);
}

}  // namespace
}  // namespace quillbay
