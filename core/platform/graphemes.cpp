#include "core/platform/graphemes.h"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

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

std::vector<std::string_view> bytes(std::string_view text) {
  std::vector<std::string_view> pieces;
  pieces.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) pieces.push_back(text.substr(i, 1));
  return pieces;
}

}  // namespace

std::vector<std::string_view> graphemes(std::string_view text) {
  // In printable ASCII every character stands alone (CR LF is the one pair, and is rare
  // in the names this serves, so it goes through ICU).
  if (std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
    return bytes(text);
  }
  if (!isValidUtf8(text) || text.size() > static_cast<size_t>(INT32_MAX)) return bytes(text);

  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UText, TextClose> utf8(
      utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
  const std::unique_ptr<UBreakIterator, BreakIteratorClose> characters(
      ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status));
  if (U_SUCCESS(status)) ubrk_setUText(characters.get(), utf8.get(), &status);
  if (U_FAILURE(status)) return bytes(text);

  std::vector<std::string_view> pieces;
  // Over UTF-8 text the boundaries are byte offsets.
  int32_t start = ubrk_first(characters.get());
  for (int32_t end = ubrk_next(characters.get()); end != UBRK_DONE;
       start = end, end = ubrk_next(characters.get())) {
    pieces.push_back(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
  }
  return pieces;
}

}  // namespace quillbay::platform
