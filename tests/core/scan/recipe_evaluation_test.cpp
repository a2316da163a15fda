/*
 * Builds small file trees in a temporary home, runs recipes over them through Scanner, and checks
 * the finding that comes back: its items, its note, its blocking guards or the reason it is
 * unavailable. A test sets up the files and their dates first, then the context that stands for
 * the machine (time, open applications, disk access, files in use), and evaluates last. Most of
 * that context is faked through replaceable fields and functions, but some tests start a real
 * child process to check detection against the live system. Directory order is not defined, so
 * lists of several paths are sorted before they are compared.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/file_status.h"
#include "core/platform/launch_args.h"
#include "core/platform/shell.h"
#include "core/providers/providers.h"
#include "core/scan/catalog.h"
#include "core/scan/item_labels.h"
#include "core/scan/scanner.h"
#include "tests/support/disk_fixtures.h"
#include "tests/support/file_dates.h"
#include "tests/support/recipe_fixtures.h"
#include "tests/support/scoped_launch_arguments.h"
#include "tests/support/temp_home.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that a child gets
// the same environment as the test.
extern char** environ;

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using test::contentsRecipe;
using test::fixtureContext;
using test::globsRecipe;
using test::itemPaths;
using test::providerRecipe;
using test::ScopedLaunchArguments;
using test::TempHome;

// The gate tests compare the whole sentence, so a change of wording in the scanner has to be
// repeated here.
constexpr const char* kFullDiskAccessReason =
    "Can't be read — the system keeps other apps' data private.";

// Enough bytes that the file surely takes disk blocks.
const std::string kBody(6000, 'x');

// Takes its argument by value, so the caller's list keeps its order.
std::vector<std::string> sorted(std::vector<std::string> values) {
  std::sort(values.begin(), values.end());
  return values;
}

// Gives the expected side of a comparison: absolute paths below the temporary home, in the same
// order that sorted() gives the actual ones.
std::vector<std::string> homePaths(const TempHome& home, std::vector<std::string> relative) {
  std::vector<std::string> paths;
  for (const std::string& r : relative) paths.push_back(home.path(r).string());
  return sorted(paths);
}

using test::duBytes;

// Waits (bounded) until the condition holds; false when it never does.
bool waitFor(const std::function<bool()>& condition) {
  // The condition is tried before the first sleep, so one that already holds costs no wait. A
  // thousand tries 10 ms apart give up after about ten seconds, plus the time the condition itself
  // takes.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A child started directly (not through the runner) so the test can look at it while it
// runs; optionally with its standard input opened on a file, which it then holds open.
class Child {
 public:
  // The first argument has to be a path to the program, because posix_spawn does not search PATH.
  // A failed start doesn't throw; callers have to check that pid() is above zero.
  explicit Child(const std::vector<std::string>& argv,
                 const std::optional<fs::path>& stdinFile = std::nullopt) {
    // These pointers borrow the text of argv, which outlives the spawn call. The cast is needed
    // because posix_spawn asks for non-const pointers.
    std::vector<char*> pointers;
    for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
    // The argument list has to end in a null pointer, or the spawn would read past its end.
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file is opened as descriptor 0 inside the child, so the child alone holds it and the
    // test process does not show up as a user of it.
    if (stdinFile) posix_spawn_file_actions_addopen(&actions, 0, stdinFile->c_str(), O_RDONLY, 0);
    if (posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, pointers.data(), environ) != 0) {
      // After a failed spawn the value of pid_ is not defined, so it is set back to the mark for
      // "no child".
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() {
    // This check matters beyond a failed start: kill with 0 signals the whole process group, and
    // with -1 every process the user may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    // The child has to be waited for after the kill, or it would stay in the process table as a
    // zombie.
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// A copy of sleep under a name nobody else runs, started for a minute.
std::unique_ptr<Child> startRenamedSleeper(const TempHome& home, const std::string& name) {
  // Returns null when sleep can't be found, the start fails or the process doesn't show up in
  // time, so callers assert on the result. The child lives as long as the returned pointer.
  std::optional<std::string> sleep = Shell::resolve("sleep");
  if (!sleep) return nullptr;
  fs::copy_file(*sleep, home.path(name));
  // Sets the mode outright, so that the owner can run the copy whatever mode came with it.
  fs::permissions(home.path(name), fs::perms::owner_all);
  auto child = std::make_unique<Child>(std::vector<std::string>{home.path(name).string(), "60"});
  // Returns only once the process lookup sees the name, so a guard checked right afterwards can't
  // miss it. On a timeout the child goes out of scope here and is killed.
  if (child->pid() <= 0 || !waitFor([&] { return Shell::isRunning(name); })) return nullptr;
  return child;
}

// --- Listing folders and patterns -------------------------------------------------------

TEST(RecipeEvaluationContents, ListsEveryEntryHiddenOnesIncludedButNeverDSStore) {
  TempHome home;
  home.file("a/one", kBody);
  home.file("a/.hidden", kBody);
  home.file("a/.DS_Store", kBody);
  home.file("a/sub/inner", kBody);
  home.file("b/two", kBody);
  // A missing folder and a file given as a folder add nothing and are not reported.
  Scanner scanner(fixtureContext(home.home()), {});
  // The folder sub is one item and its inner file is not listed separately. The path "~/a/one" is
  // a file, so it adds nothing, yet the same file still arrives as an entry of "~/a".
  Finding finding = scanner.evaluate(contentsRecipe("r", {"~/a", "~/missing", "~/b", "~/a/one"}));

  EXPECT_EQ(sorted(itemPaths(finding)), homePaths(home, {"a/.hidden", "a/one", "a/sub", "b/two"}));
  // Both the missing folder and the file given as a folder have to leave these fields empty, so a
  // recipe can name places that exist on some machines only.
  EXPECT_FALSE(finding.skippedNote);
  EXPECT_FALSE(finding.unavailableReason);
  EXPECT_TRUE(finding.blockedBy.empty());
  EXPECT_TRUE(finding.kept.empty());
}

TEST(RecipeEvaluationContents, FolderHoldingOnlyDSStoreYieldsNothingAndNoNote) {
  TempHome home;
  home.file("a/.DS_Store", kBody);
  Scanner scanner(fixtureContext(home.home()), {});
  // With skipInUse on, an empty list must not produce a note about zero items left alone.
  Finding finding = scanner.evaluate(contentsRecipe("r", {"~/a"}, {.skipInUse = true}));
  EXPECT_TRUE(finding.items.empty());
  EXPECT_FALSE(finding.skippedNote);
  EXPECT_FALSE(finding.unavailableReason);
}

TEST(RecipeEvaluationContents, CandidateFoundTwiceIsListedOnce) {
  TempHome home;
  home.file("a/one", kBody);
  home.file("a/two", kBody);
  Scanner scanner(fixtureContext(home.home()), {});
  // The first recipe names one folder three times, once with a trailing slash. In the second,
  // "one" is matched four times: once by "*", twice by the doubled brace and once by "o*". Both
  // have to end with the same two items.
  const std::vector<Recipe> recipes = {
      contentsRecipe("folders", {"~/a", "~/a/", "~/a"}),
      globsRecipe("patterns", {"~/a/*", "~/a/{one,one}", "~/a/o*"}),
  };
  for (const Recipe& recipe : recipes) {
    Finding finding = scanner.evaluate(recipe);
    EXPECT_EQ(sorted(itemPaths(finding)), homePaths(home, {"a/one", "a/two"})) << recipe.id;
  }
}

TEST(RecipeEvaluationContents, CandidatesWithoutAllocatedBytesAreLeftOut) {
  TempHome home;
  home.file("a/empty");
  // The link's target does not exist, so there is no content behind it to count.
  fs::create_symlink("missing-target", home.path("a/dangling"));
  home.file("a/full", kBody);
  home.folder("a/hollow/inner/deeper");  // folders take blocks here, but hold nothing
  Scanner scanner(fixtureContext(home.home()), {});
  Finding finding = scanner.evaluate(contentsRecipe("r", {"~/a"}));
  EXPECT_EQ(itemPaths(finding), homePaths(home, {"a/full"}));
}

TEST(RecipeEvaluationItems, ItemCarriesPathLabelShortDetailDuSizeAndNewestDate) {
  TempHome home;
  // Cut to whole seconds so that the date can be compared exactly after a trip through the file
  // system.
  const Date newest = std::chrono::floor<std::chrono::seconds>(test::daysAgo(2));
  fs::path small = home.file("c/data/small", "1");
  fs::path big = home.file("c/data/deep/big", std::string(100000, 'y'));
  // A second name for the same blocks. The size has to count them once, as du does, so a plain sum
  // over the names would be too large.
  fs::create_hard_link(big, home.path("c/data/deep/big-link"));
  ASSERT_TRUE(test::setModificationDate(small, test::daysAgo(5)));
  ASSERT_TRUE(test::setModificationDate(big, newest));
  // The folder name carries the model's owner and name with "--" between the parts, which the
  // label turns into "meta-llama/Llama-3.2-1B".
  home.file("c/models--meta-llama--Llama-3.2-1B/blob", kBody);

  Scanner scanner(fixtureContext(home.home()), {});
  Finding finding = scanner.evaluate(contentsRecipe("r", {"~/c"}));
  // The lookups below rely on exactly two items: once one of them is the data folder, the search
  // for the other can't come up empty.
  ASSERT_EQ(finding.items.size(), 2u);

  const fs::path data = home.path("c/data");
  auto item = std::find_if(finding.items.begin(), finding.items.end(),
                           [&](const FindingItem& i) { return i.url == data; });
  ASSERT_NE(item, finding.items.end());
  EXPECT_EQ(item->id, data.string());
  EXPECT_EQ(item->label, "data");
  EXPECT_EQ(item->detail, "~/c/data");
  EXPECT_EQ(item->bytes, duBytes(data));
  // The files inside are five and two days old, and the folder takes the newer date, not the date
  // of the folder itself, which was made just now.
  EXPECT_EQ(item->modified, newest);
  EXPECT_FALSE(item->token);

  auto model = std::find_if(finding.items.begin(), finding.items.end(),
                            [&](const FindingItem& i) { return i.url != data; });
  EXPECT_EQ(model->label, "meta-llama/Llama-3.2-1B · Hugging Face model");
  EXPECT_EQ(model->bytes, duBytes(*model->url));
}

TEST(RecipeEvaluationItems, DetailIsShortenedOnlyBelowTheHomeFolder) {
  TempHome home;
  // A sibling whose name merely starts with the home folder's name keeps its whole path.
  const fs::path sibling = home.root() / (home.home().filename().string() + "-other");
  fs::create_directories(sibling);
  std::ofstream(sibling / "f") << kBody;
  std::ofstream(home.tmp() / "scratch-1") << kBody;

  Scanner scanner(fixtureContext(home.home()), {});
  // The first pattern is an absolute path outside the home folder. The second uses {T}, which has
  // to lead to the temporary folder of this test.
  Finding finding = scanner.evaluate(globsRecipe("r", {sibling.string() + "/*", "{T}/scratch-*"}));
  std::map<std::string, std::optional<std::string>> details;
  // Keyed by path, because the two items may arrive in either order.
  for (const FindingItem& item : finding.items) details[*item.url] = item.detail;
  EXPECT_EQ(details[(sibling / "f").string()], (sibling / "f").string());
  EXPECT_EQ(details[(home.tmp() / "scratch-1").string()], (home.tmp() / "scratch-1").string());
  // Looking up an absent key in this map would add it with no value and fail the comparisons
  // above, so a size of two here means that no further item was found.
  EXPECT_EQ(details.size(), 2u);
}

TEST(RecipeEvaluationItems, ModificationDateReadsTheEntryItselfAndFailsQuietly) {
  TempHome home;
  const Date date = std::chrono::floor<std::chrono::seconds>(test::daysAgo(9));
  fs::path file = home.file("f", "x");
  ASSERT_TRUE(test::setModificationDate(file, date));
  // The target is missing on purpose: a read that followed the link would find no file, so getting
  // the date back shows that the link itself was read.
  fs::create_symlink("nowhere", home.path("link"));
  ASSERT_TRUE(test::setModificationDate(home.path("link"), date));

  EXPECT_EQ(Scanner::modificationDate(file), date);
  EXPECT_EQ(Scanner::modificationDate(home.path("link")), date);
  // A missing entry gives no date instead of an error.
  EXPECT_FALSE(Scanner::modificationDate(home.path("absent")));
}

TEST(RecipeEvaluationItems, MakeItemFallsBackToTheFileDateWhenTheMeasureHasNone) {
  TempHome home;
  const Date date = std::chrono::floor<std::chrono::seconds>(test::daysAgo(3));
  fs::path file = home.file("f", "x");
  ASSERT_TRUE(test::setModificationDate(file, date));
  DiskUsage::Measure measure;
  // The measure has a size but no date. The item has to keep the 512 bytes as given and take just
  // the date from the file.
  measure.allocated = 512;
  FindingItem item = Scanner::makeItem(file, measure, home.home().string());
  EXPECT_EQ(item.modified, date);
  EXPECT_EQ(item.bytes, 512);
  // With no date in the measure and no file at the path, the item is still made, without a date.
  EXPECT_FALSE(Scanner::makeItem(home.path("absent"), {}, home.home().string()).modified);
}

// The entry an item records is the one the measure's walk saw; only a measure without one
// sends makeItem to the path to look again.
TEST(RecipeEvaluationItems, MakeItemRecordsTheEntryTheMeasureSaw) {
  TempHome home;
  const fs::path file = home.file("f", "x");
  // The file was created just above, so its status can be used without a check.
  const platform::FileIdentity now = platform::identityOf(*platform::linkStatus(file));
  DiskUsage::Measure seen;
  // An identity the path does not have, so the result shows which source was used. If the file had
  // inode 41, the measure would say 42, and the item has to record 42.
  seen.entry = platform::FileIdentity{now.device, now.inode + 1};
  struct Case {
    const char* what;
    fs::path path;
    DiskUsage::Measure measure;
    std::optional<platform::FileIdentity> expected;
  };
  const std::vector<Case> cases = {
      {"the walk's entry, not the path's now", file, seen, seen.entry},
      {"no entry in the measure: the path's", file, {}, now},
      {"no entry and nothing there", home.path("absent"), {}, std::nullopt},
      {"the measure of the path itself", file, DiskUsage::measure(file), now},
  };
  for (const Case& c : cases) {
    // Names the case in a failure message, since all cases share one expectation.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Scanner::makeItem(c.path, c.measure, home.home().string()).entry, c.expected);
  }
}

// --- Content options ----------------------------------------------------------------------

TEST(RecipeEvaluationOptions, NameFiltersKeepOnlyAndExclude) {
  TempHome home;
  for (const char* name :
       {"com.example.plist", "com.example.app", "com.apple.Safari", "notes.txt", "Homebrew"}) {
    home.file(std::string("n/") + name, kBody);
  }
  struct Case {
    const char* what;
    ContentOptions options;
    std::vector<std::string> expected;
  };
  // Names that match keep or exclude are dropped, and only drops the names that don't match. In
  // the third case com.example.plist fits both patterns, and keep wins: the three "com." names
  // shrink to two. In the last case "homebrew" does not match "Homebrew", so all five stay.
  const std::vector<Case> cases = {
      {"keep",
       {.keep = {"*.plist"}},
       {"Homebrew", "com.apple.Safari", "com.example.app", "notes.txt"}},
      {"only", {.only = {"com.*"}}, {"com.apple.Safari", "com.example.app", "com.example.plist"}},
      {"keep before only",
       {.keep = {"*.plist"}, .only = {"com.*"}},
       {"com.apple.Safari", "com.example.app"}},
      {"exclude",
       {.exclude = {"com.apple.*", "Homebrew"}},
       {"com.example.app", "com.example.plist", "notes.txt"}},
      {"case sensitive",
       {.exclude = {"homebrew"}},
       {"Homebrew", "com.apple.Safari", "com.example.app", "com.example.plist", "notes.txt"}},
  };
  Scanner scanner(fixtureContext(home.home()), {});
  for (const Case& c : cases) {
    Finding finding = scanner.evaluate(contentsRecipe("r", {"~/n"}, c.options));
    std::vector<std::string> expected;
    // The cases hold bare names, while items are compared by full path, so the folder is put in
    // front.
    for (const std::string& name : c.expected) expected.push_back("n/" + name);
    EXPECT_EQ(sorted(itemPaths(finding)), homePaths(home, expected)) << c.what;
    // Name filters never leave a trace: nothing kept, no note.
    EXPECT_TRUE(finding.kept.empty()) << c.what;
    EXPECT_FALSE(finding.skippedNote) << c.what;
  }
}

TEST(RecipeEvaluationOptions, ContainerCachesRecipeExcludesByOwningBundleID) {
  TempHome home;
  // All three items end in the same name, Caches, so a filter on the last part of the path could
  // not tell them apart. The container's folder name has to decide.
  home.file("Library/Containers/com.apple.mail/Data/Library/Caches/f", kBody);
  home.file("Library/Containers/com.docker.docker/Data/Library/Caches/f", kBody);
  home.file("Library/Containers/com.example.notes/Data/Library/Caches/f", kBody);
  const Recipe* recipe = Catalog::find("containerCaches");
  // Stops the test here if the catalog has no such recipe, before the pointer is used.
  ASSERT_NE(recipe, nullptr);
  Scanner scanner(fixtureContext(home.home()), {});
  Finding finding = scanner.evaluate(*recipe);
  EXPECT_EQ(itemPaths(finding),
            homePaths(home, {"Library/Containers/com.example.notes/Data/Library/Caches"}));
  // The label too comes from the container, since "Caches" would say nothing to a user.
  EXPECT_EQ(finding.items.at(0).label, "com.example.notes");
}

TEST(RecipeEvaluationOptions, SkipRunningAppsCountsAppsOpenByNameAndByContainer) {
  TempHome home;
  home.file("Library/Caches/com.example.app/f", kBody);
  home.file("Library/Caches/other/f", kBody);
  home.file("Library/Containers/com.example.app/Data/Library/Caches/f", kBody);
  // The open application owns two of the three caches found: one is named after its identifier,
  // the other lies inside its container. Both have to be recognised.
  const std::vector<std::string> patterns = {"~/Library/Caches/*",
                                             "~/Library/Containers/*/Data/Library/Caches"};
  Scanner scanner(fixtureContext(home.home(), {"com.example.app"}), {});

  Finding skipping = scanner.evaluate(globsRecipe("r", patterns, {.skipRunningApps = true}));
  EXPECT_EQ(itemPaths(skipping), homePaths(home, {"Library/Caches/other"}));
  EXPECT_EQ(skipping.skippedNote, "2 skipped because the app is open");
  // Skipped caches are told through the note alone and are not added to the kept list.
  EXPECT_TRUE(skipping.kept.empty());

  // The same context without the option lists all three, so an open application by itself holds
  // nothing back.
  Finding notSkipping = scanner.evaluate(globsRecipe("r", patterns));
  EXPECT_EQ(notSkipping.items.size(), 3u);
  EXPECT_FALSE(notSkipping.skippedNote);
}

