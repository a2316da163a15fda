/*
 * Runs the provider's scan and clean against real git repositories in a temporary home, and swaps
 * in a scripted command runner where the exact git arguments, or the absence of a git call, is the
 * point. The base fixture builds a repository with three worktrees; a scan returns a Finding whose
 * items are then handed to clean. Both steps read the shared context, so a test that replaces its
 * in-use function between them imitates a worktree being opened in the meantime. The second
 * fixture adds programs to the repository's own settings and checks that neither step starts them.
 */
#include "core/providers/worktrees_provider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "core/platform/defaults.h"
#include "core/scan/git_command.h"
#include "tests/support/fake_runner.h"
#include "tests/support/git_fixtures.h"
#include "tests/support/recipe_fixtures.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test::git;
using test::GitRepo;

// The failure text clean() gives both for a worktree that turns out to be open and for a snapshot
// that cannot tell what is open.
constexpr const char* kOpenedSinceScan =
    "Opened in a terminal or agent since the scan — left alone";
// The scripted runner matches whole argument lists, so this has to equal the provider's query word
// for word. The pattern takes in filter.evil.clean and filter.lfs.process, but not
// filter.evil.required.
const std::vector<std::string> kFilterQuery = {"config", "--show-scope", "--name-only",
                                               "--get-regexp", R"(^filter\..*\.(clean|process)$)"};

// The pointer leads into the vector passed in, so callers keep the Finding in a local variable for
// as long as they use it. Null means that no item has this path as its id.
const FindingItem* findItem(const std::vector<FindingItem>& items, const fs::path& path) {
  auto it = std::find_if(items.begin(), items.end(),
                         [&](const FindingItem& item) { return item.id == path.string(); });
  return it == items.end() ? nullptr : &*it;
}

// Keeps the order of the items, so that tests can compare the sort order as well as the content.
std::vector<std::string> ids(const std::vector<FindingItem>& items) {
  std::vector<std::string> result;
  for (const FindingItem& item : items) result.push_back(item.id);
  return result;
}

// A repository under ~/code with worktrees outside it: two clean (one on a branch, one on a
// detached head) and one with uncommitted edits.
class WorktreesProviderTest : public ::testing::Test {
 protected:
  // The single edited file in the dirty worktree is what later gives the count in "1 uncommitted
  // change". The other two are left as git checked them out.
  WorktreesProviderTest() : repo_(home_.path("code/app")) {
    clean_ = repo_.addWorktree(home_.path("wt/clean"), "feature");
    detached_ = repo_.addDetachedWorktree(home_.path("wt/detached"));
    dirty_ = repo_.addWorktree(home_.path("wt/dirty"), "edits");
    test::writeFile(dirty_ / "README.md", "Changed.\n");
    context_ = test::fixtureContext(home_.home());
  }

  // Reads context_ at the moment of the call, so a test has to replace context_.inUse before it
  // scans.
  Finding scan(const WorktreesProvider& provider = WorktreesProvider()) {
    return provider.scan(recipe_, context_);
  }

  // Declared first because repo_ is built from a path inside it. Members are destroyed in reverse
  // order, so the home also outlives the repository.
  test::TempHome home_;
  GitRepo repo_;
  fs::path clean_, detached_, dirty_;
  Recipe recipe_ = test::providerRecipe("ai.worktrees", ProviderID::worktrees);
  ScanContext context_;
};

