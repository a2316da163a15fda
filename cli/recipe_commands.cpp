// `recipe`, `timing` and `guardcheck`: looking inside the catalogue without cleaning.
// All three end with status 0, an unknown recipe included.
#include <fmt/format.h>

#include <chrono>

#include "cli/commands.h"
#include "cli/output.h"
#include "cli/recipe_report.h"
#include "cli/tool_scan.h"
#include "core/platform/paths.h"
#include "core/scan/catalog.h"
#include "core/scan/item_labels.h"
#include "core/scan/safety_guard.h"
#include "core/scan/scanner.h"

namespace quillbay::cli {

namespace {

// Uses the monotonic clock, so setting the system time during a run cannot distort a figure.
double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int recipeCommand(const Invocation& invocation) {
  const auto& args = invocation.args();
  std::string id = args.size() > 1 ? args[1] : "";
  const Recipe* recipe = Catalog::find(id);
  if (!recipe) {
    printLine("no recipe " + id);
    return 0;
  }
  auto start = std::chrono::steady_clock::now();
  Scanner scanner(toolScanContext(), Catalog::all());
  Finding finding = scanner.evaluate(*recipe, [] { return false; });
  // Read before any line is built, so the time shown is that of the evaluation alone, without
  // scanner setup or report formatting.
  double seconds = secondsSince(start);
  const bool verbose = invocation.hasFlag("-v");
  for (const auto& line : recipeLines(finding, seconds, verbose)) printLine(line);
  if (verbose) {
    // Takes the scanner's own context, so the expanded places shown are resolved with the same
    // context the evaluation was given.
    for (const auto& line : sourceLines(*recipe, scanner.context())) printLine(line);
  }
  return 0;
}

int timingCommand(const Invocation&) {
  // One scanner serves the whole loop and is built before the first clock reading, so its
  // construction is charged to no recipe.
  Scanner scanner(toolScanContext(), Catalog::all());
  std::vector<TimingRow> rows;
  // One recipe at a time, so each figure belongs to that recipe alone.
  for (const auto& recipe : Catalog::all()) {
    auto start = std::chrono::steady_clock::now();
    Finding finding = scanner.evaluate(recipe, [] { return false; });
    // Braced initialisers are evaluated left to right, so the clock is read before totalBytes()
    // runs and adding up the sizes is not timed.
    rows.push_back({recipe.id, secondsSince(start), finding.totalBytes()});
  }
  // Must come before timingLines, which lists just the leading rows and would otherwise drop slow
  // recipes.
  timingRowsBySeconds(rows);
  for (const auto& line : timingLines(rows)) printLine(line);
  return 0;
}

// Scans the full catalogue, then asks the guard about each found item that has a path; kept items
// are not checked. With three items, one lacking a path and one refused, the last line reads "2
// items, 1 refused".
int guardCheckCommand(const Invocation&) {
  std::string home = platform::homeFolder().string();
  SafetyGuard guard(home);
  std::vector<Finding> findings = scanRecipes(Catalog::all());
  std::int64_t counted = 0;
  std::int64_t refused = 0;
  for (const auto& finding : findings) {
    for (const auto& item : finding.items) {
      if (!item.url) continue;  // tool objects and models have no file to check
      ++counted;
      SafetyGuard::Verdict verdict = guard.check(*item.url);
      if (verdict.allowed()) continue;
      ++refused;
      printLine(fmt::format("refused: {} — {}", tildePath(*item.url, home), verdict.reason()));
    }
  }
  printLine(fmt::format("{} items, {} refused", counted, refused));
  return 0;
}

}  // namespace quillbay::cli
