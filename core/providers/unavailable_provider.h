// UnavailableProvider: stands in for a tool integration this version does not have. Its
// scan lists nothing and says why; its clean refuses every item with the same words.
// Stateless and thread-safe.
#pragma once

#include <string_view>

#include "core/scan/scan_context.h"
#include "core/vocabulary/cleanup_provider.h"

namespace quillbay {

class UnavailableProvider final : public CleanupProvider {
 public:
  // The reason given by both operations.
  static constexpr std::string_view kReason = "Not available in this version of Quillbay yet.";

  // The recipe with no items and kReason as its unavailable reason.
  Finding scan(const Recipe& recipe, const ScanContext& context) const override;
  // Every item's id mapped to kReason (an empty list gives an empty map).
  std::map<std::string, std::string> clean(
      const std::vector<FindingItem>& items, const ScanContext& context,
      const std::function<void(const std::string&)>& progress) const override;
};

}  // namespace quillbay
