// WorktreesProvider: the cleanup provider behind the worktree recipe. Its scan offers the
// linked git worktrees with nothing to lose and shows every other one as kept, with the
// reason; its clean asks git to remove the chosen ones after checking again that nothing
// has them open. Holds no state between calls; safe to use from several threads.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/providers/worktrees.h"
#include "core/scan/scan_context.h"
#include "core/vocabulary/cleanup_provider.h"

namespace quillbay {

class WorktreesProvider final : public CleanupProvider {
 public:
  // Finds a tool by name the way the command runner would; nothing when it is absent.
  using ToolLocator = std::function<std::optional<std::string>(const std::string&)>;

  // Looks git up with Shell::resolve.
  WorktreesProvider();
  // Looks git up with `locator`. Tests use it to act as if git were not installed.
  explicit WorktreesProvider(ToolLocator locator);

  // The recipe's finding: the clean worktrees as items (largest first), every other one as
  // kept, each with its explanation as detail and its repository as token. Without git the
  // finding is empty with the reason "git isn't installed". Never throws.
  Finding scan(const Recipe& recipe, const ScanContext& context) const override;

  // Removes each item's worktree with `git worktree remove` (no force) run in the repository
  // its token names, one after another, with the worktree's own filters switched off (one
  // git query first). Returns, by item id, git's error text or "Opened in a terminal or
  // agent since the scan — left alone"; empty when every worktree went. Items
  // without a location or token are passed over silently (not a failure). Never throws.
  std::map<std::string, std::string> clean(
      const std::vector<FindingItem>& items, const ScanContext& context,
      const std::function<void(const std::string&)>& progress) const override;

  // The item shown for one worktree: id and location its folder, label the folder's name
  // (then " · " and the branch, when there is one), detail its explanation, token its repo.
  static FindingItem item(const Worktree& worktree);

  // The project roots: the "projectRoots" user default when it is set (even to an empty
  // list), else the usual project folders that exist under `home`.
  static std::vector<std::string> projectRoots(const std::string& home);

 private:
  ToolLocator locator_;
};

}  // namespace quillbay
