/*
 * Answers both operations without touching the disk: scan puts the fixed reason on an empty
 * finding, and clean files it under each item's id, so repeated ids share one entry.
 */
#include "core/providers/unavailable_provider.h"

namespace quillbay {

Finding UnavailableProvider::scan(const Recipe& recipe, const ScanContext& /*context*/) const {
  return Finding(recipe, {}, {}, std::nullopt, std::string(kReason));
}

std::map<std::string, std::string> UnavailableProvider::clean(
    const std::vector<FindingItem>& items, const ScanContext& /*context*/,
    const std::function<void(const std::string&)>& /*progress*/) const {
  std::map<std::string, std::string> failures;
  for (const FindingItem& item : items) failures[item.id] = std::string(kReason);
  return failures;
}

}  // namespace quillbay
