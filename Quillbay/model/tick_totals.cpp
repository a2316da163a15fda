/*
 * Recounts the ticked totals from scratch by looking up every item id in the selection, and builds
 * the selection of all safe items. Nothing is kept between calls.
 */
#include "Quillbay/model/tick_totals.h"

#include <limits>

namespace quillbay {

std::int64_t selectedBytes(std::span<const Finding> findings,
                           const std::set<std::string>& selected, bool safeOnly) {
  std::int64_t total = 0;
  for (const Finding& finding : findings) {
    if (!finding.isActionable()) continue;
    if (safeOnly && finding.recipe.safety != Safety::safe) continue;
    for (const FindingItem& item : finding.items) {
      if (!selected.contains(item.id)) continue;
      // On overflow the sum is held at the limit on the side the item pushed it; later items go on
      // from there.
      if (__builtin_add_overflow(total, item.bytes, &total)) {
        total = item.bytes > 0 ? std::numeric_limits<std::int64_t>::max()
                               : std::numeric_limits<std::int64_t>::min();
      }
    }
  }
  return total;
}

std::size_t selectedGroupCount(std::span<const Finding> findings,
                               const std::set<std::string>& selected) {
  std::size_t groups = 0;
  for (const Finding& finding : findings) {
    if (!finding.isActionable()) continue;
    for (const FindingItem& item : finding.items) {
      if (selected.contains(item.id)) {
        ++groups;
        // One ticked item is enough, so a finding counts once however many it has.
        break;
      }
    }
  }
  return groups;
}

std::set<std::string> safeOnlySelection(std::span<const Finding> findings) {
  // An id that several findings share is kept once.
  std::set<std::string> ids;
  for (const Finding& finding : findings) {
    if (finding.recipe.safety != Safety::safe || !finding.isActionable()) continue;
    for (const FindingItem& item : finding.items) ids.insert(item.id);
  }
  return ids;
}

}  // namespace quillbay