TEST(RecipeEvaluationOptions, AppCachesRecipeLeavesOutAppleCachesAndOpenApps) {
  TempHome home;
  for (const char* name :
       {"com.apple.Safari", "Homebrew", "com.example.running", "com.example.idle"})
    home.file(std::string("Library/Caches/") + name + "/f", kBody);
  const Recipe* recipe = Catalog::find("appCaches");
  ASSERT_NE(recipe, nullptr);
  Scanner scanner(fixtureContext(home.home(), {"com.example.running"}), {});
  Finding finding = scanner.evaluate(*recipe);
  EXPECT_EQ(itemPaths(finding), homePaths(home, {"Library/Caches/com.example.idle"}));
  // Of four folders, two are dropped by name and one because its application is open. The note
  // counts just that last one.
  EXPECT_EQ(finding.skippedNote, "1 skipped because the app is open");
}

TEST(RecipeEvaluationOptions, OlderThanDaysKeepsOnlyItemsStrictlyOlderThanTheCutoff) {
  TempHome home;
  // The file ages are set from the context's own time, the one the cutoff is worked out from, so a
  // slow test can't shift an item across the limit.
  ScanContext context = fixtureContext(home.home());
  ASSERT_TRUE(
      test::setModificationDate(home.file("o/days31", kBody), test::daysAgo(31, context.now)));
  ASSERT_TRUE(
      test::setModificationDate(home.file("o/days29", kBody), test::daysAgo(29, context.now)));
  // A folder counts by the newest file inside it, not by its own date.
  ASSERT_TRUE(
      test::setModificationDate(home.file("o/tree/old", kBody), test::daysAgo(40, context.now)));
  // Holds a 40-day-old file and a one-day-old one, so it counts as one day old and is left out.
  ASSERT_TRUE(test::setModificationDate(home.file("o/tree2/old", kBody),
                                        test::daysAgo(40, context.now)));
  ASSERT_TRUE(
      test::setModificationDate(home.file("o/tree2/new", kBody), test::daysAgo(1, context.now)));

  Scanner scanner(context, {});
  // With a limit of 30 days, the 31-day file and the tree whose newest file is 40 days old remain.
  // The 29-day file and tree2 are dropped without a note.
  Finding finding = scanner.evaluate(contentsRecipe("r", {"~/o"}, {.olderThanDays = 30}));
  EXPECT_EQ(sorted(itemPaths(finding)), homePaths(home, {"o/days31", "o/tree"}));
  EXPECT_FALSE(finding.skippedNote);
}

