// The scan report in its two forms: JSON rows for scripts and agents (also used by the
// clean subcommand) and the text lines for a person. Pure functions over findings; no
// output of their own. Thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/vocabulary/recipe.h"

namespace quillbay::cli {

// {"id", "label", "bytes", "path" (null without a location), "detail" (or null),
// "modified" (ISO-8601 or null)}.
nlohmann::json itemRow(const FindingItem& item);

// {"id", "label", "bytes", "path" (or null), "reason" (the detail, else "Kept")}.
nlohmann::json keptRow(const FindingItem& item);

// The scan report {"free": freeBytes, "findings": rows} as the JSON printer writes it
// (pretty, sorted keys, "/" escaped, a final newline), handed to write piece by piece so
// that only a batch of item rows is held at a time. A row is {"id", "title", "safety",
// "bytes", "blockedBy", "items" (itemRow each), "kept" (keptRow each)} plus "unavailable"
// and "note" when the finding has them; only findings with items, an unavailable reason or
// kept items have one, in their order.
void writeScanJSON(const std::vector<Finding>& findings, std::int64_t freeBytes,
                   const std::function<void(std::string_view)>& write);

// The text report: one entry per finding, largest total first (a stable sort), each with
// up to three item lines, then an empty line and the "Safe & ready" line naming the time
// the scan took.
std::vector<std::string> scanTextLines(std::vector<Finding> findings, double seconds);

}  // namespace quillbay::cli
