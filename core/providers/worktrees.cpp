/*
 * Finds linked git worktrees and works out what would be lost if each folder were deleted. scan
 * drives the rest: find collects the common git folders, linkedWorktrees reads the registrations
 * in each, the folders are measured in one batch, and judge then asks git about them one at a
 * time. judge's checks run in a fixed order and the first one with a reason to keep the folder
 * decides, so Clean is what remains when none objects. The functions hand each other plain values
 * and share only constant name lists.
 */
#include "core/providers/worktrees.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <functional>
#include <system_error>
#include <utility>

#include "core/platform/atomic_file.h"
#include "core/platform/file_status.h"
#include "core/platform/folder_listing.h"
#include "core/platform/hash_combine.h"
#include "core/platform/path_text.h"
#include "core/platform/paths.h"
#include "core/platform/shell.h"
#include "core/platform/text.h"
#include "core/scan/access.h"
#include "core/scan/disk_usage.h"
#include "core/scan/git_command.h"
#include "core/scan/path_standardize.h"

namespace quillbay {
namespace fs = std::filesystem;

namespace {

// Seconds, applied to each command separately: a worktree that goes through all five of judge's
// commands can block for up to 150 seconds.
constexpr double kGitTimeout = 30;

// Unreadable files and invalid UTF-8 both come back as nothing, so callers have a single failure
// case and simply pass over the entry.
std::optional<std::string> readText(const std::string& path) {
  std::optional<std::string> bytes =
      platform::readFile(path, nullptr, platform::kSmallForeignFileCap);
  if (!bytes || !platform::isValidUtf8(*bytes)) return std::nullopt;
  return bytes;
}

// The error_code overload makes a missing or unreadable path answer false instead of throwing,
// which the walk in find relies on.
bool isFolder(const std::string& path) {  // symbolic links to folders count
  std::error_code error;
  return fs::is_directory(path, error);
}

bool isRealFolder(const std::string& path) {  // the entry itself, links never count
  std::error_code error;
  return fs::symlink_status(path, error).type() == fs::file_type::directory;
}

bool contains(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A decimal integer with an optional sign and nothing else; nothing when unreadable.
std::optional<std::int64_t> decimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  // from_chars stops quietly at the first odd character and accepts a minus sign of its own, so
  // the digits are checked first: "12a" and "--5" give nothing. A number too large for 64 bits is
  // caught by the error test below.
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return negative ? -value : value;
}

Shell::Output git(const std::string& folder, const std::vector<std::string>& command,
                  const std::vector<std::string>& filterDrivers = {}) {
  return Shell::run("git", gitArguments(folder, command, filterDrivers), kGitTimeout);
}

std::string counted(std::int64_t n, std::string_view noun) {
  return std::to_string(n) + " " + std::string(noun) + (n == 1 ? "" : "s");
}

}  // namespace

// Picks the sentence by the state's type through the overloads of a local visitor, so a state
// added to the variant without an overload here fails to compile. The visitor holds the worktree
// because the Clean sentence also needs its branch and repository.
std::string Worktree::explanation() const {
  struct Sentence {
    const Worktree& worktree;
    std::string operator()(const Dirty& s) const {
      return counted(s.count, "uncommitted change") + " — commit or stash them first.";
    }
    std::string operator()(const IgnoredFiles& s) const {
      std::string named;
      // At most two paths are named, so five files still read as "a and b". The sentence needs at
      // least one path, which holds for judge's results because it sets this state only for a
      // non-empty list.
      for (size_t i = 0; i < s.paths.size() && i < 2; ++i) {
        if (i > 0) named += " and ";
        named += s.paths[i];
      }
      return "Has files git ignores, like " + named + " — they'd be deleted with it.";
    }
    std::string operator()(const OrphanCommits& s) const {
      return counted(s.count, "commit") + " on no branch — they'd be lost. Make a branch first.";
    }
    std::string operator()(const Clean&) const {
      std::string text = "Nothing uncommitted. The branch";
      if (worktree.branch) text += " " + *worktree.branch;
      return text + " stays in " + std::string(platform::lastComponent(worktree.repo)) +
             "; only this folder goes.";
    }
    std::string operator()(const Locked&) const { return "Locked in git, so it's kept."; }
    std::string operator()(const InUse&) const {
      return "Open in a terminal, editor or agent right now.";
    }
  };
  return std::visit(Sentence{*this}, state);
}

namespace Worktrees {

std::vector<std::string> agentWorktreeFolders(std::string_view home) {
  const std::string base(home);
  return {base + "/.claude/worktrees", base + "/.codex/worktrees", base + "/.grok/worktrees",
          base + "/.cursor/worktrees", base + "/conductor/workspaces"};
}

// Compared with whole folder names, case included. This list only limits where find looks; what
// may be lost with a worktree is decided by regenerableNames.
const std::vector<std::string>& skippedFolderNames() {
  static const std::vector<std::string> names = {"node_modules", "Library", ".build", "build",
                                                 "DerivedData",  "Pods",    ".venv",  "venv",
                                                 "dist",         "target"};
  return names;
}

// Adding a name here lets a worktree count as clean even though ignored files under that name
// would be deleted with it, so only content that can be produced again belongs in the list.
const std::vector<std::string>& regenerableNames() {
  static const std::vector<std::string> names = {
      "node_modules", ".build", "build",   "dist",        "out",           "target",
      "DerivedData",  ".venv",  "venv",    "__pycache__", ".pytest_cache", ".mypy_cache",
      ".ruff_cache",  ".next",  ".nuxt",   ".turbo",      ".cache",        ".parcel-cache",
      "coverage",     "Pods",   ".gradle", ".swiftpm",    ".DS_Store",     ".idea",
      ".vscode",      "tmp",    ".tox",    ".eggs",       "vendor"};
  return names;
}

// Gathers git folders by two routes, a walk below the roots and a look inside the agent folders.
// The set merges a repository reached by both, so scan does not list its worktrees twice when the
// paths agree.
std::set<std::string> find(const std::vector<std::string>& roots,
                           const std::vector<std::string>& agentFolders, int depth) {
  std::set<std::string> found;
  const std::string home = platform::homeFolder().string();
  for (const std::string& root : roots) {
    if (Access::isSkipped(root, home)) continue;
    // An explicit stack of folders and their levels replaces recursion. The root is level 0 and is
    // pushed unchecked, so the hidden, skipped and symbolic link rules apply only to what lies
    // below it.
    std::vector<std::pair<std::string, int>> stack = {{root, 0}};
    while (!stack.empty()) {
      auto [folder, level] = std::move(stack.back());
      stack.pop_back();
      // In a linked worktree ".git" is a file, so this test matches only a checkout that holds the
      // registry itself. The walk goes on below a match, which lets it find repositories nested in
      // others.
      if (isFolder(platform::joined(folder, ".git/worktrees")))
        found.insert(platform::joined(folder, ".git"));
      // The depth check comes after the test above: with a depth of 4, a folder at level 4 is
      // still examined but its children are not listed.
      if (level >= depth) continue;
      for (const std::string& name : platform::sortedListNames(folder)) {
        if (name.starts_with('.') || contains(skippedFolderNames(), name)) continue;
        std::string child = platform::joined(folder, name);
        // Following links could lead the walk out of the root or round in a cycle.
        if (isRealFolder(child)) stack.emplace_back(std::move(child), level + 1);
      }
    }
  }
  // Agents keep worktrees one or two levels down ("<agent>/<project>/<task>"); whatever the
  // depth of the repository, the worktree's own ".git" file names it.
  for (const std::string& agentFolder : agentFolders) {
    for (const std::string& name : platform::sortedListNames(agentFolder)) {
      const std::string entry = platform::joined(agentFolder, name);
      // An entry that is itself a worktree settles the matter, and its subfolders are not
      // examined. Otherwise the entry is taken for a project folder and its children are tried.
      if (std::optional<std::string> gitDir = gitDirectory(entry)) {
        found.insert(std::move(*gitDir));
        continue;
      }
      for (const std::string& inner : platform::sortedListNames(entry)) {
        if (std::optional<std::string> gitDir = gitDirectory(platform::joined(entry, inner)))
          found.insert(std::move(*gitDir));
      }
    }
  }
  return found;
}

// Works from the text of the ".git" file without running git. For "gitdir:
// /p/app/.git/worktrees/fix" the registry is "/p/app/.git/worktrees", and its parent "/p/app/.git"
// is the answer.
std::optional<std::string> gitDirectory(std::string_view folder) {
  const std::string worktree(folder);
  std::optional<std::string> text = readText(platform::joined(worktree, ".git"));
  if (!text) return std::nullopt;
  constexpr std::string_view kPrefix = "gitdir: ";
  if (!std::string_view(*text).starts_with(kPrefix)) return std::nullopt;
  std::string adminFolder(platform::trimmedView(std::string_view(*text).substr(kPrefix.size())));
  // git can also write a relative path here; it counts from the worktree's folder, not from the
  // process's current folder.
  if (!adminFolder.starts_with('/'))
    adminFolder = standardizePath(platform::joined(worktree, adminFolder));
  const std::string registry = platform::parentOf(adminFolder);
  // Submodules have a ".git" file as well, but theirs points below "modules", so the name of the
  // parent folder tells the two apart.
  if (platform::lastComponent(registry) != "worktrees") return std::nullopt;
  return platform::parentOf(registry);
}

// Goes the opposite way to gitDirectory: each registry entry has a "gitdir" file naming the
// worktree's own ".git" file, and the parent of that path is the worktree's folder.
std::vector<Linked> linkedWorktrees(std::string_view gitDirectory) {
  std::vector<Linked> linked;
  const std::string registry = platform::joined(gitDirectory, "worktrees");
  for (const std::string& name : platform::sortedListNames(registry)) {
    const std::string entry = platform::joined(registry, name);
    std::optional<std::string> text = readText(platform::joined(entry, "gitdir"));
    if (!text) continue;
    std::string dotGit(platform::trimmedView(*text));
    // A relative path in this file counts from the registry entry that holds it.
    if (!dotGit.starts_with('/')) dotGit = standardizePath(platform::joined(entry, dotGit));
    std::string folder = platform::parentOf(dotGit);
    if (!platform::fileStatus(folder).has_value())
      continue;  // stale: the folder was deleted by hand
    // git marks a lock by the presence of a file called "locked", so its content, an optional
    // reason, is not read.
    linked.push_back(Linked{std::move(folder),
                            platform::fileStatus(platform::joined(entry, "locked")).has_value()});
  }
  return linked;
}

// Starts from Clean and returns at the first check that speaks against it. The cheap answers, lock
// and snapshot, come before the status runs, which may have to go through the whole checkout.
Judgement judge(const std::string& folder, bool locked, const InUseSnapshot& snapshot) {
  Judgement judgement{Worktree::Clean{}, std::nullopt};
  // Asked first so that locked and busy worktrees carry their branch too. On a detached head the
  // command prints nothing, which leaves the branch absent.
  std::string branch(
      platform::trimmedView(git(folder, {"symbolic-ref", "--short", "-q", "HEAD"}).out));
  if (!branch.empty()) judgement.branch = std::move(branch);

  if (locked) {
    judgement.state = Worktree::Locked{};
    return judgement;
  }
  if (snapshot.isInUse(folder)) {
    judgement.state = Worktree::InUse{};
    return judgement;
  }

  // status hashes files whose timestamps changed, through the repository's clean filters.
  const std::optional<std::vector<std::string>> filters = repositoryFilterDrivers(folder);
  // Without a reliable list of filters status is not run at all, and the made-up count of 1 keeps
  // the worktree from being offered for removal.
  if (!filters) {
    judgement.state = Worktree::Dirty{1};
    return judgement;
  }
  Shell::Output status =
      git(folder, {"status", "--porcelain", "--untracked-files=normal"}, *filters);
  if (!status.succeeded()) {
    judgement.state = Worktree::Dirty{1};
    return judgement;
  }
  if (std::int64_t changes = changeCount(status.out); changes >= 1) {
    judgement.state = Worktree::Dirty{changes};
    return judgement;
  }

  // A second run is needed because plain status does not mention ignored files. Its output repeats
  // the other kinds of line, which ignoredFilesWorthKeeping passes over.
  Shell::Output ignored =
      git(folder, {"status", "--porcelain", "--ignored=matching", "--untracked-files=normal"},
          *filters);
  if (!ignored.succeeded()) {
    judgement.state = Worktree::Dirty{1};
    return judgement;
  }
  if (std::vector<std::string> keep = ignoredFilesWorthKeeping(ignored.out); !keep.empty()) {
    judgement.state = Worktree::IgnoredFiles{std::move(keep)};
    return judgement;
  }

  if (judgement.branch) return judgement;  // clean, and the branch keeps every commit

  // Reached only with no branch name. Counts the commits that HEAD reaches and no branch, tag or
  // remote-tracking branch does: "3" becomes OrphanCommits{3}, while "0" leaves the state Clean.
  Shell::Output orphans =
      git(folder, {"rev-list", "--count", "HEAD", "--not", "--branches", "--tags", "--remotes"});
  // Unreadable output counts as 1, so a run that succeeds but prints no number still keeps the
  // worktree. After a failed run even a printed 0 is raised to 1 below.
  const std::int64_t count = decimal(platform::trimmedView(orphans.out)).value_or(1);
  if (!orphans.succeeded()) {
    judgement.state = Worktree::OrphanCommits{std::max<std::int64_t>(count, 1)};
  } else if (count >= 1) {
    judgement.state = Worktree::OrphanCommits{count};
  }
  return judgement;
}

// Each output line is a scope, a tab and a key. "local", tab, "filter.lfs.clean" yields "lfs", and
// a further "filter.lfs.process" adds nothing because the name is already listed.
std::optional<std::vector<std::string>> repositoryFilterDrivers(const std::string& folder,
                                                                std::string* why) {
  const Shell::Output query = git(folder, {"config", "--show-scope", "--name-only", "--get-regexp",
                                           R"(^filter\..*\.(clean|process)$)"});
  // git answers 1 when no key matches.
  if (query.status == 1 && platform::trimmedView(query.out).empty())
    return std::vector<std::string>{};
  if (!query.succeeded()) {
    if (why) *why = std::string(platform::trimmedView(query.err));
    return std::nullopt;
  }
  std::vector<std::string> drivers;
  for (std::string_view line : platform::splitDroppingEmpty(query.out, '\n')) {
    const size_t tab = line.find('\t');
    const std::string_view scope = line.substr(0, tab);
    if (scope != "local" && scope != "worktree") continue;
    std::string_view key = tab == std::string_view::npos ? "" : line.substr(tab + 1);
    const std::string_view suffix = key.ends_with(".clean") ? ".clean" : ".process";
    // ".process" is merely assumed when the key does not end in ".clean", so the ending has to be
    // confirmed before that many characters are cut off.
    if (!key.starts_with("filter.") || !key.ends_with(suffix)) continue;
    key.remove_prefix(std::string_view("filter.").size());
    key.remove_suffix(suffix.size());
    // git splits "-c" at the first "=", so such a name could not be switched off.
    if (key.find('=') != std::string_view::npos) {
      if (why) *why = "git can't switch off the repository's filter “" + std::string(key) + "”";
      return std::nullopt;
    }
    if (!contains(drivers, key)) drivers.emplace_back(key);
  }
  return drivers;
}

std::int64_t changeCount(std::string_view porcelain) {
  std::int64_t count = 0;
  for (std::string_view line : platform::splitDroppingEmpty(porcelain, '\n')) {
    if (!line.starts_with("!!") && !platform::trimmedView(line, " \t").empty()) ++count;
  }
  return count;
}

std::vector<std::string> ignoredFilesWorthKeeping(std::string_view porcelain) {
  std::vector<std::string> keep;
  for (std::string_view line : platform::splitDroppingEmpty(porcelain, '\n')) {
    if (!line.starts_with("!! ")) continue;
    // git puts quotes around paths with unusual characters. Only the quotes are removed; escapes
    // inside the path stay as git wrote them.
    const std::string_view path = platform::trimmedView(line.substr(3), "\"");
    bool regenerable = false;
    // Compares every component in turn, not just the last: "app/node_modules/" is dropped for its
    // second part, while "config/.env" matches nothing and goes on to the ending test. Moving
    // start past the slash ends the loop after the final part, and the empty part behind a
    // trailing slash is ignored.
    for (size_t start = 0; start <= path.size() && !regenerable;) {
      const size_t slash = std::min(path.find('/', start), path.size());
      const std::string_view part = path.substr(start, slash - start);
      regenerable = !part.empty() && contains(regenerableNames(), part);
      start = slash + 1;
    }
    if (regenerable) continue;
    if (path.ends_with(".pyc") || path.ends_with(".o") || path.ends_with(".log") ||
        path.ends_with(".egg-info"))
      continue;
    keep.emplace_back(path);
  }
  return keep;
}

std::vector<Worktree> scan(const std::string& home, const std::vector<std::string>& roots,
                           const InUseSnapshot& snapshot) {
  struct Record {
    std::string folder;
    std::string repo;
    bool locked = false;
  };
  std::vector<Record> records;
  for (const std::string& gitDir : find(roots, agentWorktreeFolders(home), 4)) {
    // A common folder named ".git" is shown as the checkout around it, "/p/app/.git" as "/p/app".
    // A bare repository such as "/p/app.git" has no such checkout and stands for itself.
    const std::string repo =
        platform::lastComponent(gitDir) == ".git" ? platform::parentOf(gitDir) : gitDir;
    for (Linked& linked : linkedWorktrees(gitDir))
      records.push_back(Record{std::move(linked.folder), repo, linked.locked});
  }

  // Built in the order of the records, because the measures are matched to them by index below;
  // dropping or reordering entries in just one of the lists would give worktrees the wrong sizes.
  std::vector<fs::path> folders;
  folders.reserve(records.size());
  for (const Record& record : records) folders.emplace_back(record.folder);
  const std::vector<DiskUsage::Measure> measures =
      DiskUsage::measureAll(folders, [] { return false; });

  std::vector<Worktree> worktrees;
  worktrees.reserve(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    Judgement judgement = judge(records[i].folder, records[i].locked, snapshot);
    worktrees.push_back(Worktree{records[i].folder, records[i].repo, std::move(judgement.branch),
                                 std::move(judgement.state), measures[i].allocated,
                                 measures[i].newestModification});
  }
  std::stable_sort(worktrees.begin(), worktrees.end(),
                   [](const Worktree& a, const Worktree& b) { return a.bytes > b.bytes; });
  return worktrees;
}

}  // namespace Worktrees
}  // namespace quillbay

