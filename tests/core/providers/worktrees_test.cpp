/*
 * Checks how linked worktrees are found and judged, from the bottom up: first the parsers of git's
 * output, then the search for git folders, then single verdicts, and last a whole scan. The
 * judging tests script git's answers by exact argument list, so the shared command constants fix
 * both what is asked and in which order. The scan tests use real repositories with worktrees in
 * every state and compare state, branch, repository and explanation. Throughout, a failed or
 * unclear answer has to end in keeping the worktree.
 */
#include "core/providers/worktrees.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "core/scan/git_command.h"
#include "tests/support/fake_runner.h"
#include "tests/support/git_fixtures.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {
namespace fs = std::filesystem;

using test::GitRepo;
using test::writeFile;

}  // namespace

namespace Worktrees {
// GoogleTest finds this function through the namespace of Linked, which is why the unnamed
// namespace is closed before it and opened again after it. Without it a failed comparison would
// print the raw bytes of the struct.
void PrintTo(const Linked& linked, std::ostream* out) {
  *out << "{" << linked.folder << ", " << (linked.locked ? "locked" : "unlocked") << "}";
}
}  // namespace Worktrees

namespace {

// ---- Parsers -------------------------------------------------------------------------

TEST(WorktreesChangeCount, CountsEveryNonBlankLineExceptIgnoredOnes) {
  const std::vector<std::pair<std::string, std::int64_t>> cases = {
      {"", 0},
      {" M README.md\n", 1},
      {" M README.md\n?? notes.txt\nA  new.c\n", 3},
      {"!! .env\n!! build/\n", 0},
      {" M a\n\n\n!! b\n?? c", 2},
      {"   \n\t \n", 0},
  };
  for (const auto& [output, expected] : cases)
    EXPECT_EQ(Worktrees::changeCount(output), expected) << output;
}

TEST(WorktreesIgnoredFiles, KeepsOnlyWhatCannotBeRegenerated) {
  const std::string output =
      "!! .env\n"
      "!! node_modules/\n"
      "!! src/__pycache__/\n"
      "!! tool.pyc\n"
      "!! main.o\n"
      "!! debug.log\n"
      "!! pkg.egg-info\n"
      "!! web/.next/cache/x\n"
      "!! \"odd name.txt\"\n"
      "!!missing-space\n"
      "?? untracked.txt\n"
      " M changed.txt\n"
      "!! secrets/key.pem\n"
      "!! notbuild/data.bin\n";
  // Only lines that begin with "!! " are read, so "!!missing-space" is dropped like the untracked
  // and the changed file. The quotes git puts around unusual names are removed, and the order of
  // the output is kept. web/.next/cache/x goes because of a name inside its path, while
  // secrets/key.pem has none that can be regenerated.
  EXPECT_EQ(
      Worktrees::ignoredFilesWorthKeeping(output),
      (std::vector<std::string>{".env", "odd name.txt", "secrets/key.pem", "notbuild/data.bin"}));
  EXPECT_TRUE(Worktrees::ignoredFilesWorthKeeping("").empty());
}

TEST(WorktreesNames, ListsAreComplete) {
  // Only the sizes of the two name lists are fixed here, so adding or dropping a name also means
  // changing this test. The agent folders are compared in full and in order.
  EXPECT_EQ(Worktrees::skippedFolderNames().size(), 10u);
  EXPECT_EQ(Worktrees::regenerableNames().size(), 29u);
  EXPECT_EQ(
      Worktrees::agentWorktreeFolders("/h"),
      (std::vector<std::string>{"/h/.claude/worktrees", "/h/.codex/worktrees", "/h/.grok/worktrees",
                                "/h/.cursor/worktrees", "/h/conductor/workspaces"}));
}

// ---- Explanations --------------------------------------------------------------------

TEST(WorktreeExplanation, OneSentencePerState) {
  // Size and date are constants because the sentences depend only on state, branch and repository.
  // "app" in the texts is the last part of /p/app.
  auto worktree = [](Worktree::State state, std::optional<std::string> branch = std::nullopt) {
    return Worktree{"/p/wt", "/p/app", std::move(branch), std::move(state), 0, std::nullopt};
  };
  // The pairs with 1 and a larger number cover singular and plural. At most two ignored files are
  // named, so notes.txt, the third, does not appear. A clean worktree without a branch gets the
  // sentence without a name.
  const std::vector<std::pair<Worktree, std::string>> cases = {
      {worktree(Worktree::Dirty{1}), "1 uncommitted change — commit or stash them first."},
      {worktree(Worktree::Dirty{12}), "12 uncommitted changes — commit or stash them first."},
      {worktree(Worktree::IgnoredFiles{{".env"}}),
       "Has files git ignores, like .env — they'd be deleted with it."},
      {worktree(Worktree::IgnoredFiles{{".env", "keys/a.pem", "notes.txt"}}),
       "Has files git ignores, like .env and keys/a.pem — they'd be deleted with it."},
      {worktree(Worktree::OrphanCommits{1}),
       "1 commit on no branch — they'd be lost. Make a branch first."},
      {worktree(Worktree::OrphanCommits{3}),
       "3 commits on no branch — they'd be lost. Make a branch first."},
      {worktree(Worktree::Clean{}, "feature"),
       "Nothing uncommitted. The branch feature stays in app; only this folder goes."},
      {worktree(Worktree::Clean{}),
       "Nothing uncommitted. The branch stays in app; only this folder goes."},
      {worktree(Worktree::Locked{}, "feature"), "Locked in git, so it's kept."},
      {worktree(Worktree::InUse{}), "Open in a terminal, editor or agent right now."},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(value.explanation(), text);
}

TEST(WorktreeValue, EqualityAndHashCoverTheStateValue) {
  // Later steps change only the state of the copy, so each difference found comes from there.
  Worktree a{"/p/wt", "/p/app", "b", Worktree::Dirty{2}, 10, std::nullopt};
  Worktree b = a;
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<Worktree>{}(a), std::hash<Worktree>{}(b));
  b.state = Worktree::Dirty{3};
  EXPECT_NE(a, b);
  // Unequal values may share a hash in general. For this pair the check shows that the count
  // inside the state enters the hash, not just the kind of state.
  EXPECT_NE(std::hash<Worktree>{}(a), std::hash<Worktree>{}(b));
  // The number is 2 again, as in a, but the kind of state differs. Comparing the counts alone
  // would call the two equal.
  b.state = Worktree::OrphanCommits{2};
  EXPECT_NE(a, b);
}

// ---- Finding the git folders ---------------------------------------------------------

// A folder that looks like a repository with linked worktrees ("<folder>/.git/worktrees").
fs::path fakeRepo(const fs::path& folder) {
  // Empty folders are enough for the search, which goes by the layout and does not ask git. The
  // returned path has the form in which find() reports its results.
  fs::create_directories(folder / ".git" / "worktrees");
  return folder / ".git";
}

TEST(WorktreesGitDirectory, ReadsTheWorktreesDotGitFile) {
  test::TempHome home;
  GitRepo repo(home.path("src/app"));
  const fs::path wt = repo.addWorktree(home.path("wt/one"), "one");
  // The .git file of a linked worktree points to <repository>/.git/worktrees/one. Taking off the
  // last two parts leaves the git folder that all worktrees of the repository share.
  EXPECT_EQ(Worktrees::gitDirectory(wt.string()), repo.gitDir().string());
  EXPECT_EQ(Worktrees::gitDirectory(repo.folder().string()), std::nullopt);  // ".git" is a folder
  EXPECT_EQ(Worktrees::gitDirectory(home.path("nowhere").string()), std::nullopt);

  // A relative target is resolved against the folder that holds the file: from a/b, ../../r/.git
  // leads to r/.git in the home folder. Spaces, a carriage return and a final slash are tolerated,
  // but a space after "gitdir:" is required. The modules path is how a submodule looks; it has no
  // worktrees part, so it gives no result.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"gitdir: ../../r/.git/worktrees/x\n", home.path("r/.git").string()},
      {"gitdir:   /abs/r/.git/worktrees/x  \r\n", "/abs/r/.git"},
      {"gitdir: /abs/r/.git/worktrees/x/", "/abs/r/.git"},
      {"gitdir:/abs/r/.git/worktrees/x", std::nullopt},
      {"gitdir: ../.git/modules/sub", std::nullopt},
      {"nonsense", std::nullopt},
      {"gitdir: /abs/\xff/worktrees/x", std::nullopt},  // not UTF-8
  };
  for (const auto& [text, expected] : cases) {
    writeFile(home.path("a/b/.git"), text);
    EXPECT_EQ(Worktrees::gitDirectory(home.path("a/b").string()), expected) << text;
  }
}

