// OrphanAgentSessionsProvider: the Claude Code project folders under ~/.claude/projects
// whose recorded working folder provably no longer exists. Its scan offers one item per such
// folder (the folder's path in the token); its clean deletes the folder's entries, always
// keeping the agent's "memory" folder.
// A value without state: every function is thread-safe.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/scan/scan_context.h"
#include "core/vocabulary/cleanup_provider.h"

namespace quillbay {

class OrphanAgentSessionsProvider final : public CleanupProvider {
 public:
  // One item per project folder whose working folder is gone (folderIsGone),
  // whose entries other than "memory" take at least one byte, and which nothing changed in
  // the day before context.now; largest first. A missing projects folder gives no items.
  // Never throws.
  Finding scan(const Recipe& recipe, const ScanContext& context) const override;

  // For each item with a token (the project folder's path): deletes every entry of that
  // folder except "memory", each only after the safety guard allowed it, then the folder
  // itself once it is empty. Failures are keyed by the entry's path: the guard's reason or
  // the deletion error. Items without a token are passed over; an empty map means every
  // entry went or was kept on purpose. Never throws.
  std::map<std::string, std::string> clean(
      const std::vector<FindingItem>& items, const ScanContext& context,
      const std::function<void(const std::string&)>& progress) const override;
};

}  // namespace quillbay
