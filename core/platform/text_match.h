// Hand-written matchers for the few fixed patterns read out of agents' files (a JSON key
// with its text value, a tag around a value), so heads of up to 256 KB are scanned in one
// pass without <regex>. Pure functions; thread-safe.
#pragma once

#include <optional>
#include <string_view>

namespace quillbay::platform {

// The first place in `text` where `open` is followed by one or more characters other than
// the first character of `close` and then by `close`: the regular expression
// open([^c]+)close, c being close's first character. Gives the text between the two, a view
// into `text`; nothing when there is no such place. `open` and `close` must not be empty.
std::optional<std::string_view> firstEnclosed(std::string_view text, std::string_view open,
                                              std::string_view close);

}  // namespace quillbay::platform
