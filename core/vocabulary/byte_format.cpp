#include "core/vocabulary/byte_format.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

namespace quillbay {

namespace {

struct Unit {
  std::string_view name;
  std::uint64_t divisor;  // bytes per step of the last shown digit
  int digits;             // fraction digits shown
  std::uint64_t limit;    // rounded steps that make 1000 of this unit
};

// Worked in whole steps of the last digit so rounding is exact for every 64-bit count.
constexpr std::array<Unit, 4> kUnits{{
    {"KB", 1000ULL, 0, 1000ULL},
    {"MB", 100'000ULL, 1, 10'000ULL},
    {"GB", 10'000'000ULL, 2, 100'000ULL},
    {"TB", 10'000'000'000ULL, 2, 100'000ULL},
}};

std::uint64_t roundedSteps(std::uint64_t magnitude, std::uint64_t divisor) {
  std::uint64_t steps = magnitude / divisor;
  std::uint64_t rest = magnitude % divisor;
  if (rest >= divisor - rest) ++steps;  // half away from zero, without overflowing 2 * rest
  return steps;
}

std::string grouped(std::uint64_t value, const NumberSymbols& symbols) {
  std::string digits = std::to_string(value);
  if (symbols.groupSeparator.empty() || symbols.grouping.empty()) return digits;
  // Separator positions counted from the right; a size of 0 or less ends grouping.
  std::string out;
  std::size_t end = digits.size();
  std::size_t groupIndex = 0;
  std::vector<std::string_view> chunks;
  while (end > 0) {
    int size = symbols.grouping[std::min(groupIndex, symbols.grouping.size() - 1)];
    if (size <= 0 || static_cast<std::size_t>(size) >= end) {
      chunks.emplace_back(digits.data(), end);
      break;
    }
    chunks.emplace_back(digits.data() + end - size, static_cast<std::size_t>(size));
    end -= static_cast<std::size_t>(size);
    ++groupIndex;
  }
  for (auto it = chunks.rbegin(); it != chunks.rend(); ++it) {
    if (!out.empty()) out += symbols.groupSeparator;
    out += *it;
  }
  return out;
}

// Whether the environment names the C locale's numbers: nothing, "C", "POSIX" or glibc's
// "C.UTF-8", whose numbers are the C locale's. Loading the locale's files costs a short
// command (a hook, a small search) more than its own work.
bool namesTheCLocale() {
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;  // an empty one counts as unset
    const std::string_view name = value;
    return name == "C" || name == "POSIX" || name.starts_with("C.");
  }
  return true;
}

}  // namespace

NumberSymbols NumberSymbols::userLocale() {
  NumberSymbols symbols;
  if (namesTheCLocale()) return symbols;
  locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (loc == static_cast<locale_t>(nullptr)) return symbols;
  const char* radix = nl_langinfo_l(RADIXCHAR, loc);
  const char* separator = nl_langinfo_l(THOUSEP, loc);
  const char* grouping = nl_langinfo_l(GROUPING, loc);
  if (radix && *radix) symbols.decimalPoint = radix;
  if (separator) symbols.groupSeparator = separator;
  // glibc's grouping bytes: sizes from the right, CHAR_MAX stops, 0 repeats the last size.
  for (const char* g = grouping; g && *g && *g != CHAR_MAX; ++g) symbols.grouping.push_back(*g);
  freelocale(loc);
  return symbols;
}

std::string ByteCountFormatter::format(std::int64_t bytes) const {
  // Magnitude in unsigned arithmetic so the smallest 64-bit value has one too.
  std::uint64_t magnitude =
      bytes < 0 ? ~static_cast<std::uint64_t>(bytes) + 1 : static_cast<std::uint64_t>(bytes);
  const Unit* unit = &kUnits.back();
  std::uint64_t steps = 0;
  for (const Unit& candidate : kUnits) {
    steps = roundedSteps(magnitude, candidate.divisor);
    if (steps < candidate.limit || &candidate == &kUnits.back()) {
      unit = &candidate;
      break;
    }
  }
  if (magnitude > 0 && steps == 0) steps = 1;

  std::uint64_t scale = 1;
  for (int i = 0; i < unit->digits; ++i) scale *= 10;
  std::string text = bytes < 0 ? "-" : "";
  text += grouped(steps / scale, symbols_);
  if (unit->digits > 0) {
    std::string fraction = std::to_string(steps % scale);
    fraction.insert(0, static_cast<std::size_t>(unit->digits) - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) text += symbols_.decimalPoint + fraction;
  }
  text += ' ';
  text += unit->name;
  return text;
}

namespace ByteFormat {

const ByteCountFormatter& formatter() {
  static const ByteCountFormatter shared(NumberSymbols::userLocale());
  return shared;
}

std::string string(std::int64_t bytes) {
  if (bytes == 0) return "0 KB";
  return formatter().format(bytes);
}

Parts splitParts(std::string_view text) {
  static constexpr std::string_view kNoBreakSpace = "\u00A0";
  constexpr auto npos = std::string_view::npos;
  std::size_t space = text.rfind(' ');
  std::size_t noBreak = text.rfind(kNoBreakSpace);
  if (space == npos && noBreak == npos) return {std::string(text), ""};
  // The later of the two separators wins; npos never does.
  bool useSpace = noBreak == npos || (space != npos && space > noBreak);
  std::size_t at = useSpace ? space : noBreak;
  std::size_t width = useSpace ? 1 : kNoBreakSpace.size();
  return {std::string(text.substr(0, at)), std::string(text.substr(at + width))};
}

Parts parts(std::int64_t bytes) {
  return splitParts(string(bytes));
}

std::string signedString(std::int64_t delta) {
  if (delta >= 0) return "+" + string(delta);
  // The formatter's own "-" is dropped: the sign here is the typographic minus.
  std::string magnitude = formatter().format(delta);
  return "\u2212" + magnitude.substr(1);
}

}  // namespace ByteFormat
}  // namespace quillbay