TEST_F(WorktreesProviderTest, OffersCleanWorktreesAndKeepsTheRestWithTheirReason) {
  const Finding finding = scan();
  EXPECT_EQ(finding.id(), "ai.worktrees");
  EXPECT_FALSE(finding.unavailableReason.has_value());
  EXPECT_FALSE(finding.skippedNote.has_value());
  EXPECT_TRUE(finding.blockedBy.empty());

  ASSERT_EQ(finding.items.size(), 2u);
  const FindingItem* clean = findItem(finding.items, clean_);
  ASSERT_NE(clean, nullptr);
  EXPECT_EQ(clean->url, clean_);
  EXPECT_EQ(clean->label, "clean · feature");
  EXPECT_EQ(clean->detail,
            "Nothing uncommitted. The branch feature stays in app; only this folder goes.");
  // The token carries the main repository's folder from scan to clean. The removal runs git there,
  // since the worktree itself is about to disappear.
  EXPECT_EQ(clean->token, repo_.folder().string());
  EXPECT_GT(clean->bytes, 0);
  EXPECT_TRUE(clean->modified.has_value());

  // A detached head has no branch name, so the label is the folder name alone and the sentence
  // speaks of "the branch" without naming one.
  const FindingItem* detached = findItem(finding.items, detached_);
  ASSERT_NE(detached, nullptr);
  EXPECT_EQ(detached->label, "detached");
  EXPECT_EQ(detached->detail,
            "Nothing uncommitted. The branch stays in app; only this folder goes.");

  // Worktrees that are not offered are still reported, with the reason in detail. The dirty one
  // therefore counts here and not among the items.
  ASSERT_EQ(finding.kept.size(), 1u);
  EXPECT_EQ(finding.kept[0].id, dirty_.string());
  EXPECT_EQ(finding.kept[0].label, "dirty · edits");
  EXPECT_EQ(finding.kept[0].detail, "1 uncommitted change — commit or stash them first.");
  EXPECT_EQ(finding.kept[0].token, repo_.folder().string());
}

TEST_F(WorktreesProviderTest, ItemsComeLargestFirst) {
  // 2 << 20 is 2,097,152 bytes, enough to put this worktree ahead of the clean one. Committed on
  // the detached head alone, the file would leave a commit on no branch and the worktree would be
  // kept; the new branch "big" takes hold of that commit.
  GitRepo::commitFile(detached_, "big.bin", std::string(2 << 20, 'x'));
  git({"-C", detached_.string(), "switch", "-q", "-c", "big"});  // keeps it clean
  const Finding finding = scan();
  EXPECT_EQ(ids(finding.items), (std::vector<std::string>{detached_.string(), clean_.string()}));
  EXPECT_EQ(finding.items[0].label, "detached · big");
}

TEST_F(WorktreesProviderTest, WithoutGitNothingIsOffered) {
  std::atomic<int> snapshots = 0;
  context_.inUse = [&] {
    ++snapshots;
    return InUseSnapshot::empty();
  };
  // The injected lookup finds no program under any name, which stands for a machine without git.
  // The counter staying at 0 shows that this is settled before a snapshot of open files is taken.
  const Finding finding =
      scan(WorktreesProvider([](const std::string&) { return std::optional<std::string>(); }));
  EXPECT_EQ(finding.unavailableReason, "git isn't installed");
  EXPECT_TRUE(finding.items.empty());
  EXPECT_TRUE(finding.kept.empty());
  EXPECT_TRUE(finding.blockedBy.empty());
  EXPECT_FALSE(finding.skippedNote.has_value());
  EXPECT_EQ(snapshots, 0);
}

TEST_F(WorktreesProviderTest, TakesOneSnapshotPerScanAndJudgesWithIt) {
  std::atomic<int> snapshots = 0;
  const std::string cleanPath = clean_.string();
  // Three worktrees are judged but the counter must end at 1, so they all see the same picture of
  // what is open. Here the path appears only inside a command line, the second argument, and no
  // open file is listed.
  context_.inUse = [&] {
    ++snapshots;
    return InUseSnapshot::make({}, {"nvim " + cleanPath + "/README.md"}, false);
  };
  const Finding finding = scan();
  EXPECT_EQ(snapshots, 1);
  EXPECT_EQ(ids(finding.items), std::vector<std::string>{detached_.string()});
  const FindingItem* open = findItem(finding.kept, clean_);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->detail, "Open in a terminal, editor or agent right now.");
}

