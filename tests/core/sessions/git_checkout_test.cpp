// The working tree and common folder read from a repository's own files, against what the
// real `git rev-parse` answers on real repositories of every kind.
#include "core/sessions/git_checkout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/text.h"
#include "core/scan/git_command.h"
#include "core/sessions/session_recorder.h"
#include "tests/support/file_checks.h"
#include "tests/support/git_fixtures.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using GitCheckout::Place;

// What git itself says, run with the options that keep a repository's settings from
// running anything.
std::optional<Place> gitSays(const fs::path& folder) {
  const test::GitRun top =
      test::runGit(gitArguments(folder.string(), {"rev-parse", "--show-toplevel"}));
  if (top.status != 0) return std::nullopt;
  const test::GitRun common = test::runGit(
      gitArguments(folder.string(), {"rev-parse", "--path-format=absolute", "--git-common-dir"}));
  if (common.status != 0) return std::nullopt;
  return Place{platform::trimmed(top.out), platform::trimmed(common.out)};
}

TEST(GitCheckout, AnswersAsGitRevParseDoesOnEveryKindOfRepository) {
  test::TempHome home;
  const test::GitRepo app(home.path("app"));
  fs::create_directories(app.folder() / "src/deep");
  const fs::path linked = app.addWorktree(home.path("app-wt"), "feature");
  fs::create_directories(linked / "lib");

  const test::GitRepo library(home.path("library"));
  test::git({"-C", app.folder().string(), "-c", "protocol.file.allow=always", "submodule", "add",
             "-q", library.folder().string(), "vendor/library"});
  fs::create_directories(app.folder() / "vendor/library/inner");

  const fs::path bare = home.path("bare.git");
  test::git({"init", "-q", "--bare", bare.string()});
  const test::GitRepo markedBare(home.path("marked-bare"));
  test::git({"-C", markedBare.folder().string(), "config", "core.bare", "true"});

  fs::create_directories(home.path("plain/folder"));
  fs::create_directory_symlink(app.folder() / "src", home.path("plain/to-src"));
  test::writeFile(home.path("broken/.git"), "gitdir: ../nowhere\n");
  fs::create_directories(home.path("broken/sub"));
  test::writeFile(home.path("not-a-link-file/.git"), "something else\n");

  struct Case {
    std::string name;
    fs::path folder;
    bool inAWorktree;  // guards against a table that only ever compares two nothings
  };
  const std::vector<Case> cases = {
      {"a plain repository's top", app.folder(), true},
      {"deep inside a plain repository", app.folder() / "src/deep", true},
      {"reached through a link", home.path("plain/to-src"), true},
      {"a linked worktree's top", linked, true},
      {"inside a linked worktree", linked / "lib", true},
      {"a submodule's top", app.folder() / "vendor/library", true},
      {"inside a submodule", app.folder() / "vendor/library/inner", true},
      {"a bare repository", bare, false},
      {"inside a bare repository", bare / "refs", false},
      {"a repository whose configuration says bare", markedBare.folder(), false},
      {"inside a repository's git folder", app.folder() / ".git/objects", false},
      {"no repository", home.path("plain/folder"), false},
      {"a missing folder", home.path("missing"), false},
      {"a .git file naming no git folder", home.path("broken/sub"), false},
      {"a .git file that is no gitdir line", home.path("not-a-link-file"), false},
  };
  for (const Case& c : cases) {
    const std::optional<Place> expected = gitSays(c.folder);
    EXPECT_EQ(expected.has_value(), c.inAWorktree) << c.name;
    const std::optional<Place> found = GitCheckout::locate(c.folder.string());
    EXPECT_EQ(found.has_value(), expected.has_value()) << c.name;
    if (found && expected) {
      EXPECT_EQ(found->worktree, expected->worktree) << c.name;
      EXPECT_EQ(found->commonFolder, expected->commonFolder) << c.name;
    }
  }
}

// The session's repository: the main checkout for a linked worktree, the worktree itself
// when the common folder is not a ".git" (a submodule).
TEST(GitCheckout, SessionRecorderNamesTheMainCheckoutAsTheRepository) {
  test::TempHome home;
  const test::GitRepo app(home.path("app"));
  const fs::path linked = app.addWorktree(home.path("app-wt"), "feature");
  const test::GitRepo library(home.path("library"));
  test::git({"-C", app.folder().string(), "-c", "protocol.file.allow=always", "submodule", "add",
             "-q", library.folder().string(), "vendor/library"});
  const std::string main = fs::canonical(app.folder()).string();
  const std::string wt = fs::canonical(linked).string();
  const std::string sub = fs::canonical(app.folder() / "vendor/library").string();
  EXPECT_EQ(SessionRecorder::gitInfo(linked.string()), (SessionRecorder::GitInfo{wt, main}));
  EXPECT_EQ(SessionRecorder::gitInfo(sub), (SessionRecorder::GitInfo{sub, sub}));
  // A worktree whose path is not UTF-8 could not be stored: none.
  const test::GitRepo odd(home.path("odd\xff"));
  EXPECT_EQ(SessionRecorder::gitInfo(odd.folder().string()), SessionRecorder::GitInfo{});
}

// A repository whose configuration would run a program when git reads it runs nothing.
TEST(GitCheckout, ARepositorysConfigurationRunsNothing) {
  test::TempHome home;
  const test::GitRepo app(home.path("app"));
  const fs::path marker = home.path("ran");
  test::git(
      {"-C", app.folder().string(), "config", "core.fsmonitor", "touch " + marker.string() + " #"});
  test::git({"-C", app.folder().string(), "config", "core.hooksPath", home.path("hooks").string()});
  ASSERT_TRUE(GitCheckout::locate(app.folder().string()));
  EXPECT_FALSE(fs::exists(marker));
}

// A ".git", configuration or "commondir" that links into /proc (which states size 0 and
// never ends) or that is huge is read no further than git's files ever reach: no repository,
// at once and without memory growing. A downloaded tarball can carry any of these.
TEST(GitCheckout, AnEndlessOrHugeGitFileIsNoRepository) {
  test::TempHome home;
  const fs::path endless = "/proc/self/pagemap";
  ASSERT_TRUE(fs::exists(endless));

  fs::create_directories(home.path("linked-dot-git"));
  fs::create_symlink(endless, home.path("linked-dot-git/.git"));

  const test::GitRepo linkedConfig(home.path("linked-config"));
  fs::remove(linkedConfig.folder() / ".git/config");
  fs::create_symlink(endless, linkedConfig.folder() / ".git/config");

  const test::GitRepo hugeConfig(home.path("huge-config"));
  fs::resize_file(hugeConfig.folder() / ".git/config", std::uintmax_t{1} << 30);

  const test::GitRepo main(home.path("main"));
  const fs::path worktree = main.addWorktree(home.path("worktree"), "feature");
  const fs::path worktreeGit = main.folder() / ".git/worktrees/worktree";
  ASSERT_TRUE(fs::exists(worktreeGit / "commondir"));
  ASSERT_TRUE(GitCheckout::locate(worktree.string()));
  fs::remove(worktreeGit / "commondir");
  fs::create_symlink(endless, worktreeGit / "commondir");

  for (const fs::path& folder :
       {home.path("linked-dot-git"), linkedConfig.folder(), hugeConfig.folder(), worktree})
    EXPECT_EQ(GitCheckout::locate(folder.string()), std::nullopt) << folder;
}

}  // namespace
}  // namespace quillbay
