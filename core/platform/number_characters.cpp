#include "core/platform/number_characters.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "core/platform/text.h"

namespace quillbay::platform {

namespace {

struct BreakIteratorClose {
  void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};
struct TextClose {
  void operator()(UText* text) const { utext_close(text); }
};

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

  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UText, TextClose> utf8(
      utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
  const std::unique_ptr<UBreakIterator, BreakIteratorClose> characters(
      ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status));
  if (U_SUCCESS(status)) ubrk_setUText(characters.get(), utf8.get(), &status);
  if (U_FAILURE(status)) return false;

  const auto length = static_cast<int32_t>(text.size());
  // Over UTF-8 text the boundaries are byte offsets.
  for (int32_t start = ubrk_first(characters.get()); start != UBRK_DONE && start < length;
       start = ubrk_next(characters.get())) {
    int32_t at = start;
    UChar32 first = 0;
    U8_NEXT(text.data(), at, length, first);
    if (first < 0 || !hasNumericType(first)) return false;
  }
  return true;
}

}  // namespace quillbay::platform
