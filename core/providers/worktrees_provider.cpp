#include "core/providers/worktrees_provider.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "core/platform/defaults.h"
#include "core/platform/shell.h"
#include "core/platform/text.h"
#include "core/scan/git_command.h"
#include "core/scan/safety_guard.h"
#include "core/sessions/artifact_scanner.h"

namespace quillbay {
namespace fs = std::filesystem;

namespace {

using platform::trimmed;

constexpr const char* kNoGit = "git isn't installed";
constexpr const char* kOpenedSinceScan =
    "Opened in a terminal or agent since the scan — left alone";
// Removing a big worktree can take a while on a slow disk; git is never forced.
constexpr double kRemoveTimeout = 900;

// The context's picture of open files; without a way to take one, everything counts as
// possibly open, so nothing is removed on a guess.
InUseSnapshot snapshotOf(const ScanContext& context) {
  if (context.inUse) return context.inUse();
  return InUseSnapshot::make({}, {}, true);
}

}  // namespace

WorktreesProvider::WorktreesProvider() : locator_(Shell::resolve) {}

WorktreesProvider::WorktreesProvider(ToolLocator locator) : locator_(std::move(locator)) {}

FindingItem WorktreesProvider::item(const Worktree& worktree) {
  std::string label = fs::path(worktree.path).filename().string();
  if (worktree.branch) label += " · " + *worktree.branch;
  return FindingItem::make(worktree.path, fs::path(worktree.path), std::move(label),
                           worktree.explanation(), worktree.bytes, worktree.lastTouched,
                           worktree.repo);
}

std::vector<std::string> WorktreesProvider::projectRoots(const std::string& home) {
  const platform::DefaultsStore defaults = platform::DefaultsStore::standard();
  if (defaults.object("projectRoots")) return defaults.stringArray("projectRoots");
  return ArtifactScanner::defaultRoots(home);
}

Finding WorktreesProvider::scan(const Recipe& recipe, const ScanContext& context) const {
  if (!locator_ || !locator_("git")) return Finding(recipe, {}, {}, std::nullopt, kNoGit);

  const std::vector<std::string> roots = projectRoots(context.home);
  const InUseSnapshot snapshot = snapshotOf(context);
  std::vector<FindingItem> items, kept;
  for (const Worktree& worktree : Worktrees::scan(context.home, roots, snapshot))
    (worktree.isClean() ? items : kept).push_back(item(worktree));
  return Finding(recipe, std::move(items), {}, std::nullopt, std::nullopt, std::move(kept));
}

std::map<std::string, std::string> WorktreesProvider::clean(
    const std::vector<FindingItem>& items, const ScanContext& context,
    const std::function<void(const std::string&)>& progress) const {
  std::map<std::string, std::string> failures;
  if (items.empty()) return failures;
  // One fresh picture for the whole clean: whatever opened a worktree since the scan shows.
  const InUseSnapshot snapshot = snapshotOf(context);
  const SafetyGuard guard(context.home);
  for (const FindingItem& item : items) {
    if (!item.url || !item.token) continue;
    if (progress) progress("Removing worktree " + item.label);
    const std::string path = *item.url;
    if (snapshot.isInUse(path)) {
      failures[item.id] = kOpenedSinceScan;
      continue;
    }
    // git removes the folder, so the guard has its say first like before any removal.
    if (const SafetyGuard::Verdict verdict = guard.check(path); !verdict.allowed()) {
      failures[item.id] = verdict.reason();
      continue;
    }
    // git checks the worktree is clean with a status of its own, run in the worktree, so
    // the filters to switch off are the ones its settings name.
    std::string why;
    const std::optional<std::vector<std::string>> filters =
        Worktrees::repositoryFilterDrivers(path, &why);
    if (!filters) {
      failures[item.id] = why;
      continue;
    }
    const Shell::Output removal = Shell::run(
        "git", gitArguments(*item.token, {"worktree", "remove", path}, *filters), kRemoveTimeout);
    if (!removal.succeeded()) failures[item.id] = trimmed(removal.err);
  }
  return failures;
}

}  // namespace quillbay