TEST(RecipeEvaluationOptions, KeepNewestHoldsBackTheNewestOfEachFolder) {
  TempHome home;
  // One moment serves for all dates, so the files in k3 get exactly equal ones.
  const Date now = std::chrono::system_clock::now();
  ASSERT_TRUE(test::setModificationDate(home.file("k1/a", kBody), test::daysAgo(4, now)));
  ASSERT_TRUE(test::setModificationDate(home.file("k1/b", kBody), test::daysAgo(3, now)));
  ASSERT_TRUE(test::setModificationDate(home.file("k1/c", kBody), test::daysAgo(2, now)));
  ASSERT_TRUE(test::setModificationDate(home.file("k2/d", kBody), test::daysAgo(1, now)));
  // Equal dates keep path order, so the first by path counts as newest.
  for (const char* name : {"k3/x", "k3/y", "k3/z"})
    ASSERT_TRUE(test::setModificationDate(home.file(name, kBody), test::daysAgo(6, now)));
  // A folder holding no file is never listed, yet as the newest it holds back no other.
  ASSERT_TRUE(test::setModificationDate(home.file("k4/w", kBody), test::daysAgo(5, now)));
  ASSERT_TRUE(test::setModificationDate(home.folder("k4/empty"), test::daysAgo(1, now)));

  Scanner scanner(fixtureContext(home.home()), {});
  // The newest is held back per folder, not over the whole recipe. That takes c from k1, the lone
  // d from k2, x from k3 and the empty folder from k4, which leaves five items.
  Finding finding =
      scanner.evaluate(contentsRecipe("r", {"~/k1", "~/k2", "~/k3", "~/k4"}, {.keepNewest = 1}));
  EXPECT_EQ(sorted(itemPaths(finding)), homePaths(home, {"k1/a", "k1/b", "k3/y", "k3/z", "k4/w"}));
}