TEST(WorktreesLinked, ListsLiveRegistrationsWithTheirLock) {
  test::TempHome home;
  GitRepo repo(home.path("src/app"));
  const fs::path kept = repo.addWorktree(home.path("wt/kept"), "kept");
  const fs::path locked = repo.addWorktree(home.path("wt/locked"), "locked");
  const fs::path gone = repo.addWorktree(home.path("wt/gone"), "gone");
  repo.lock(locked);
  // Deletes the folder behind git's back. The registration stays in .git/worktrees, but it must
  // not be listed because its worktree no longer exists.
  fs::remove_all(gone);
  // A registration written with a relative gitdir, as other tools may leave it.
  writeFile(home.path("other/.git"), "gitdir: ../src/app/.git/worktrees/other\n");
  // Relative to the registration's own folder: five steps up from src/app/.git/worktrees/other
  // reach the home folder, and other/.git follows from there.
  writeFile(home.path("src/app/.git/worktrees/other/gitdir"), "../../../../../other/.git\n");
  fs::create_directories(home.path("src/app/.git/worktrees/broken"));  // no gitdir file

  // Compared as a list, so the order counts: kept, locked, other. The deleted worktree and the
  // registration without a gitdir file are left out without spoiling the rest.
  EXPECT_EQ(
      Worktrees::linkedWorktrees(repo.gitDir().string()),
      (std::vector<Worktrees::Linked>{
          {kept.string(), false}, {locked.string(), true}, {home.path("other").string(), false}}));
  // A git folder that does not exist gives an empty list, not an error.
  EXPECT_TRUE(Worktrees::linkedWorktrees(home.path("nothing/.git").string()).empty());
}