TEST_F(WorktreesProviderTest, RootsComeFromTheProjectRootsDefault) {
  // ~/code is one of the usual project folders, so it is searched while nothing is set.
  EXPECT_EQ(WorktreesProvider::projectRoots(home_.home().string()),
            std::vector<std::string>{home_.path("code").string()});

  // An empty list is not the same as an unset one: it means that no folder is searched, with no
  // return to the usual ones.
  platform::DefaultsStore defaults = platform::DefaultsStore::standard();
  ASSERT_TRUE(defaults.set("projectRoots", nlohmann::json::array()));
  EXPECT_TRUE(WorktreesProvider::projectRoots(home_.home().string()).empty());
  EXPECT_TRUE(scan().items.empty());

  // A list that is set replaces the usual folders. The repository under ~/code drops out although
  // its worktrees lie in ~/wt next to the new one, because the search starts from where
  // repositories are, not from where their worktrees are.
  GitRepo other(home_.path("elsewhere/lib"));
  const fs::path otherWorktree = other.addWorktree(home_.path("wt/lib"), "lib-work");
  ASSERT_TRUE(
      defaults.set("projectRoots", nlohmann::json::array({home_.path("elsewhere").string()})));
  EXPECT_EQ(ids(scan().items), std::vector<std::string>{otherWorktree.string()});
}

TEST_F(WorktreesProviderTest, CleanRemovesTheFolderThroughGitAndLeavesTheBranch) {
  const Finding finding = scan();
  const FindingItem* clean = findItem(finding.items, clean_);
  ASSERT_NE(clean, nullptr);
  std::vector<std::string> steps;
  // The result maps item ids to error texts, so an empty map means that every item passed in was
  // dealt with without an error.
  const auto failures = WorktreesProvider().clean(
      {*clean}, context_, [&](const std::string& step) { steps.push_back(step); });
  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(steps, std::vector<std::string>{"Removing worktree clean · feature"});
  EXPECT_FALSE(fs::exists(clean_));
  EXPECT_TRUE(repo_.hasBranch("feature"));
  // Checks git's own register too, since deleting the folder by hand would leave the entry behind.
  // The newline ends the match at the full path, so a longer path with the same beginning would
  // not count.
  const std::string list = git({"-C", repo_.folder().string(), "worktree", "list", "--porcelain"});
  EXPECT_EQ(list.find(clean_.string() + "\n"), std::string::npos) << list;
  EXPECT_TRUE(fs::exists(detached_));
}

TEST_F(WorktreesProviderTest, CleanRunsGitWorktreeRemoveWithoutForce) {
  // This folder is never created. The runner below answers in git's place, so nothing on disk has
  // to be removed.
  const std::string path = home_.path("wt/x").string();
  const FindingItem item = FindingItem::make(std::nullopt, fs::path(path), "x · b", "d", 1,
                                             std::nullopt, std::string("/r/app"));
  test::FakeRunner runner;
  // Exit status 0 with no output answers both commands: the filter query finds nothing to switch
  // off, and the removal succeeds.
  runner.setDefault({0, "", ""});
  platform::ScopedSeam<CommandRunner> scoped(runner);
  EXPECT_TRUE(WorktreesProvider().clean({item}, context_, {}).empty());
  // The complete call list is compared, so an added --force, a further command or a changed order
  // fails. The query runs in the worktree and comes first, because its answer shapes the arguments
  // of the removal, which runs in the main repository.
  EXPECT_EQ(runner.calls(),
            (std::vector<test::FakeRunner::Call>{
                {"git", gitArguments(path, kFilterQuery), 30},
                {"git", gitArguments("/r/app", {"worktree", "remove", path}), 900}}));
}

TEST_F(WorktreesProviderTest, TheRemovalSwitchesOffTheWorktreesOwnFilters) {
  const std::string path = home_.path("wt/x").string();
  const FindingItem item = FindingItem::make(std::nullopt, fs::path(path), "x · b", "d", 1,
                                             std::nullopt, std::string("/r/app"));
  // Before it removes a worktree, git checks it for changes, and that can run a clean filter. The
  // last argument makes gitArguments add the settings that switch "evil" off.
  const std::vector<std::string> remove =
      gitArguments("/r/app", {"worktree", "remove", path}, {"evil"});
  test::FakeRunner runner;
  platform::ScopedSeam<CommandRunner> scoped(runner);
  // One filter comes from the repository's settings and one from the user's. Only "evil" may be
  // overridden: if lfs were switched off as well, the arguments would differ from the scripted
  // ones and the count below would be 0.
  runner.script("git", gitArguments(path, kFilterQuery),
                {0, "local\tfilter.evil.clean\nglobal\tfilter.lfs.process\n", ""});
  runner.script("git", remove, {0, "", ""});
  EXPECT_TRUE(WorktreesProvider().clean({item}, context_, {}).empty());
  EXPECT_EQ(runner.callCount("git", remove), 1u);

  // Without knowing the filters git is not asked to remove anything.
  runner.script("git", gitArguments(path, kFilterQuery), {128, "", "fatal: bad config line 1\n"});
  // The error is git's text without its final newline. The removal count stays at 1 from the first
  // call, which shows that the failed query ended the second attempt.
  EXPECT_EQ(WorktreesProvider().clean({item}, context_, {}),
            (std::map<std::string, std::string>{{item.id, "fatal: bad config line 1"}}));
  EXPECT_EQ(runner.callCount("git", remove), 1u);
}

