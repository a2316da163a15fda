/*
 * Each runner starts a package manager in dry-run mode and hands its standard output to a separate
 * parser, so the parsing works on any text without the tool. The conda answer is JSON whose
 * per-category sizes are added up, while the brew answer is prose from which one phrase is cut and
 * then converted to bytes. Unreadable input becomes an empty list or a zero size, so callers see
 * no error, only nothing to clean.
 */
#include "core/providers/dry_run_readers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "core/platform/json_util.h"
#include "core/platform/path_text.h"
#include "core/platform/shell.h"
#include "core/scan/item_labels.h"

namespace quillbay::DryRunReaders {

using json::Json;

namespace {

// A double holds 2^63 exactly but not the largest 64-bit integer, 2^63 - 1. Range tests therefore
// use "below" at the top and "at least" at the bottom, where -2^63 itself still fits.
constexpr double kInt64Bound = 9223372036854775808.0;  // 2^63

// A JSON number as a 64-bit integer, fractions truncated; nothing when it does not fit.
std::optional<std::int64_t> wholeNumber(const Json& value) {
  if (value.is_number_integer()) return json::int64Of(value);
  if (value.is_number_float()) {
    double truncated = std::trunc(value.get<double>());
    // Negating the whole test also rejects NaN, for which both comparisons are false. Casting a
    // double outside the range would be undefined behaviour.
    if (!(truncated >= -kInt64Bound && truncated < kInt64Bound)) return std::nullopt;
    return static_cast<std::int64_t>(truncated);
  }
  return std::nullopt;
}

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  // Two numbers overflow only when they have the same sign, so the sign of b alone tells which
  // limit was passed.
  if (__builtin_add_overflow(a, b, &sum))
    return b > 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
  return sum;
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '.';
}

// The first match of "approximately ([0-9.]+)\s*([KMGT]?B)". The character classes do not
// overlap, so a greedy scan finds what the regular expression would, without its cost on
// the long listings brew prints.
std::optional<std::string_view> approximateSize(std::string_view output) {
  constexpr std::string_view kWord = "approximately ";
  for (size_t start = output.find(kWord); start != std::string_view::npos;
       start = output.find(kWord, start + 1)) {
    size_t i = start + kWord.size();
    const size_t digits = i;
    while (i < output.size() && isNumberChar(output[i])) ++i;
    // No digits follow this occurrence, so the search moves on: in "approximately half,
    // approximately 3MB" the second one matches.
    if (i == digits) continue;
    while (i < output.size() && isSpace(output[i])) ++i;
    if (i < output.size() && std::string_view("KMGT").find(output[i]) != std::string_view::npos &&
        i + 1 < output.size() && output[i + 1] == 'B') {
      return output.substr(start, i + 2 - start);
    }
    if (i < output.size() && output[i] == 'B') return output.substr(start, i + 1 - start);
  }
  return std::nullopt;
}

}  // namespace

std::vector<FindingItem> condaItems(const std::string& root, std::string_view home) {
  Shell::Output output =
      Shell::run(root + "/bin/conda", {"clean", "--all", "--dry-run", "--json"}, kDryRunTimeout);
  return condaItemsFromOutput(output.out, root, home);
}

std::vector<FindingItem> condaItemsFromOutput(std::string_view output, const std::string& root,
                                              std::string_view home) {
  std::optional<Json> value = json::parse(output);
  if (!value || !value->is_object()) return {};
  std::int64_t total = 0;
  // A category that is absent or has an unexpected shape counts as nothing, and the others still
  // add up.
  for (const char* key : {"tarballs", "packages", "index_cache", "tempfiles", "logfiles"}) {
    auto member = value->find(key);
    if (member == value->end() || !member->is_object()) continue;
    auto size = member->find("total_size");
    if (size == member->end()) continue;
    if (std::optional<std::int64_t> bytes = wholeNumber(*size))
      total = saturatingAdd(total, *bytes);
  }
  if (total <= 0) return {};
  return {FindingItem::make(root, std::nullopt, std::string(platform::lastComponent(root)),
                            tildePath(root, home), total, std::nullopt, root)};
}

std::vector<FindingItem> homebrewItems() {
  Shell::Output output =
      Shell::run("brew", {"cleanup", "-s", "--prune=all", "--dry-run"}, kDryRunTimeout);
  return homebrewItemsFromOutput(output.out);
}

std::vector<FindingItem> homebrewItemsFromOutput(std::string_view output) {
  std::optional<std::string_view> match = approximateSize(output);
  if (!match) return {};
  // The space after the word stays in and homebrewSize drops it: " 1.5GB" becomes "1.5GB", then
  // 1.5 * 1073741824 = 1610612736 bytes.
  std::int64_t bytes = homebrewSize(match->substr(std::string_view("approximately").size()));
  if (bytes <= 0) return {};
  return {FindingItem::make("brew", std::nullopt, "Old versions & downloads", "brew cleanup", bytes,
                            std::nullopt, "brew")};
}

std::int64_t homebrewSize(std::string_view text) {
  std::string compact;
  for (char c : text) {
    if (c != ' ') compact += c;
  }
  // "B" must stay last because it ends every other unit too. Tried first, it would leave "12K" of
  // "12KB", which is not a number and counts as 0.
  static constexpr std::pair<std::string_view, double> kUnits[] = {
      {"TB", 1099511627776.0}, {"GB", 1073741824.0}, {"MB", 1048576.0}, {"KB", 1024.0}, {"B", 1.0}};
  for (const auto& [suffix, factor] : kUnits) {
    if (!std::string_view(compact).ends_with(suffix)) continue;
    std::string_view number = std::string_view(compact).substr(0, compact.size() - suffix.size());
    double value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value,
                                        std::chars_format::general);
    // The number must use up all the text before the unit: "1.2.3" stops after "1.2" and so counts
    // as 0. from_chars also accepts "inf" and "nan", which the finite test turns away.
    if (number.empty() || error != std::errc() || end != number.data() + number.size() ||
        !std::isfinite(value))
      value = 0;
    double product = std::trunc(value * factor);
    if (!(product >= -kInt64Bound && product < kInt64Bound)) return 0;
    return static_cast<std::int64_t>(product);
  }
  return 0;
}

}  // namespace quillbay::DryRunReaders
