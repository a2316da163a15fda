// Worktrees: the linked git worktrees left under the project roots and in the folders where
// coding agents keep theirs, each measured and judged with git on whether removing its folder
// would lose anything. Plain functions over values that read the disk and ask git afresh on
// every call; nothing is cached, so every function is safe to call from several threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/platform/dates.h"
#include "core/scan/in_use_snapshot.h"

namespace quillbay {

// One linked worktree and the judgement on it. A plain value; equality and hashing cover
// every field.
struct Worktree {
  // That many uncommitted changes (1 when git gave no usable answer).
  struct Dirty {
    std::int64_t count = 1;
    bool operator==(const Dirty&) const = default;
  };
  // Ignored files worth keeping, relative to the worktree, in git's order.
  struct IgnoredFiles {
    std::vector<std::string> paths;
    bool operator==(const IgnoredFiles&) const = default;
  };
  // That many commits reachable only from the detached head.
  struct OrphanCommits {
    std::int64_t count = 1;
    bool operator==(const OrphanCommits&) const = default;
  };
  // Nothing would be lost: only the folder goes.
  struct Clean {
    bool operator==(const Clean&) const = default;
  };
  // git has the worktree locked.
  struct Locked {
    bool operator==(const Locked&) const = default;
  };
  // A process holds the folder (or something in it) open or names it on its command line.
  struct InUse {
    bool operator==(const InUse&) const = default;
  };
  using State = std::variant<Dirty, IgnoredFiles, OrphanCommits, Clean, Locked, InUse>;

  std::string path;                   // the worktree's folder
  std::string repo;                   // folder holding the common ".git", else that git folder
  std::optional<std::string> branch;  // short name; absent for a detached head or no answer
  State state = Clean{};
  std::int64_t bytes = 0;           // allocated bytes of the folder
  std::optional<Date> lastTouched;  // newest modification inside the folder

  // One sentence on why the worktree can or cannot go, e.g. "Locked in git, so it's kept."
  std::string explanation() const;
  // Only clean worktrees are offered for removal.
  bool isClean() const { return std::holds_alternative<Clean>(state); }

  bool operator==(const Worktree&) const = default;
};

namespace Worktrees {

// A registered worktree of one repository.
struct Linked {
  std::string folder;
  bool locked = false;
  bool operator==(const Linked&) const = default;
};

// What judge() found: the state and the checked-out branch, if any.
struct Judgement {
  Worktree::State state;
  std::optional<std::string> branch;
  bool operator==(const Judgement&) const = default;
};

// Where coding agents keep worktrees: home followed by "/.claude/worktrees",
// "/.codex/worktrees", "/.grok/worktrees", "/.cursor/worktrees", "/conductor/workspaces".
std::vector<std::string> agentWorktreeFolders(std::string_view home);

// The ten folder names the repository search never enters ("node_modules", "Library", …).
const std::vector<std::string>& skippedFolderNames();

// The 29 names whose ignored contents are not worth keeping ("node_modules", ".build", …).
const std::vector<std::string>& regenerableNames();

// Finds the common git folders ("<repo>/.git") of the repositories that have linked
// worktrees: under each root down to `depth` levels (hidden folders, skipped names and
// symbolic links never entered; roots that Access::isSkipped for the current home passed
// over), plus those named by the worktrees one or two levels inside each agent folder.
// Unreadable or missing folders contribute nothing; never fails.
std::set<std::string> find(const std::vector<std::string>& roots,
                           const std::vector<std::string>& agentFolders, int depth);

// The common git folder of the repository when `folder` is a linked worktree (its ".git"
// is a file reading "gitdir: …/worktrees/<name>"); nothing otherwise, also for a plain
// checkout or an unreadable file.
std::optional<std::string> gitDirectory(std::string_view folder);

// The worktrees registered in a common git folder, in listing order (entry names sorted).
// Registrations whose "gitdir" file cannot be read, or whose folder no longer exists, are
// left out. A git folder without worktrees gives an empty list (not an error).
std::vector<Linked> linkedWorktrees(std::string_view gitDirectory);

// Judges the worktree at `folder` with at most five git commands (30 s each, one after
// another; the filter query and the two status runs only when neither the lock nor the
// snapshot decided). Every git failure leans towards keeping: a failed filter query or
// status is Dirty{1}, a failed orphan count at least OrphanCommits{1}, a failed branch
// query only loses the branch.
Judgement judge(const std::string& folder, bool locked, const InUseSnapshot& snapshot);

// The filter drivers ("filter.<name>.clean" or ".process") that the repository's own
// settings (local or per-worktree, includes counted) define for the checkout at `folder`,
// each once, in git's order; the user's global and system settings are trusted and left
// out. Runs one git command (30 s). Returns nothing when git fails, with its error text in
// `why`, or when a name cannot be overridden on git's command line (it holds "="). No
// filter at all is an empty list, not an error.
std::optional<std::vector<std::string>> repositoryFilterDrivers(const std::string& folder,
                                                                std::string* why = nullptr);

// Uncommitted changes in `git status --porcelain` output: the non-blank lines that do not
// begin with "!!".
std::int64_t changeCount(std::string_view porcelain);

// The ignored paths ("!! " lines) of porcelain output that are worth keeping, in output
// order: anything under a regenerable name, or ending in ".pyc", ".o", ".log" or
// ".egg-info", is dropped.
std::vector<std::string> ignoredFilesWorthKeeping(std::string_view porcelain);

// Every linked worktree of the repositories found under `roots` and the agent folders of
// `home` (depth 4), measured, judged against `snapshot`, largest first (stable for equal
// sizes). Blocks while it walks and runs git. Never fails: what cannot be read is left out.
std::vector<Worktree> scan(const std::string& home, const std::vector<std::string>& roots,
                           const InUseSnapshot& snapshot);

}  // namespace Worktrees
}  // namespace quillbay

template <>
struct std::hash<quillbay::Worktree> {
  std::size_t operator()(const quillbay::Worktree& worktree) const noexcept;
};