TEST_F(WorktreesProviderTest, WhatTheSafetyGuardRefusesNeverReachesGit) {
  // The first path lies outside the home folder. The second lies inside it but under .ssh, so
  // being in the home folder is not enough to be allowed.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/opt/wt/x", "Outside the areas Quillbay may change"},
      {home_.path(".ssh/wt").string(), "Inside a protected area"},
  };
  for (const auto& [path, reason] : cases) {
    const FindingItem item = FindingItem::make(std::nullopt, fs::path(path), "x", std::nullopt, 1,
                                               std::nullopt, std::string("/r/app"));
    test::FakeRunner runner;
    // Every git call would succeed here. If the guard let a path through, the failure map would be
    // empty and the calls would show up below.
    runner.setDefault({0, "", ""});
    platform::ScopedSeam<CommandRunner> scoped(runner);
    EXPECT_EQ(WorktreesProvider().clean({item}, context_, {}),
              (std::map<std::string, std::string>{{item.id, reason}}))
        << path;
    // Not even the filter query may run, so the guard has to come before the first git command.
    EXPECT_TRUE(runner.calls().empty()) << path;
  }
}

TEST_F(WorktreesProviderTest, AWorktreeOpenedSinceTheScanIsLeftAlone) {
  const Finding finding = scan();
  ASSERT_EQ(finding.items.size(), 2u);
  const std::string cleanPath = clean_.string();
  std::atomic<int> snapshots = 0;
  // Set after the scan, which offered both worktrees. It now lists an open file in one of them, as
  // if an editor had been started in between.
  context_.inUse = [&] {
    ++snapshots;
    return InUseSnapshot::make({cleanPath + "/README.md"}, {}, false);
  };
  std::vector<std::string> steps;
  const auto failures = WorktreesProvider().clean(
      finding.items, context_, [&](const std::string& step) { steps.push_back(step); });
  // One snapshot serves both items, and a refusal does not end the run: the detached worktree is
  // still removed.
  EXPECT_EQ(snapshots, 1);
  EXPECT_EQ(failures, (std::map<std::string, std::string>{{cleanPath, kOpenedSinceScan}}));
  EXPECT_TRUE(fs::exists(clean_ / "README.md"));
  EXPECT_FALSE(fs::exists(detached_));
  // Two steps for one removal: progress is reported for the refused worktree as well.
  EXPECT_EQ(steps.size(), 2u);
}

TEST_F(WorktreesProviderTest, AWorktreeReachedThroughALinkIsCheckedAtItsRealPath) {
  const fs::path link = home_.path("link-to-wt");
  fs::create_directory_symlink(home_.path("wt"), link);
  // The item's path goes through the link while the snapshot below holds the real one. Compared as
  // plain text the two share no folder, so clean() has to resolve the link first or it would
  // remove an open worktree.
  const FindingItem item = FindingItem::make(std::nullopt, link / "clean", "clean", std::nullopt, 1,
                                             std::nullopt, repo_.folder().string());
  const std::string real = clean_.string();
  context_.inUse = [real] { return InUseSnapshot::make({real}, {}, false); };
  // The failure is filed under the item's own id and not under the resolved path, so a caller can
  // match it to what it passed in.
  EXPECT_EQ(WorktreesProvider().clean({item}, context_, {}),
            (std::map<std::string, std::string>{{item.id, kOpenedSinceScan}}));
  EXPECT_TRUE(fs::exists(clean_));
}

