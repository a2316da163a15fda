// Small text helpers shared by the parsers of tools' output and by what shows file names,
// which on this platform are bytes that need not be UTF-8. Pure functions; thread-safe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillbay::platform {

// The text without white space and line breaks at either end.
std::string trimmed(std::string_view text);

// The text without any of `characters` at either end, as a view into it ("" when nothing
// else is left).
std::string_view trimmedView(std::string_view text, std::string_view characters = " \t\n\r\v\f");

// The text with every occurrence of `from` (not empty) replaced by `to`, left to right; a
// replacement is never searched again.
std::string replacingAll(std::string text, std::string_view from, std::string_view to);

// The pieces in order with `separator` between each two ({"a", "b"} and ", " give "a, b").
std::string joinedWith(const std::vector<std::string>& pieces, std::string_view separator);

// The non-empty pieces between separators, in order ("a,,b," gives "a", "b").
std::vector<std::string_view> splitDroppingEmpty(std::string_view text, char separator);

// The number of characters of UTF-8 text: every byte that is not a continuation byte
// (10xxxxxx) starts one, so an ill-formed byte counts as a character of its own.
std::size_t characterCount(std::string_view text);
// The first `limit` characters of the text, counted as characterCount() does; the whole text
// when it has no more.
std::string firstCharacters(std::string_view text, std::size_t limit);

// True when the text is strict UTF-8: no overlong forms, no surrogates, nothing above
// U+10FFFF. The empty text is valid.
bool isValidUtf8(std::string_view text);

// Unicode lower case (simple one-to-one mappings), so "/HOME/ZOË" meets "/home/zoë" and a
// look-alike such as the Kelvin sign meets its ASCII letter. Bytes that are not UTF-8 stay as
// they are. Falls back to ASCII-only lower case when the C.UTF-8 locale is missing.
std::string lowercased(std::string_view text);

// The text for display: valid UTF-8 stays as it is, every byte of an ill-formed part is
// written as "\x" and two upper-case hexadecimal digits ("bad\xFF.dmg"). For showing only:
// a name that itself holds such a sequence reads the same.
std::string escapingInvalidUtf8(std::string_view text);

// The text for a line of terminal output: as escapingInvalidUtf8, and every byte of a C0
// control (line breaks and tabs too), DEL, a C1 control (U+0080–U+009F) or a bidirectional
// formatting character (U+061C, U+200E, U+200F, U+202A–U+202E, U+2066–U+2069) is written
// as "\x" and two upper-case hexadecimal digits, so a name can neither drive the terminal,
// start a line of its own nor reorder the text shown after it.
std::string escapingControls(std::string_view text);

}  // namespace quillbay::platform