TEST(RecipeEvaluationOptions, LeftoverInstallsRecipeKeepsTheTwoNewestVersions) {
  TempHome home;
  const Date now = std::chrono::system_clock::now();
  for (int i = 1; i <= 4; ++i) {
    fs::path file = home.file(".local/share/claude/versions/1.0." + std::to_string(i), kBody);
    // The versions come out 9, 8, 7 and 6 days old, so 1.0.3 and 1.0.4 are the two newest and the
    // older two are offered.
    ASSERT_TRUE(test::setModificationDate(file, test::daysAgo(10 - i, now)));
  }
  const Recipe* recipe = Catalog::find("ai.leftoverInstalls");
  ASSERT_NE(recipe, nullptr);
  Scanner scanner(fixtureContext(home.home()), {});
  EXPECT_EQ(sorted(itemPaths(scanner.evaluate(*recipe))),
            homePaths(home, {".local/share/claude/versions/1.0.1",
                             ".local/share/claude/versions/1.0.2"}));
}

TEST(RecipeEvaluationOptions, GroupByFolderKeepsArrivalOrderPerParent) {
  auto item = [](const char* path) {
    return FindingItem::make(std::nullopt, fs::path(path), path, std::nullopt, 1);
  };
  // The last item has no path and so no parent folder. It has to be left out of the groups instead
  // of landing under an empty key.
  auto groups =
      Scanner::groupByFolder({item("/a/x"), item("/b/y"), item("/a/z"),
                              FindingItem::make("tool", std::nullopt, "tool", std::nullopt, 1)});
  ASSERT_EQ(groups.size(), 2u);
  ASSERT_EQ(groups["/a"].size(), 2u);
  EXPECT_EQ(groups["/a"][0].id, "/a/x");
  // x stays before z although an item of another folder came between them.
  EXPECT_EQ(groups["/a"][1].id, "/a/z");
  EXPECT_EQ(groups["/b"].at(0).id, "/b/y");
}