TEST(WorktreesFind, SearchesRootsFourLevelsDeepAndAgentFoldersTwo) {
  test::TempHome home;
  const fs::path root = home.folder("Projects");
  // The root counts as level 0 and may be a repository itself. Finding one there does not end the
  // search, since the next one lies below it.
  const fs::path atRoot = fakeRepo(root);
  // a, b, c and d are levels 1 to 4, so this is the deepest place that is still searched.
  const fs::path level4 = fakeRepo(root / "a/b/c/d");
  fakeRepo(root / "a/b/c/d/e");         // level 5: never listed
  fakeRepo(root / ".hidden/app");       // hidden folders are passed over
  fakeRepo(root / "node_modules/pkg");  // so are the skipped names
  // The skipped names apply at every level, not just directly below a root.
  fakeRepo(root / "a/target/app");
  fakeRepo(home.path("elsewhere/linked"));
  fs::create_directory_symlink(home.path("elsewhere"), root / "link");  // never followed
  // A ".git/worktrees" reached through a link still counts.
  fs::create_directories(home.path("store/wt"));
  // Here .git is a real folder and only worktrees inside it is a link. That differs from the case
  // above, where following the link would lead the walk out of the root.
  fs::create_directories(root / "viaLink/.git");
  fs::create_directory_symlink(home.path("store/wt"), root / "viaLink/.git/worktrees");
  fs::create_directories(root / "plain/.git");  // no linked worktrees: not a result

  // Agents: the worktree one level down, one two levels down; three levels is too deep.
  const fs::path agents = home.folder(".claude/worktrees");
  // The agent search looks for worktrees, not repositories, and reports the git folder their .git
  // file names. /deep/one does not have to exist: the path is taken from the text of the file.
  writeFile(agents / "task1/.git", "gitdir: /deep/one/.git/worktrees/task1\n");
  writeFile(agents / "proj/task2/.git", "gitdir: /deep/two/.git/worktrees/task2\n");
  writeFile(agents / "a/b/task3/.git", "gitdir: /deep/three/.git/worktrees/task3\n");

  // One root and one agent folder do not exist and simply add nothing. The result is a set, so a
  // repository reached in several ways would appear once.
  const std::set<std::string> found =
      Worktrees::find({root.string(), home.path("missing").string()},
                      {agents.string(), home.path(".codex/worktrees").string()}, 4);
  EXPECT_EQ(found, (std::set<std::string>{atRoot.string(), level4.string(),
                                          (root / "viaLink/.git").string(), "/deep/one/.git",
                                          "/deep/two/.git"}));
}

