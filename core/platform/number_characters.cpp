#include "core/platform/number_characters.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

#include "core/platform/graphemes.h"
#include "core/platform/text.h"

namespace quillbay::platform {

namespace {

bool hasNumericType(UChar32 c) {
  return u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

}  // namespace

bool consistsOfNumberCharacters(std::string_view text) {
  // ASCII has no numerals but 0-9 and every ASCII character stands alone, so the common
  // case needs no segmentation.
  if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; }))
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!isValidUtf8(text) || text.size() > static_cast<std::size_t>(INT32_MAX)) return false;

  // A character counts by its first code point: a digit with a combining mark stays a digit.
  for (const std::string_view character : graphemes(text)) {
    int32_t at = 0;
    UChar32 first = 0;
    U8_NEXT(character.data(), at, static_cast<int32_t>(character.size()), first);
    if (first < 0 || !hasNumericType(first)) return false;
  }
  return true;
}

}  // namespace quillbay::platform
