// Whether a text is made of number characters, by Unicode's numeric property (digits of any
// script, and numerals such as "Ⅻ" or "½"), read from ICU rather than a table of our own.
// Pure function; thread-safe.
#pragma once

#include <string_view>

namespace quillbay::platform {

// True when every user-perceived character (grapheme cluster) of the UTF-8 text begins with a
// code point that has a numeric type, so "501", "٥٠١" and "5" with a combining accent all
// qualify; true for the empty text. False for text that is not valid UTF-8.
bool consistsOfNumberCharacters(std::string_view text);

}  // namespace quillbay::platform
