// The one formatter for byte counts shown to a person or written for an agent: decimal
// units (1 KB = 1000 bytes) from KB to TB, the number written in the user's locale.
// Thread-safe: the shared formatter is built once on first use and then only read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillbay {

// How a locale writes numbers: its decimal mark and digit grouping.
struct NumberSymbols {
  std::string decimalPoint = ".";
  std::string groupSeparator;  // empty: digits are not grouped
  // Group sizes from the right, the last one repeating (glibc's LC_NUMERIC grouping);
  // empty: no grouping.
  std::vector<int> grouping;

  // The symbols of the user's numeric locale (LC_ALL, LC_NUMERIC, LANG); the C locale's
  // ("." and no grouping) when the environment names no installed locale.
  static NumberSymbols userLocale();

  bool operator==(const NumberSymbols&) const = default;
};

// Formats byte counts: the smallest unit from KB to TB in which the rounded number stays
// below 1000 (TB has no upper limit), no fraction digits for KB, one for MB, two for GB and
// TB, trailing zeros dropped, halves rounded away from zero, then a space and the unit.
// A count that is not 0 never reads as 0: every count from 1 to 1499 bytes reads "1 KB".
class ByteCountFormatter {
 public:
  explicit ByteCountFormatter(NumberSymbols symbols) : symbols_(std::move(symbols)) {}

  // "1.5 GB", "2 MB", "0 KB" for 0; negative counts get a leading "-". Never fails.
  std::string format(std::int64_t bytes) const;

  const NumberSymbols& symbols() const { return symbols_; }

 private:
  NumberSymbols symbols_;
};

namespace ByteFormat {

// The shared formatter, built from the user's locale on first use.
const ByteCountFormatter& formatter();

// "0 KB" exactly for 0; otherwise the shared formatter's text. Never fails.
std::string string(std::int64_t bytes);

struct Parts {
  std::string number;
  std::string unit;
  bool operator==(const Parts&) const = default;
};

// A formatted text split at its last space or no-break space (U+00A0); the separator
// belongs to neither part. The whole text as number and an empty unit when it holds neither.
Parts splitParts(std::string_view text);

// splitParts(string(bytes)): {"1.5", "GB"}, {"0", "KB"}.
Parts parts(std::int64_t bytes);

// A change of size: "+" and string(delta) for 0 and above, "−" (U+2212) and the string of
// the magnitude below 0. The smallest 64-bit value is formatted by its true magnitude.
std::string signedString(std::int64_t delta);

}  // namespace ByteFormat
}  // namespace quillbay
