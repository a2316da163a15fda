// Holding a saved clean plan against a fresh scan: only planned items that the fresh scan
// still finds, unchanged in date and size and not blocked by a running application, are
// selected, and they are selected as the fresh scan found them; every other planned item
// is set aside with a reason. Pure function over values; thread-safe.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/clean/clean_plan.h"
#include "core/clean/clean_selection.h"
#include "core/vocabulary/recipe.h"

namespace quillbay {

struct CleanPlan::Reconciled {
  // Per fresh finding that kept items: its recipe and those fresh items. Nothing in here
  // comes from the plan file; the plan only decides which fresh items may be taken.
  std::vector<CleanSelection> selections;
  std::map<std::string, std::string> skipped;  // planned item id -> why it is not cleaned
  // Fresh items of a planned recipe whose id the plan does not hold; never cleaned.
  std::vector<FindingItem> notInPlan;
};

// CleanPlan::reconcile(fresh) is defined with this header. It looks only at fresh findings
// whose recipe id the plan lists, and at their `items` (never their kept items); items are
// matched by id alone. A fresh item passes when, against its planned item, the dates (when
// both have one) differ by less than 1 s and the size moved by at most 1,000,000 bytes
// (planned below 100,000,000) or by at most planned / 100. A finding blocked by guards
// selects nothing. Reads nothing from disk and never fails.

}  // namespace quillbay
