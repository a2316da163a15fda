// PnpmProvider: pnpm's global content store as one item, measured on disk; cleaning runs
// "pnpm store prune", which drops only the packages no project references. Stateless; scan
// and clean may run on several threads at once and block while pnpm runs.
#pragma once

#include <string_view>

#include "core/scan/scan_context.h"
#include "core/vocabulary/cleanup_provider.h"

namespace quillbay {

class PnpmProvider final : public CleanupProvider {
 public:
  static constexpr std::string_view kNotInstalled = "pnpm isn't installed.";
  static constexpr double kStorePathTimeout = 30;
  static constexpr double kCleanTimeout = 900;

  // The "Global store" item of the folder "pnpm store path" prints (its allocated bytes,
  // 0 included, and newest modification), or no item when pnpm names no existing absolute
  // path. Unavailable with kNotInstalled when pnpm is not on the search path.
  Finding scan(const Recipe& recipe, const ScanContext& context) const override;

  // With any items: reports "pnpm store prune" and runs "pnpm" "store" "prune"; a failed
  // run fails every item with the tool's standard error as printed. No items: runs nothing.
  std::map<std::string, std::string> clean(
      const std::vector<FindingItem>& items, const ScanContext& context,
      const std::function<void(const std::string&)>& progress) const override;
};

}  // namespace quillbay