// --- Files in use --------------------------------------------------------------------------

TEST(RecipeEvaluationInUse, SkipInUseDropsItemsTheSnapshotReportsAndCountsThem) {
  TempHome home;
  // Together with the application's folder this makes six candidates: five here, since dir counts
  // as one, and one more below.
  for (const char* name : {"u/a", "u/b", "u/c", "u/d", "u/dir/inner"}) home.file(name, kBody);
  home.file("u/com.example.app/f", kBody);
  // The field open lists paths below the home folder that a process is said to hold. The field
  // unknown marks a snapshot that could not tell what is open.
  struct Case {
    const char* what;
    std::vector<std::string> open;
    bool unknown;
    bool skipRunningApps;
    std::vector<std::string> expected;
    std::optional<std::string> note;
  };
  // An open file counts against the item that contains it, so dir goes because of dir/inner. An
  // item dropped for its open application is not counted again as in use: six less one less one
  // leaves four. An unknown picture holds back all six, since none can be shown to be free.
  const std::vector<Case> cases = {
      {"one",
       {"u/a"},
       false,
       false,
       {"u/b", "u/c", "u/com.example.app", "u/d", "u/dir"},
       "1 left alone because a running process is using it"},
      {"three, one inside a folder",
       {"u/a", "u/b", "u/dir/inner"},
       false,
       false,
       {"u/c", "u/com.example.app", "u/d"},
       "3 left alone because a running process is using them"},
      {"both counts",
       {"u/a"},
       false,
       true,
       {"u/b", "u/c", "u/d", "u/dir"},
       "1 skipped because the app is open · 1 left alone because a running process is using it"},
      {"unknown picture",
       {},
       true,
       false,
       {},
       "6 left alone because a running process is using them"},
  };
  for (const Case& c : cases) {
    // The application is open in all the cases, but its folder is dropped for that reason only
    // where skipRunningApps is set.
    ScanContext context = fixtureContext(home.home(), {"com.example.app"});
    std::vector<std::string> open;
    for (const std::string& r : c.open) open.push_back(home.path(r).string());
    // Shared, because the function below is copied into the context, and each copy has to add to
    // the same count.
    auto calls = std::make_shared<std::atomic<int>>(0);
    context.inUse = [open, c, calls] {
      ++*calls;
      return InUseSnapshot::make(open, {}, c.unknown);
    };
    Scanner scanner(context, {});
    Finding finding = scanner.evaluate(
        contentsRecipe("r", {"~/u"}, {.skipRunningApps = c.skipRunningApps, .skipInUse = true}));
    EXPECT_EQ(sorted(itemPaths(finding)), homePaths(home, c.expected)) << c.what;
    EXPECT_EQ(finding.skippedNote, c.note) << c.what;
    // One snapshot serves the whole evaluation. Asking again per item would be slow and could give
    // answers from different moments.
    EXPECT_EQ(calls->load(), 1) << c.what;
  }
}

TEST(RecipeEvaluationInUse, InUseIsAskedOnlyWhenSkipInUseIsSetAndItemsRemain) {
  TempHome home;
  home.file("u/a", kBody);
  home.folder("empty");
  ScanContext context = fixtureContext(home.home());
  auto calls = std::make_shared<std::atomic<int>>(0);
  context.inUse = [calls] {
    ++*calls;
    // An unknown snapshot would hold back u/a if it were applied, so the one item found below is a
    // second sign that it was not.
    return InUseSnapshot::make({}, {}, true);
  };
  Scanner scanner(context, {});
  EXPECT_EQ(scanner.evaluate(contentsRecipe("r", {"~/u"})).items.size(), 1u);
  EXPECT_TRUE(
      scanner.evaluate(contentsRecipe("r", {"~/empty"}, {.skipInUse = true})).items.empty());
  // The first recipe doesn't ask for the check and the second has nothing left to check. Neither
  // pays for a look at the running processes.
  EXPECT_EQ(calls->load(), 0);
}