TEST(WorktreesFind, PassesOverRootsInFoldersThatWalksSkip) {
  test::TempHome home;
  // This folder is passed in as a root itself, so the rule has to look at the whole path of a root
  // and not just at names met while walking.
  const fs::path cloud = home.folder("Library/CloudStorage/Drive");
  fakeRepo(cloud / "app");
  // Ends in Drive/app like the other one but lies outside Library, which shows that the location
  // decides and not the name Drive.
  const fs::path local = fakeRepo(home.path("Drive/app"));
  EXPECT_EQ(Worktrees::find({cloud.string(), home.path("Drive").string()}, {}, 4),
            (std::set<std::string>{local.string()}));
}

// ---- Judging with a scripted git -----------------------------------------------------

const std::string kP = "/work/wt";

// Goes through the same gitArguments as the code under test, so the tests spell out only the
// subcommand and the filters to switch off. The options placed in front of them may change without
// touching this file.
std::vector<std::string> gitIn(const std::vector<std::string>& command,
                               const std::vector<std::string>& filters = {}) {
  return gitArguments(kP, command, filters);
}

// These constants are computed at program start in the order in which they stand, so they have to
// follow the path that gitIn reads.
const std::vector<std::string> kBranch = gitIn({"symbolic-ref", "--short", "-q", "HEAD"});
const std::vector<std::string> kFilters = gitIn(
    {"config", "--show-scope", "--name-only", "--get-regexp", R"(^filter\..*\.(clean|process)$)"});
// Two status runs answer two questions: this one shows uncommitted and untracked files, the next
// one adds the ignored ones. With "matching", an ignored folder is listed as one entry and not
// file by file.
const std::vector<std::string> kStatus =
    gitIn({"status", "--porcelain", "--untracked-files=normal"});
const std::vector<std::string> kIgnored =
    gitIn({"status", "--porcelain", "--ignored=matching", "--untracked-files=normal"});
// Counts the commits that can be reached from HEAD but from no branch, tag or remote branch, which
// are those that would be lost with the worktree.
const std::vector<std::string> kOrphans =
    gitIn({"rev-list", "--count", "HEAD", "--not", "--branches", "--tags", "--remotes"});
// git config exits with 1 when no setting matches the pattern. With nothing on the error output,
// that means "no filters" and is not a failure.
const Shell::Output kNoFilters{1, "", ""};