// Mixes in the same fields that equality compares, so equal worktrees hash alike. A field added to
// Worktree should be added here too, or values differing only in it will collide.
std::size_t std::hash<quillbay::Worktree>::operator()(
    const quillbay::Worktree& worktree) const noexcept {
  using quillbay::Worktree;
  std::size_t seed = 0;
  quillbay::platform::hashCombine(seed, std::hash<std::string>{}(worktree.path));
  quillbay::platform::hashCombine(seed, std::hash<std::string>{}(worktree.repo));
  quillbay::platform::hashCombine(seed, std::hash<std::optional<std::string>>{}(worktree.branch));
  // The index separates states that carry no data, and also those with equal numbers, such as
  // Dirty{1} and OrphanCommits{1}.
  quillbay::platform::hashCombine(seed, worktree.state.index());
  if (const auto* dirty = std::get_if<Worktree::Dirty>(&worktree.state))
    quillbay::platform::hashCombine(seed, std::hash<std::int64_t>{}(dirty->count));
  if (const auto* orphans = std::get_if<Worktree::OrphanCommits>(&worktree.state))
    quillbay::platform::hashCombine(seed, std::hash<std::int64_t>{}(orphans->count));
  if (const auto* ignored = std::get_if<Worktree::IgnoredFiles>(&worktree.state)) {
    for (const std::string& path : ignored->paths)
      quillbay::platform::hashCombine(seed, std::hash<std::string>{}(path));
  }
  quillbay::platform::hashCombine(seed, std::hash<std::int64_t>{}(worktree.bytes));
  quillbay::platform::hashCombine(
      seed, worktree.lastTouched
                ? std::hash<quillbay::Date::rep>{}(worktree.lastTouched->time_since_epoch().count())
                : 0);
  return seed;
}
