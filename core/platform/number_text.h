// Numbers read from tools' output and kernel files: whole texts only, so "12abc" or " 12" is
// no number. Pure functions; thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillbay::platform {

// A decimal integer: an optional "+" or "-", then one or more ASCII digits, nothing else, and
// within 64 bits. Nothing for any other text (also "", "+", "1.0" and " 1").
std::optional<std::int64_t> parseDecimalInteger(std::string_view text);

// A floating-point number in decimal or exponent form ("4.7", "-2", "1e3", "+.5"), also
// "inf" and "nan"; nothing when any character is left over or leads with white space.
std::optional<double> parseDecimalDouble(std::string_view text);

}  // namespace quillbay::platform