TEST(RecipeEvaluationInUse, ScratchRecipeLeavesOutOldFoldersInUse) {
  TempHome home;
  ScanContext context = fixtureContext(home.home());
  for (const char* name : {"claude-old", "claude-held", "codex-new"}) {
    fs::create_directories(home.tmp() / name);
    std::ofstream(home.tmp() / name / "f") << kBody;
  }
  ASSERT_TRUE(
      test::setModificationDate(home.tmp() / "claude-old" / "f", test::daysAgo(5, context.now)));
  ASSERT_TRUE(
      test::setModificationDate(home.tmp() / "claude-held" / "f", test::daysAgo(5, context.now)));
  ASSERT_TRUE(
      test::setModificationDate(home.tmp() / "codex-new" / "f", test::daysAgo(1, context.now)));
  const std::string held = (home.tmp() / "claude-held" / "f").string();
  // Just one file inside claude-held is reported open, which has to hold back the folder as a
  // whole.
  context.inUse = [held] { return InUseSnapshot::make({held}, {}, false); };

  const Recipe* recipe = Catalog::find("ai.scratch");
  ASSERT_NE(recipe, nullptr);
  Finding finding = Scanner(context, {}).evaluate(*recipe);
  EXPECT_EQ(itemPaths(finding), std::vector<std::string>{(home.tmp() / "claude-old").string()});
  // codex-new is dropped for its age, before use matters, so the count is one and not two.
  EXPECT_EQ(finding.skippedNote, "1 left alone because a running process is using it");
}

// What the safety guard would refuse of a path or its owner is never offered: a protected
// folder, and in the shared /tmp (TMPDIR unset) another user's entry, while the user's own
// entries there are offered. An item reached through a link is still offered, to be refused
// with its reason at removal.
TEST(RecipeEvaluationSafety, NothingTheGuardWouldRefuseIsOffered) {
  TempHome home;
  home.file(".ssh/id_ed25519", kBody);
  home.file("notes/a", kBody);
  fs::create_symlink(home.path("notes"), home.path("link"));
  // Both the protected folder and the file inside it are asked for, and neither may appear. The
  // entry below link keeps the path it was found by, link/a, and is not rewritten to notes/a.
  Scanner scanner(fixtureContext(home.home()), {});
  EXPECT_EQ(sorted(itemPaths(
                scanner.evaluate(globsRecipe("r", {"~/.ssh", "~/.ssh/*", "~/notes", "~/link/*"})))),
            homePaths(home, {"link/a", "notes"}));

  test::SystemTmp tmp;
  const Date now = std::chrono::system_clock::now();
  const fs::path own = tmp.folder("claude-");
  std::ofstream(own / "f") << kBody;
  ASSERT_TRUE(test::setModificationDate(own / "f", test::daysAgo(5, now)));
  std::optional<fs::path> theirs;
  // Giving a folder to another user needs root. Without it this half of the test is left out and
  // the user's own entry is still checked.
  if (::geteuid() == 0) {
    theirs = tmp.folder("claude-");
    std::ofstream(*theirs / "f") << kBody;
    ASSERT_TRUE(test::setModificationDate(*theirs / "f", test::daysAgo(5, now)));
    // Just the folder changes owner, not the file inside, so the owner of the entry itself has to
    // decide. It comes last, after the file is written and dated.
    ASSERT_EQ(::chown(theirs->c_str(), 65534, 65534), 0);  // nobody
  }
  const Finding scratch =
      Scanner(fixtureContext(home.home()), {}).evaluate(*Catalog::find("ai.scratch"));
  const std::vector<std::string> paths = itemPaths(scratch);
  // The shared folder may hold entries from other programs, so the test looks for its own paths
  // and does not compare the whole list.
  EXPECT_NE(std::find(paths.begin(), paths.end(), own.string()), paths.end());
  if (theirs) {
    EXPECT_EQ(std::find(paths.begin(), paths.end(), theirs->string()), paths.end());
  }
}

TEST(RecipeEvaluationInUse, DefaultInUseSeesAFileARealChildHoldsOpen) {
  TempHome home;
  fs::path held = home.file("r/held.bin", kBody);
  home.file("r/free.bin", kBody);
  std::optional<std::string> sleep = Shell::resolve("sleep");
  ASSERT_TRUE(sleep);
  // The child does nothing but sleep. What matters is that its standard input is held.bin, which
  // stays open until child is destroyed at the end of the test.
  Child child({*sleep, "60"}, held);
  ASSERT_GT(child.pid(), 0);
  // On Linux this link names the file that the process has open as its standard input.
  const fs::path descriptor = fs::path("/proc") / std::to_string(child.pid()) / "fd" / "0";
  // Waits until the descriptor really points to the file. The overload with an error code makes a
  // link that can't be read count as "not yet" instead of throwing.
  ASSERT_TRUE(waitFor([&] {
    std::error_code error;
    return fs::read_symlink(descriptor, error) == held;
  }));

  // The process-wide snapshot may hold a capture from before the child started.
  InUseSnapshot::resetCacheForTesting();
  // The context keeps the in-use function that make() gave it, so this run goes through real
  // process inspection and not a fake.
  ScanContext context = ScanContext::make(home.home().string(), std::chrono::system_clock::now(),
                                          std::nullopt, std::set<std::string>{});
  Finding finding =
      Scanner(context, {}).evaluate(contentsRecipe("r", {"~/r"}, {.skipInUse = true}));
  EXPECT_EQ(itemPaths(finding), homePaths(home, {"r/free.bin"}));
  EXPECT_EQ(finding.skippedNote, "1 left alone because a running process is using it");
}

// --- Guards and the Full Disk Access gate --------------------------------------------------

