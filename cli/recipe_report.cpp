/*
 * Lays out measurements and findings as strings and leaves the printing to the caller. The timing
 * report takes two calls, an in-place sort and then the layout, which trusts the order it is
 * given. The recipe report joins the lines of a finding with those describing the recipe's source.
 * Byte counts in the per-row lines are aligned to ten characters, so they form one column.
 */
#include "cli/recipe_report.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "cli/output.h"
#include "core/scan/item_labels.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay::cli {

void timingRowsBySeconds(std::vector<TimingRow>& rows) {
  std::stable_sort(rows.begin(), rows.end(),
                   [](const TimingRow& a, const TimingRow& b) { return a.seconds > b.seconds; });
}

std::vector<std::string> timingLines(const std::vector<TimingRow>& rows) {
  std::vector<std::string> lines;
  double sum = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    sum += rows[i].seconds;
    // Skips instead of leaving the loop, because later rows still belong in the sum: 20 rows of 1
    // s each give 14 lines and then "sum 20.0 s".
    if (i >= 14) continue;
    lines.push_back(fmt::format("{:6.2f} s  {}  {}", rows[i].seconds,
                                rightAligned(ByteFormat::string(rows[i].bytes), 10), rows[i].id));
  }
  lines.push_back(fmt::format("sum {:.1f} s", sum));
  return lines;
}

std::string dateText(Date date) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(date);
  std::tm utc{};
  // gmtime_r fills the local struct, not a shared buffer, which keeps this usable from several
  // threads. It returns null when the year does not fit, and the date then reads "?".
  if (!gmtime_r(&seconds, &utc)) return "?";
  char buffer[64];
  std::size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S +0000", &utc);
  return std::string(buffer, length);
}

std::vector<std::string> recipeLines(const Finding& finding, double seconds, bool verbose) {
  std::vector<std::string> lines;
  lines.push_back(fmt::format("{}: {} in {} items · {:.1f} s", finding.recipe.title,
                              ByteFormat::string(finding.totalBytes()), finding.items.size(),
                              seconds));
  if (finding.skippedNote) lines.push_back("  " + *finding.skippedNote);
  if (!verbose) return lines;
  for (const auto& item : finding.items) {
    std::string when = item.modified ? dateText(*item.modified) : "?";
    lines.push_back(sizeColumnText(item.bytes, item.label + " · " + when));
  }
  for (const auto& item : finding.kept) {
    // A kept item without a detail still gets its line, ending after the dash.
    lines.push_back(
        sizeColumnText(item.bytes, "KEEP " + item.label + " — " + item.detail.value_or("")));
  }
  return lines;
}

std::vector<std::string> sourceLines(const Recipe& recipe, const ScanContext& context) {
  // Points into the recipe's own list instead of copying it. It stays null for any source other
  // than folders or patterns, and that gives an empty result.
  const std::vector<std::string>* strings = nullptr;
  std::string kind;
  if (const auto* contents = std::get_if<source::Contents>(&recipe.source)) {
    strings = &contents->folders;
    kind = "folder";
  } else if (const auto* globs = std::get_if<source::Globs>(&recipe.source)) {
    strings = &globs->patterns;
    kind = "pattern";
  }
  std::vector<std::string> lines;
  if (strings == nullptr) return lines;
  for (const std::string& text : *strings) {
    // Expanded first and then shortened again, so a text that differs only by the home folder
    // compares equal. If "~/x" expands to x inside the home folder, it folds back to "~/x" and no
    // arrow is added.
    std::string where = tildePath(context.expand(text), context.home);
    std::string line = "  " + kind + " " + text;
    if (where != text) line += " → " + where;
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace quillbay::cli