TEST(WorktreesFilters, OnlyTheRepositorysOwnDriversAreSwitchedOff) {
  struct Case {
    Shell::Output query;
    // An empty list means there is nothing to switch off; no value means the drivers could not be
    // determined. Callers must not treat the two alike.
    std::optional<std::vector<std::string>> drivers;
    std::string why;
  };
  // Of the seven lines in the second case only the local and worktree ones count, since the other
  // scopes are not the repository's own. "evil" occurs twice but is listed once, in the order of
  // first appearance. "a.b" shows that the name runs to the last dot. In the last case a status of
  // 1 that comes with an error text is a failure.
  const std::vector<Case> cases = {
      {kNoFilters, std::vector<std::string>{}, ""},
      {{0,
        "local\tfilter.evil.clean\n"
        "global\tfilter.lfs.clean\n"
        "system\tfilter.sys.process\n"
        "command\tfilter.cmd.clean\n"
        "worktree\tfilter.wt.process\n"
        "local\tfilter.evil.process\n"
        "local\tfilter.a.b.clean\n",
        ""},
       std::vector<std::string>{"evil", "wt", "a.b"},
       ""},
      // git splits "-c" at the first "=": such a name cannot be overridden.
      {{0, "local\tfilter.a=b.clean\n", ""},
       std::nullopt,
       "git can't switch off the repository's filter “a=b”"},
      {{128, "", "fatal: bad config line 3 in file .git/config\n"},
       std::nullopt,
       "fatal: bad config line 3 in file .git/config"},
      {{1, "local\tfilter.x.clean\n", "error: odd\n"}, std::nullopt, "error: odd"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    test::FakeRunner runner;
    platform::ScopedSeam<CommandRunner> scoped(runner);
    // Each case gets a fresh runner, so the call list below holds exactly one query.
    runner.script("git", kFilters, cases[i].query);
    std::string why;
    // The reason is passed back through the pointer and stays empty when the query succeeds.
    EXPECT_EQ(Worktrees::repositoryFilterDrivers(kP, &why), cases[i].drivers) << "case " << i;
    EXPECT_EQ(why, cases[i].why) << "case " << i;
    EXPECT_EQ(runner.calls(), (std::vector<test::FakeRunner::Call>{{"git", kFilters, 30}}));
  }
}

TEST(WorktreesJudge, RunsAtMostFiveGitCommandsInOrder) {
  test::FakeRunner runner;
  platform::ScopedSeam<CommandRunner> scoped(runner);
  // No output from symbolic-ref means a detached head. That makes the fifth command necessary,
  // because commits made there may belong to no branch.
  runner.script("git", kBranch, {1, "", ""});
  runner.script("git", kFilters, kNoFilters);
  runner.script("git", kStatus, {0, "", ""});
  runner.script("git", kIgnored, {0, "!! node_modules/\n", ""});
  runner.script("git", kOrphans, {0, "0\n", ""});
  EXPECT_EQ(Worktrees::judge(kP, false, InUseSnapshot::empty()),
            (Worktrees::Judgement{Worktree::Clean{}, std::nullopt}));
  // The order matters as much as the number: the filters have to be known before the first status,
  // which could otherwise start them. Five is the most, since each earlier finding that keeps the
  // worktree ends the sequence.
  EXPECT_EQ(runner.calls(), (std::vector<test::FakeRunner::Call>{{"git", kBranch, 30},
                                                                 {"git", kFilters, 30},
                                                                 {"git", kStatus, 30},
                                                                 {"git", kIgnored, 30},
                                                                 {"git", kOrphans, 30}}));
}

TEST(WorktreesJudge, BothStatusRunsSwitchOffTheRepositorysFilters) {
  test::FakeRunner runner;
  platform::ScopedSeam<CommandRunner> scoped(runner);
  runner.script("git", kBranch, {0, "topic\n", ""});
  runner.script("git", kFilters, {0, "local\tfilter.evil.clean\n", ""});
  // The arguments include the override for "evil". A status without it would not match the
  // scripted call, and the counts below would be 0.
  const std::vector<std::string> status =
      gitIn({"status", "--porcelain", "--untracked-files=normal"}, {"evil"});
  const std::vector<std::string> ignored =
      gitIn({"status", "--porcelain", "--ignored=matching", "--untracked-files=normal"}, {"evil"});
  runner.script("git", status, {0, "", ""});
  runner.script("git", ignored, {0, "", ""});
  EXPECT_EQ(Worktrees::judge(kP, false, InUseSnapshot::empty()),
            (Worktrees::Judgement{Worktree::Clean{}, "topic"}));
  EXPECT_EQ(runner.callCount("git", status), 1u);
  EXPECT_EQ(runner.callCount("git", ignored), 1u);
  // Branch, filters and two status runs. The count of orphan commits is left out, because HEAD is
  // on the branch "topic" and its commits stay reachable through it.
  EXPECT_EQ(runner.calls().size(), 4u);
}

TEST(WorktreesJudge, AFilterQueryThatFailsKeepsTheWorktreeWithoutRunningStatus) {
  for (const Shell::Output& query : {Shell::Output{128, "", "fatal: bad config"},
                                     Shell::Output{0, "local\tfilter.a=b.clean\n", ""}}) {
    test::FakeRunner runner;
    platform::ScopedSeam<CommandRunner> scoped(runner);
    runner.script("git", kBranch, {0, "topic\n", ""});
    runner.script("git", kFilters, query);
    // Any further command would succeed with empty output, and the worktree would come out as
    // clean. A status run by mistake would therefore change the verdict.
    runner.setDefault({0, "", ""});
    // There is no real count behind Dirty{1}: it is the smallest value that keeps the worktree
    // when its changes cannot be determined. The branch was read earlier and is still reported.
    EXPECT_EQ(Worktrees::judge(kP, false, InUseSnapshot::empty()),
              (Worktrees::Judgement{Worktree::Dirty{1}, "topic"}));
    EXPECT_EQ(runner.calls().size(), 2u);
  }
}

TEST(WorktreesJudge, LockedAndInUseAnswerBeforeGitStatus) {
  test::FakeRunner runner;
  platform::ScopedSeam<CommandRunner> scoped(runner);
  runner.script("git", kBranch, {0, "topic\n", ""});
  runner.script("git", kStatus, {0, " M a\n", ""});
  // The worktree is locked and has an open file, so this fixes the order of the two checks: the
  // lock answers first.
  EXPECT_EQ(Worktrees::judge(kP, true, InUseSnapshot::make({kP + "/a"}, {}, false)),
            (Worktrees::Judgement{Worktree::Locked{}, "topic"}));
  EXPECT_EQ(Worktrees::judge(kP, false, InUseSnapshot::make({kP + "/a"}, {}, false)),
            (Worktrees::Judgement{Worktree::InUse{}, "topic"}));
  // The remaining two ways to count as in use: a command line that names the folder, and a
  // snapshot marked as incomplete.
  EXPECT_EQ(Worktrees::judge(kP, false, InUseSnapshot::make({}, {"vim " + kP}, false)).state,
            Worktree::State(Worktree::InUse{}));
  EXPECT_EQ(Worktrees::judge(kP, false, InUseSnapshot::make({}, {}, true)).state,
            Worktree::State(Worktree::InUse{}));
  // None of the four verdicts above needed the filters or a status, although the scripted status
  // would have reported a change.
  EXPECT_EQ(runner.callCount("git", kFilters), 0u);
  EXPECT_EQ(runner.callCount("git", kStatus), 0u);
  runner.script("git", kFilters, kNoFilters);
  // The same scripted status now decides, once there is neither a lock nor an open file in the
  // way.
  EXPECT_EQ(Worktrees::judge(kP, false, InUseSnapshot::empty()).state,
            Worktree::State(Worktree::Dirty{1}));
}

TEST(WorktreesJudge, GitFailuresLeanTowardsKeeping) {
  struct Case {
    Shell::Output branch, status, ignored, orphans;
    Worktrees::Judgement expected;
  };
  // Used as the branch answer, this means a detached head, so the rows that use it go on to the
  // orphan count unless something earlier ends the sequence.
  const Shell::Output ok{0, "", ""};
  const Shell::Output failed{128, "", "fatal: not a git repository"};
  // An orphan count that cannot be read as a number counts as 1, whether it is empty, a word or
  // too large, so that commits are not lost on a misreading. "+2" is read as 2, and "-4" as none.
  // A failed command cannot vouch for zero, so status 128 with "0" gives 1, while with "5" the
  // larger number stands.
  const std::vector<Case> cases = {
      // The branch is read from standard output whatever the exit status.
      {{1, "topic\n", ""}, ok, ok, ok, {Worktree::Clean{}, "topic"}},
      {ok, failed, ok, ok, {Worktree::Dirty{1}, std::nullopt}},
      {ok, {15, "", ""}, ok, ok, {Worktree::Dirty{1}, std::nullopt}},  // timed out
      {ok, ok, failed, ok, {Worktree::Dirty{1}, std::nullopt}},
      {ok,
       ok,
       {0, "!! .env\n!! b.log\n", ""},
       ok,
       {Worktree::IgnoredFiles{{".env"}}, std::nullopt}},
      {ok, ok, ok, {0, "3\n", ""}, {Worktree::OrphanCommits{3}, std::nullopt}},
      {ok, ok, ok, {0, "+2", ""}, {Worktree::OrphanCommits{2}, std::nullopt}},
      {ok, ok, ok, {0, "-4", ""}, {Worktree::Clean{}, std::nullopt}},
      {ok, ok, ok, {0, "", ""}, {Worktree::OrphanCommits{1}, std::nullopt}},
      {ok, ok, ok, {0, "three", ""}, {Worktree::OrphanCommits{1}, std::nullopt}},
      {ok, ok, ok, {0, "99999999999999999999999", ""}, {Worktree::OrphanCommits{1}, std::nullopt}},
      {ok, ok, ok, {128, "0", ""}, {Worktree::OrphanCommits{1}, std::nullopt}},
      {ok, ok, ok, {128, "5", ""}, {Worktree::OrphanCommits{5}, std::nullopt}},
      {ok, ok, ok, {128, "", ""}, {Worktree::OrphanCommits{1}, std::nullopt}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    test::FakeRunner runner;
    platform::ScopedSeam<CommandRunner> scoped(runner);
    // All five answers are scripted in each case, even those that an earlier finding leaves
    // unused.
    runner.script("git", kBranch, cases[i].branch);
    runner.script("git", kFilters, kNoFilters);
    runner.script("git", kStatus, cases[i].status);
    runner.script("git", kIgnored, cases[i].ignored);
    runner.script("git", kOrphans, cases[i].orphans);
    EXPECT_EQ(Worktrees::judge(kP, false, InUseSnapshot::empty()), cases[i].expected)
        << "case " << i;
  }
}

// ---- The scan, with real git ---------------------------------------------------------

// One repository under ~/Projects with a worktree in every state, and one repository too
// deep for the search whose worktree lies in an agent's folder.
class WorktreesScan : public ::testing::Test {
 protected:
  // The patterns make git ignore both a file worth keeping, .env, and things that can be rebuilt.
  // The worktrees below rely on that difference.
  WorktreesScan()
      : repo_(home_.path("Projects/app"), {".env", "node_modules/", "__pycache__/", "*.pyc"}) {
    clean_ = repo_.addWorktree(home_.path("wt/clean"), "feature-clean");

    // One tracked file changed and one new file: together the two changes that Dirty{2} expects.
    dirty_ = repo_.addWorktree(home_.path("wt/dirty"), "edits");
    writeFile(dirty_ / "README.md", "Changed.\n");
    writeFile(dirty_ / "notes.txt", "new\n");

    single_ = repo_.addWorktree(home_.path("wt/single"), "single");
    writeFile(single_ / "README.md", "Changed once.\n");

    // Has an uncommitted file as well as the lock. It must come out as locked, so the lock has to
    // be checked before the status.
    locked_ = repo_.addWorktree(home_.path("wt/locked"), "held");
    writeFile(locked_ / "scratch.txt", "uncommitted\n");
    repo_.lock(locked_);

    // Also has an uncommitted file, the one scan() lists as open. Being in use has to win over
    // being dirty.
    open_ = repo_.addWorktree(home_.path("wt/open"), "open");
    writeFile(open_ / "scratch.txt", "uncommitted\n");

    // Both entries are ignored by git, but only .env is named in the result, since node_modules
    // can be installed again.
    ignored_ = repo_.addWorktree(home_.path("wt/ignored"), "ignored");
    writeFile(ignored_ / ".env", "TOKEN=1\n");
    writeFile(ignored_ / "node_modules/pkg/index.js", "x\n");

    // Everything here is ignored and can be regenerated, so the worktree counts as clean in spite
    // of the extra files.
    regenerable_ = repo_.addWorktree(home_.path("wt/regenerable"), "regenerable");
    writeFile(regenerable_ / "node_modules/pkg/index.js", "x\n");
    writeFile(regenerable_ / "src/__pycache__/m.cpython.pyc", "x\n");
    writeFile(regenerable_ / "tool.pyc", "x\n");

    // Three commits made on a detached head, hence OrphanCommits{3}. The detached worktree further
    // down has none of its own and is clean.
    orphaned_ = repo_.addDetachedWorktree(home_.path("wt/orphaned"));
    for (const char* name : {"one.txt", "two.txt", "three.txt"})
      GitRepo::commitFile(orphaned_, name, name);

    detached_ = repo_.addDetachedWorktree(home_.path("wt/detached"));

    // Still registered with git but deleted on disk, so the scan must not return it.
    const fs::path gone = repo_.addWorktree(home_.path("wt/gone"), "gone");
    fs::remove_all(gone);

    // Five levels below the root: found only through the agent's worktree.
    deep_ = std::make_unique<GitRepo>(home_.path("Projects/a/b/c/d/deep"));
    agent_ = deep_->addWorktree(home_.path(".claude/worktrees/deep/task-1"), "agent-task");
    // As deep as the one before, but its worktree lies outside the agent folders. With no way
    // leading to it, it stays unseen.
    hidden_ = std::make_unique<GitRepo>(home_.path("Projects/a/b/c/d/hidden"));
    hidden_->addWorktree(home_.path("wt-hidden/x"), "unseen");
  }

  // Passes the snapshot in ready-made, so what counts as open does not depend on the programs
  // running on the machine.
  std::vector<Worktree> scan() {
    return Worktrees::scan(home_.home().string(), {home_.path("Projects").string()},
                           InUseSnapshot::make({open_.string() + "/scratch.txt"}, {}, false));
  }

  // Stands first so that it is created before the repositories and removed after them.
  test::TempHome home_;
  GitRepo repo_;
  std::unique_ptr<GitRepo> deep_, hidden_;
  fs::path clean_, dirty_, single_, locked_, open_, ignored_, regenerable_, orphaned_, detached_,
      agent_;
};

TEST_F(WorktreesScan, JudgesAndExplainsEveryWorktree) {
  const std::vector<Worktree> worktrees = scan();
  // Holds the sentence as well as the state, so a wrong pairing of the two shows up with real data
  // too.
  struct Expected {
    Worktree::State state;
    std::optional<std::string> branch;
    std::string repo;
    std::string explanation;
  };
  const std::string app = repo_.folder().string();
  const std::map<std::string, Expected> expected = {
      {clean_.string(),
       {Worktree::Clean{}, "feature-clean", app,
        "Nothing uncommitted. The branch feature-clean stays in app; only this folder goes."}},
      {dirty_.string(),
       {Worktree::Dirty{2}, "edits", app, "2 uncommitted changes — commit or stash them first."}},
      {single_.string(),
       {Worktree::Dirty{1}, "single", app, "1 uncommitted change — commit or stash them first."}},
      {locked_.string(), {Worktree::Locked{}, "held", app, "Locked in git, so it's kept."}},
      {open_.string(),
       {Worktree::InUse{}, "open", app, "Open in a terminal, editor or agent right now."}},
      {ignored_.string(),
       {Worktree::IgnoredFiles{{".env"}}, "ignored", app,
        "Has files git ignores, like .env — they'd be deleted with it."}},
      {regenerable_.string(),
       {Worktree::Clean{}, "regenerable", app,
        "Nothing uncommitted. The branch regenerable stays in app; only this folder goes."}},
      {orphaned_.string(),
       {Worktree::OrphanCommits{3}, std::nullopt, app,
        "3 commits on no branch — they'd be lost. Make a branch first."}},
      {detached_.string(),
       {Worktree::Clean{}, std::nullopt, app,
        "Nothing uncommitted. The branch stays in app; only this folder goes."}},
      {agent_.string(),
       {Worktree::Clean{}, "agent-task", deep_->folder().string(),
        "Nothing uncommitted. The branch agent-task stays in deep; only this folder goes."}},
  };
  // Ten worktrees are expected. The deleted one or the one from the hidden repository would push
  // the number up before any path is looked up.
  ASSERT_EQ(worktrees.size(), expected.size());
  for (const Worktree& worktree : worktrees) {
    auto it = expected.find(worktree.path);
    ASSERT_NE(it, expected.end()) << worktree.path;
    EXPECT_EQ(worktree.state, it->second.state) << worktree.path;
    EXPECT_EQ(worktree.branch, it->second.branch) << worktree.path;
    EXPECT_EQ(worktree.repo, it->second.repo) << worktree.path;
    EXPECT_EQ(worktree.explanation(), it->second.explanation) << worktree.path;
    // Size and last change are measured for worktrees that are kept too, not just for clean ones.
    EXPECT_GT(worktree.bytes, 0) << worktree.path;
    EXPECT_TRUE(worktree.lastTouched.has_value()) << worktree.path;
  }
}

TEST_F(WorktreesScan, ListsTheLargestFirst) {
  // 3 << 20 is 3,145,728 bytes and the next file has 2,097,152, far more than the small files
  // elsewhere. The new file makes this worktree dirty, which does not matter here: the order goes
  // by size alone.
  writeFile(clean_ / "big.bin", std::string(3 << 20, 'x'));
  writeFile(ignored_ / "medium.bin", std::string(2 << 20, 'y'));

  const std::vector<Worktree> worktrees = scan();
  // Guards the two accesses by index below, which would read past the end of a shorter list.
  ASSERT_GE(worktrees.size(), 3u);
  EXPECT_EQ(worktrees[0].path, clean_.string());
  EXPECT_EQ(worktrees[1].path, ignored_.string());
  // The comparison is strict, so worktrees of equal size may follow each other in any order.
  EXPECT_TRUE(
      std::is_sorted(worktrees.begin(), worktrees.end(),
                     [](const Worktree& a, const Worktree& b) { return a.bytes > b.bytes; }));
}

TEST_F(WorktreesScan, SharesTheCallersSnapshot) {
  // The incomplete snapshot has to reach every verdict. A scan that took its own picture of open
  // files would find most of these worktrees not in use.
  const std::vector<Worktree> worktrees = Worktrees::scan(
      home_.home().string(), {home_.path("Projects").string()}, InUseSnapshot::make({}, {}, true));
  // An empty result would let the loop pass without checking anything.
  ASSERT_FALSE(worktrees.empty());
  for (const Worktree& worktree : worktrees) {
    // The lock is looked at before the snapshot, so this is the one worktree whose state does not
    // change.
    if (worktree.path == locked_.string()) {
      EXPECT_EQ(worktree.state, Worktree::State(Worktree::Locked{}));
    } else {
      EXPECT_EQ(worktree.state, Worktree::State(Worktree::InUse{})) << worktree.path;
    }
  }
}

}  // namespace
}  // namespace quillbay