TEST(RecipeEvaluationGuards, BlockingGuardsAreThoseRunningInTheGivenOrder) {
  TempHome home;
  // The process number keeps test runs at the same time from seeing each other's sleeper.
  const std::string running = "qbguard" + std::to_string(::getpid());
  std::unique_ptr<Child> child = startRenamedSleeper(home, running);
  ASSERT_TRUE(child);
  const RunningGuard openApp = RunningGuard::forBundleID("com.example.open", "Open");
  const RunningGuard closedApp = RunningGuard::forBundleID("com.example.closed", "Closed");
  const RunningGuard liveProcess = RunningGuard::forProcess(running, "a running sleeper");
  // Differs from the live name by one letter at the end, so a loose match of one name against the
  // other would wrongly block.
  const RunningGuard deadProcess = RunningGuard::forProcess(running + "x", "nobody");
  ScanContext context = fixtureContext(home.home(), {"com.example.open"});

  // Two of the four are running and come back in the order given, with the process ahead of the
  // application. The evaluation further down passes them the other way round and expects that
  // order.
  EXPECT_EQ(Scanner::blockingGuards({closedApp, liveProcess, deadProcess, openApp}, context),
            (std::vector<RunningGuard>{liveProcess, openApp}));
  EXPECT_TRUE(Scanner::blockingGuards({}, context).empty());

  // A blocked recipe still lists its items; the guards travel with the finding.
  home.file("g/f", kBody);
  Finding finding =
      Scanner(context, {})
          .evaluate(contentsRecipe("r", {"~/g"}, {}, {openApp, closedApp, liveProcess}));
  EXPECT_EQ(finding.blockedBy, (std::vector<RunningGuard>{openApp, liveProcess}));
  EXPECT_EQ(finding.items.size(), 1u);
  // An item was found, so it is the guards that make the finding not actionable.
  EXPECT_FALSE(finding.isActionable());
}

TEST(RecipeEvaluationGuards, FullDiskAccessGateWinsOverGuardsAndListsNothing) {
  TempHome home;
  const std::string running = "qbfda" + std::to_string(::getpid());
  std::unique_ptr<Child> child = startRenamedSleeper(home, running);
  ASSERT_TRUE(child);
  home.file("Library/Containers/com.example.notes/Data/Library/Caches/f", kBody);
  const RunningGuard guard = RunningGuard::forProcess(running, "a running sleeper");
  // The recipe has a file to list, a guard that is running and the in-use check switched on. Each
  // would leave a trace in the finding, so their absence shows that the gate ended the evaluation
  // first.
  const Recipe recipe =
      contentsRecipe("r", {"~/Library/Containers/com.example.notes/Data/Library/Caches"},
                     {.skipInUse = true}, {guard});

  ScanContext denied = fixtureContext(home.home());
  denied.fullDiskAccess = false;
  auto calls = std::make_shared<std::atomic<int>>(0);
  denied.inUse = [calls] {
    ++*calls;
    return InUseSnapshot::empty();
  };
  Finding refused = Scanner(denied, {}).evaluate(recipe);
  EXPECT_EQ(refused.unavailableReason, kFullDiskAccessReason);
  EXPECT_TRUE(refused.items.empty());
  EXPECT_TRUE(refused.blockedBy.empty());
  EXPECT_FALSE(refused.skippedNote);
  // The gate comes before the look at open files, which would be wasted work for a recipe that
  // can't be read.
  EXPECT_EQ(calls->load(), 0);

  // With access the same recipe lists its item and reports the guard, so the empty result above
  // came from the gate alone.
  Finding granted = Scanner(fixtureContext(home.home()), {}).evaluate(recipe);
  EXPECT_FALSE(granted.unavailableReason);
  EXPECT_EQ(granted.items.size(), 1u);
  EXPECT_EQ(granted.blockedBy, std::vector<RunningGuard>{guard});
}

TEST(RecipeEvaluationGuards, NoPromptsGatesDownloadsOnlyWithoutAccess) {
  TempHome home;
  home.file("Downloads/Old/f", kBody);
  const Recipe recipe = contentsRecipe("r", {"~/Downloads/Old"});
  ScanContext denied = fixtureContext(home.home());
  denied.fullDiskAccess = false;
  {
    // Stands in for the command line until the end of this block, so the arguments set after it
    // start from the real ones again.
    ScopedLaunchArguments args({"quillbay", "--no-prompts"});
    // The flag by itself doesn't refuse the folder: with access, the next line still gets its
    // item.
    EXPECT_EQ(Scanner(denied, {}).evaluate(recipe).unavailableReason, kFullDiskAccessReason);
    EXPECT_EQ(Scanner(fixtureContext(home.home()), {}).evaluate(recipe).items.size(), 1u);
  }
  ScopedLaunchArguments args({"quillbay"});
  // Without the flag the scan goes ahead although access is denied, and lists the item.
  Finding finding = Scanner(denied, {}).evaluate(recipe);
  EXPECT_FALSE(finding.unavailableReason);
  EXPECT_EQ(finding.items.size(), 1u);
}

TEST(RecipeEvaluationGuards, NeedsFullDiskAccessLooksAtTheUnexpandedStrings) {
  struct Case {
    Recipe recipe;
    bool withoutNoPrompts;
    bool withNoPrompts;
  };
  // Paths inside a container or a group container need access with or without the flag, but the
  // bare Containers folder does not. Downloads, Desktop and Documents need it just with the flag.
  // One such path is enough, as in "downloads". The absolute path doesn't count, because the test
  // is on the text with "~" still in it.
  const std::vector<Case> cases = {
      {contentsRecipe("caches", {"~/Library/Caches"}), false, false},
      {contentsRecipe("container", {"~/Library/Containers/x/Data"}), true, true},
      {globsRecipe("group", {"~/Library/Group Containers/*/Caches"}), true, true},
      {contentsRecipe("bare containers", {"~/Library/Containers"}), false, false},
      {contentsRecipe("downloads", {"~/Library/Caches", "~/Downloads/Old"}), false, true},
      {globsRecipe("desktop", {"~/Desktop/*.png"}), false, true},
      {globsRecipe("documents", {"~/Documents"}), false, true},
      {contentsRecipe("absolute documents", {"/home/ann/Documents"}), false, false},
      {providerRecipe("provider", ProviderID::docker), false, false},
  };
  for (const Case& c : cases) {
    {
      // The inner block ends these arguments before the second set is put in place.
      ScopedLaunchArguments args({"quillbay"});
      EXPECT_EQ(Scanner::needsFullDiskAccess(c.recipe), c.withoutNoPrompts) << c.recipe.id;
    }
    ScopedLaunchArguments args({"quillbay", "--no-prompts"});
    EXPECT_EQ(Scanner::needsFullDiskAccess(c.recipe), c.withNoPrompts) << c.recipe.id;
  }
}