TEST_F(WorktreesProviderTest, WithoutAPictureOfOpenFilesNothingIsRemoved) {
  const Finding finding = scan();
  // The last argument marks the snapshot as incomplete. Without knowing what is open, clean()
  // treats every worktree as open.
  context_.inUse = [] { return InUseSnapshot::make({}, {}, true); };
  test::FakeRunner runner;
  // Installed only after the scan, which needs real git to find the worktrees.
  platform::ScopedSeam<CommandRunner> scoped(runner);
  const auto failures = WorktreesProvider().clean(finding.items, context_, {});
  EXPECT_EQ(failures, (std::map<std::string, std::string>{{clean_.string(), kOpenedSinceScan},
                                                          {detached_.string(), kOpenedSinceScan}}));
  EXPECT_TRUE(runner.calls().empty());
}

TEST_F(WorktreesProviderTest, WhatGitRefusesSurfacesAsGitsOwnErrorText) {
  const Finding finding = scan();
  ASSERT_EQ(finding.items.size(), 2u);
  // Both changed since the scan: one got edits, the other a lock.
  test::writeFile(clean_ / "new.txt", "work in progress\n");
  // Neither change shows in the snapshot of open files, so both items get as far as git. Without
  // --force, git itself declines to remove a worktree that has changes or a lock.
  repo_.lock(detached_);
  const auto failures = WorktreesProvider().clean(finding.items, context_, {});
  // Has to stop the test on a mismatch, because at() below throws for an id that is not in the
  // map.
  ASSERT_EQ(failures.size(), 2u);
  const std::string& edited = failures.at(clean_.string());
  EXPECT_TRUE(edited.starts_with("fatal: ")) << edited;
  EXPECT_NE(edited.find("--force"), std::string::npos) << edited;
  const std::string& locked = failures.at(detached_.string());
  EXPECT_NE(locked.find("locked"), std::string::npos) << locked;
  for (const auto& [id, reason] : failures) {
    EXPECT_FALSE(reason.ends_with("\n")) << reason;
    EXPECT_TRUE(fs::exists(id)) << id;
  }
  EXPECT_TRUE(fs::exists(clean_ / "new.txt"));
}

TEST_F(WorktreesProviderTest, ItemsWithoutLocationOrTokenArePassedOverSilently) {
  // One item has a token but no location, the other a location but no token. A removal needs both
  // the folder and the repository to run git in, so these are left out with no step, failure or
  // git call.
  const std::vector<FindingItem> items = {
      FindingItem::make("a", std::nullopt, "no location", std::nullopt, 1, std::nullopt, "/r"),
      FindingItem::make(std::nullopt, fs::path("/r/wt"), "no token", std::nullopt, 1),
  };
  test::FakeRunner runner;
  platform::ScopedSeam<CommandRunner> scoped(runner);
  std::vector<std::string> steps;
  EXPECT_TRUE(WorktreesProvider()
                  .clean(items, context_, [&](const std::string& s) { steps.push_back(s); })
                  .empty());
  EXPECT_TRUE(steps.empty());
  EXPECT_TRUE(runner.calls().empty());
}

