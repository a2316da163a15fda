/*
 * Strict number parsing on top of std::from_chars, which skips no white space and ignores the
 * locale. Both functions strip one leading plus sign and then accept the text only if the parse
 * uses all of it.
 */
#include "core/platform/number_text.h"

#include <charconv>
#include <system_error>

namespace quillbay::platform {

std::optional<std::int64_t> parseDecimalInteger(std::string_view text) {
  // from_chars takes a "-" but not a "+".
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    // Without this, "+-5" would lose its plus and be read as -5.
    if (text.starts_with('-')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // An overflow sets ec; "12abc" parses as 12 but stops at the "a", short of the end.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> parseDecimalDouble(std::string_view text) {
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace quillbay::platform
