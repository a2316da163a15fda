// Splitting text into user-perceived characters (grapheme clusters) with ICU, for rules that
// count or compare characters as a reader sees them ("é" written as e + accent is one).
// Pure functions; thread-safe.
#pragma once

#include <string_view>
#include <vector>

namespace quillbay::platform {

// The grapheme clusters of UTF-8 text, in order, as views into it. Text that is not valid
// UTF-8 is split into single bytes, so nothing is lost.
std::vector<std::string_view> graphemes(std::string_view text);

}  // namespace quillbay::platform
