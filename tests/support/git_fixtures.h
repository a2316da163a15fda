// Real git repositories and worktrees for tests, made with the git on the search path. Every
// git run gets a fixed author, committer and date, "main" as the first branch, and neither
// the system's nor the user's git configuration, so results do not depend on the machine.
// Thread-safe: each call runs its own git; tests keep to their own temporary folders.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/file_checks.h"

namespace quillbay::test {

struct GitRun {
  int status = -1;  // exit status; -1 when git could not be started or was killed
  std::string out;
  std::string err;
};

// Runs git with `args` (no shell) in the fixed environment. Never throws.
GitRun runGit(const std::vector<std::string>& args);

// As runGit, and records a test failure (with git's error text) when git exits non-zero.
// Returns the standard output.
std::string git(const std::vector<std::string>& args);

// A repository with one commit on "main" (a README.md, plus the given .gitignore lines).
class GitRepo {
 public:
  explicit GitRepo(std::filesystem::path folder, const std::vector<std::string>& ignored = {});

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path gitDir() const { return folder_ / ".git"; }

  // `git worktree add -b <branch> <where>`; returns `where`.
  std::filesystem::path addWorktree(const std::filesystem::path& where,
                                    const std::string& branch) const;
  // `git worktree add --detach <where>` at main's head; returns `where`.
  std::filesystem::path addDetachedWorktree(const std::filesystem::path& where) const;
  // `git worktree lock <where>`.
  void lock(const std::filesystem::path& where) const;
  // Whether a local branch of that name exists.
  bool hasBranch(const std::string& branch) const;
  // Writes a file in `checkout` (the repository or one of its worktrees) and commits
  // everything there.
  static void commitFile(const std::filesystem::path& checkout, const std::string& name,
                         const std::string& contents);

 private:
  std::filesystem::path folder_;
};

}  // namespace quillbay::test
