// Small text helpers shared by the parsers of tools' output. Pure functions; thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillbay::platform {

// The text without white space and line breaks at either end.
std::string trimmed(std::string_view text);

// The non-empty pieces between separators, in order ("a,,b," gives "a", "b").
std::vector<std::string_view> splitDroppingEmpty(std::string_view text, char separator);

// True when the bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing
// above U+10FFFF, no cut-off sequence. The empty text is valid.
bool isValidUtf8(std::string_view text);

}  // namespace quillbay::platform