// --- Provider recipes ----------------------------------------------------------------------

// Returns a fixed finding and records what it was asked.
class FakeProvider : public CleanupProvider {
 public:
  // Shared with the test, because the scanner builds the provider itself through a factory and the
  // test has no other way to reach it.
  struct Seen {
    std::string recipeID;
    std::string home;
  };
  explicit FakeProvider(std::shared_ptr<Seen> seen) : seen_(std::move(seen)) {}

  // The method is const but can still record what it saw, since it writes through the shared
  // pointer and not to its own fields.
  Finding scan(const Recipe& recipe, const ScanContext& context) const override {
    seen_->recipeID = recipe.id;
    seen_->home = context.home;
    // One item for each way an identifier can look: bare, already prefixed, taken from a path, and
    // one that starts with the same letters but has no colon.
    std::vector<FindingItem> items = {
        FindingItem::make("abc", std::nullopt, "plain", std::nullopt, 30),
        FindingItem::make("docker:def", std::nullopt, "prefixed", std::nullopt, 20),
        FindingItem::make(std::nullopt, fs::path("/x/y"), "with url", std::nullopt, 10),
        FindingItem::make("dockerxyz", std::nullopt, "look-alike", std::nullopt, 0),
    };
    std::vector<FindingItem> kept = {FindingItem::make("k", std::nullopt, "kept", std::nullopt, 5)};
    // Names a guard of its own, which the scanner has to replace with those of the recipe.
    return Finding(recipe, items, {RunningGuard::forBundleID("set.by.provider", "Provider")},
                   "provider note", std::nullopt, kept);
  }
  std::map<std::string, std::string> clean(
      const std::vector<FindingItem>&, const ScanContext&,
      const std::function<void(const std::string&)>&) const override {
    // These tests scan and don't clean, so an empty result is enough.
    return {};
  }

 private:
  std::shared_ptr<Seen> seen_;
};

TEST(RecipeEvaluationProvider, ItemsAreNamespacedAndGuardsReplaceTheProvidersBlockedBy) {
  TempHome home;
  auto seen = std::make_shared<FakeProvider::Seen>();
  const RunningGuard guard = RunningGuard::forBundleID("com.example.guard", "Guard");
  ScanContext context = fixtureContext(home.home(), {"com.example.guard"});
  // The factory holds the shared record, so each provider it makes reports to the same place.
  context.providers = test::fakeProviders(
      {{ProviderID::docker, [seen] { return std::make_unique<FakeProvider>(seen); }}});
  // Provider recipes never need Full Disk Access.
  context.fullDiskAccess = false;
  Scanner scanner(context, {});

  Finding guarded = scanner.evaluate(providerRecipe("docker", ProviderID::docker, {guard}));
  EXPECT_EQ(seen->recipeID, "docker");
  EXPECT_EQ(seen->home, home.home().string());
  std::vector<std::string> ids;
  for (const FindingItem& item : guarded.items) ids.push_back(item.id);
  // The bare identifier and the look-alike gain "docker:", the prefixed one is left alone, and the
  // item with a path keeps that path as its identifier.
  EXPECT_EQ(ids,
            (std::vector<std::string>{"docker:abc", "docker:def", "/x/y", "docker:dockerxyz"}));
  EXPECT_EQ(guarded.blockedBy, std::vector<RunningGuard>{guard});
  EXPECT_EQ(guarded.skippedNote, "provider note");
  EXPECT_FALSE(guarded.unavailableReason);
  ASSERT_EQ(guarded.kept.size(), 1u);
  // Kept items pass through unchanged: "k" gets no prefix.
  EXPECT_EQ(guarded.kept[0].id, "k");

  // With no guard in the recipe the list is empty, although the provider returned one.
  Finding unguarded = scanner.evaluate(providerRecipe("docker", ProviderID::docker));
  EXPECT_TRUE(unguarded.blockedBy.empty());
}

TEST(RecipeEvaluationProvider, NamespaceIDsPrefixesOnlyUrlLessItemsNotYetPrefixed) {
  const std::vector<FindingItem> items = {
      FindingItem::make("abc", std::nullopt, "a", std::nullopt, 1),
      FindingItem::make("docker:abc", std::nullopt, "b", std::nullopt, 1),
      FindingItem::make("dockerImages:abc", std::nullopt, "c", std::nullopt, 1),
      FindingItem::make(std::nullopt, fs::path("/p/q"), "d", std::nullopt, 1),
  };
  std::vector<std::string> ids;
  for (const FindingItem& item : Scanner::namespaceIDs(items, "docker")) ids.push_back(item.id);
  // The prefix has to match up to the colon, so "dockerImages:abc" is still prefixed. The first
  // two inputs end up with the same identifier and both stay, because this step renames and
  // doesn't remove duplicates.
  EXPECT_EQ(ids, (std::vector<std::string>{"docker:abc", "docker:abc", "docker:dockerImages:abc",
                                           "/p/q"}));
}

TEST(RecipeEvaluationProvider, AMissingToolComesBackAsTheProvidersUnavailableReason) {
  TempHome home;
  const Recipe* recipe = Catalog::find("pnpm");
  ASSERT_NE(recipe, nullptr);
  // The expected reason depends on the tool being absent, so a machine that has it skips the test
  // instead of failing.
  if (Shell::resolve("pnpm")) GTEST_SKIP() << "pnpm is installed here";
  Finding finding = Scanner(fixtureContext(home.home()), {}).evaluate(*recipe);
  EXPECT_EQ(finding.id(), "pnpm");
  EXPECT_TRUE(finding.items.empty());
  // A missing tool is reported as a reason in an otherwise empty finding, not as an error.
  EXPECT_EQ(finding.unavailableReason, "pnpm isn't installed.");
}

}  // namespace
}  // namespace quillbay
