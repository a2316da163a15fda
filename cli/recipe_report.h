// The text reports of the recipe diagnostics (`recipe`, `timing`, `guardcheck`): functions
// from findings, timings, guard verdicts and a recipe's source to lines. Thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/dates.h"
#include "core/scan/scan_context.h"
#include "core/vocabulary/recipe.h"

namespace quillbay::cli {

// One recipe's evaluation time and the total bytes of its finding.
struct TimingRow {
  std::string id;
  double seconds = 0;
  std::int64_t bytes = 0;
};

// Slowest first; rows with equal seconds keep their order (a stable sort).
void timingRowsBySeconds(std::vector<TimingRow>& rows);

// The first 14 rows as "%6.2f s  %10@  %@", then "sum %.1f s" over every row. The rows
// must already be sorted.
std::vector<std::string> timingLines(const std::vector<TimingRow>& rows);

// "YYYY-MM-DD HH:MM:SS +0000", the date in UTC.
std::string dateText(Date date);

// The `recipe` report: the summary line, the skipped note, and with `verbose` one line per
// item (label · date or "?") and one "KEEP" line per kept item.
std::vector<std::string> recipeLines(const Finding& finding, double seconds, bool verbose);

// Where the recipe looks, one line per folder ("  folder ") or pattern ("  pattern "), Linux
// twins included, as the catalogue writes it; when it reads differently on this machine,
// " → " and its expansion with `context` (home shown as "~") follow. Nothing for a
// provider recipe.
std::vector<std::string> sourceLines(const Recipe& recipe, const ScanContext& context);

}  // namespace quillbay::cli