// A repository whose own settings name programs for everything git could run on our
// behalf: a file-system monitor, hooks (in the default folder and in core.hooksPath) and a
// clean filter on every file. Each writes a marker file when it runs.
class WorktreesProviderRepositoryPrograms : public WorktreesProviderTest {
 protected:
  // The base class has already created the worktrees when this body runs, so making them starts
  // none of these programs. Linked worktrees share the repository's settings, so one set of
  // entries reaches them all.
  WorktreesProviderRepositoryPrograms() {
    markers_ = home_.folder("markers");
    const fs::path bin = home_.folder("bin");
    // A monitor that exits with an error makes git look at the files itself, so the status stays
    // correct after the marker is written.
    const fs::path fsmonitor = script(bin / "fsmonitor", "fsmonitor", "exit 1");
    // "cat" hands the content on unchanged, so a filtered file still matches what was committed
    // and the worktree counts as clean.
    const fs::path filter = script(bin / "filter", "filter", "cat");
    // git uses core.hooksPath in place of the default folder. With scripts in both, merely
    // dropping that setting would bring the default ones into play and still leave markers.
    for (const fs::path& hooks : {repo_.gitDir() / "hooks", home_.folder("hooks")})
      for (const char* hook : {"post-index-change", "reference-transaction", "post-checkout",
                               "post-merge", "post-rewrite", "pre-auto-gc"})
        script(hooks / hook, hook, "exit 0");
    // This file is not tracked, so the rule applies to every file without making any worktree look
    // changed.
    test::writeFile(repo_.folder() / ".git/info/attributes", "* filter=evil\n");
    const std::string app = repo_.folder().string();
    git({"-C", app, "config", "core.fsmonitor", fsmonitor.string()});
    git({"-C", app, "config", "core.hooksPath", home_.path("hooks").string()});
    git({"-C", app, "config", "filter.evil.clean", filter.string()});
    // With "required", git treats a filter that fails or has no command as an error. Switching the
    // filter off therefore has to deal with this setting too, or status would fail and the
    // worktrees would be kept.
    git({"-C", app, "config", "filter.evil.required", "true"});
  }

  // Writes a shell script that leaves its marker first and then runs the given last line, which
  // decides its exit status. The owner's execute right is needed for git to start it.
  fs::path script(const fs::path& file, const std::string& marker, const std::string& last) {
    test::writeFile(file, "#!/bin/sh\ntouch '" + (markers_ / marker).string() + "'\n" + last + "\n");
    fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    return file;
  }

  // New timestamps make git hash the files again, through the clean filter if allowed.
  void touchEveryFile() {
    // git compares file times with those in its index. An hour back differs clearly from the time
    // of the checkout, whereas the present moment might not on a coarse clock.
    for (const fs::path& worktree : {clean_, detached_, dirty_})
      fs::last_write_time(worktree / "README.md", fs::file_time_type::clock::now() - 1h);
  }

  // Returns a new set, so a caller can delete marker files while looping over the names.
  std::set<std::string> markers() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(markers_))
      names.insert(entry.path().filename().string());
    return names;
  }

  fs::path markers_;
};

TEST_F(WorktreesProviderRepositoryPrograms, ScanAndRemovalRunNoneOfThem) {
  // The fixture is live: git run plainly starts the repository's programs.
  touchEveryFile();
  // The control run. Had the programs never been able to start, the empty marker folder further
  // down would prove nothing.
  test::runGit({"-C", clean_.string(), "status", "--porcelain"});
  if (markers().empty()) GTEST_SKIP() << "scripts cannot run from the temporary folder";
  EXPECT_TRUE(markers().contains("fsmonitor"));
  EXPECT_TRUE(markers().contains("filter"));
  // status writes the refreshed index back, and that sets off this hook.
  EXPECT_TRUE(markers().contains("post-index-change"));
  // The folder has to be empty again, or these markers would be blamed on the scan.
  for (const std::string& name : markers()) fs::remove(markers_ / name);

  touchEveryFile();
  const Finding finding = scan();
  std::vector<std::string> offered = ids(finding.items);
  // Items come by size, and these two are close to equal. Sorting by path makes the comparison
  // independent of that.
  std::sort(offered.begin(), offered.end());
  ASSERT_EQ(offered, (std::vector<std::string>{clean_.string(), detached_.string()}));
  EXPECT_EQ(finding.kept.size(), 1u);
  // The streamed text is evaluated only when the check fails, so begin() is not read from an empty
  // set.
  EXPECT_TRUE(markers().empty()) << *markers().begin();

  // Repeated so that git has a reason to hash the files during the removal as well. With file
  // times it already knew, it could pass them without calling the filter.
  touchEveryFile();
  const auto failures = WorktreesProvider().clean(finding.items, context_, {});
  EXPECT_TRUE(failures.empty()) << failures.begin()->second;
  EXPECT_FALSE(fs::exists(clean_));
  EXPECT_FALSE(fs::exists(detached_));
  EXPECT_TRUE(markers().empty()) << *markers().begin();
}

}  // namespace
}  // namespace quillbay
