// OrphanAgentSessionsProvider: the Claude Code project folders under ~/.claude/projects
// whose recorded working folder provably no longer exists. Its scan offers one item per such
// folder (the folder's path in the token); its clean deletes the folder's entries, always
// keeping the agent's "memory" folder. Also the shared test that a folder is gone for good.
// A value without state: every function is thread-safe.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/scan/cleanup_provider.h"

namespace quillbay {

class OrphanAgentSessionsProvider final : public CleanupProvider {
 public:
  // The working folder recorded in the project folder's transcripts: the first
  // "cwd":"<path>" within the first 262,144 bytes of one of its first three ".jsonl"
  // entries (listing order), with every "\/" turned into "/" and no other escape undone.
  // Nothing when the folder cannot be listed or no such transcript records one; unreadable
  // transcripts are passed over.
  static std::optional<std::string> projectFolder(const std::filesystem::path& folder);

  // One item per project folder whose working folder is gone (Providers::folderIsGone),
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

namespace Providers {

// True only when the folder at `path` provably no longer exists: the standardized path is
// absolute, lies in no cloud folder of `home` (nor, when `noPrompts`, in a folder whose
// reading asks for consent), stat says "no such file", it is on no removable drive that is
// unplugged now, and its nearest existing parent can be opened. Every doubt (other stat
// errors, a relative path, an unreadable parent) answers false. Never fails.
bool folderIsGone(std::string_view path, std::string_view home, bool noPrompts);

}  // namespace Providers

}  // namespace quillbay
