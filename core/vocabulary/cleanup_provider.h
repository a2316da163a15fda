// CleanupProvider: the interface of a tool integration behind a provider recipe. It finds
// the whole finding of its recipe and removes the items of that finding it is handed back.
// Implementations are small immutable values that share nothing in memory; both operations
// may run on several threads at once (on different provider values) and block on tools.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/vocabulary/recipe.h"

namespace quillbay {

// Defined by the scan, which sits above; the interface only passes it along.
struct ScanContext;

// What a provider recipe says when its context's lookup gives no provider: its scan's
// unavailable reason and the failure of each of its items in a clean.
inline constexpr std::string_view kNoProviderConnected =
    "No tool integration is connected for this recipe.";

class CleanupProvider {
 public:
  virtual ~CleanupProvider() = default;

  // The finding of `recipe`: its recipe field is `recipe`, items largest first. A missing
  // or unusable tool is told in unavailableReason. Never throws.
  virtual Finding scan(const Recipe& recipe, const ScanContext& context) const = 0;

  // Removes `items` (all from one finding of this provider). Returns one entry per item
  // that could not be removed, keyed by the item's id, with the reason in words; an empty
  // map means every item was handled. progress gets short step texts and may be empty.
  // Never throws.
  virtual std::map<std::string, std::string> clean(
      const std::vector<FindingItem>& items, const ScanContext& context,
      const std::function<void(const std::string&)>& progress) const = 0;
};

}  // namespace quillbay
