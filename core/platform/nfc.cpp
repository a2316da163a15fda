#include "core/platform/nfc.h"

#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <vector>

#include "core/platform/text.h"

namespace quillbay::platform {

std::string nfc(std::string_view text) {
  // ASCII is its own NFC form.
  if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; }) ||
      !isValidUtf8(text)) {
    return std::string(text);
  }
  // ICU's C interface: the one platform/lazy_icu.cpp forwards to the library loaded on use.
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* normalizer = unorm2_getNFCInstance(&status);
  if (U_FAILURE(status)) return std::string(text);
  // UTF-8 to UTF-16 never needs more units than bytes; NFC of it at most three times as many.
  std::vector<UChar> decoded(text.size() + 1);
  int32_t decodedLength = 0;
  u_strFromUTF8(decoded.data(), static_cast<int32_t>(decoded.size()), &decodedLength, text.data(),
                static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) return std::string(text);
  std::vector<UChar> composed(3 * static_cast<std::size_t>(decodedLength) + 1);
  const int32_t composedLength =
      unorm2_normalize(normalizer, decoded.data(), decodedLength, composed.data(),
                       static_cast<int32_t>(composed.size()), &status);
  if (U_FAILURE(status)) return std::string(text);
  std::string result(3 * static_cast<std::size_t>(composedLength) + 1, '\0');
  int32_t resultLength = 0;
  u_strToUTF8(result.data(), static_cast<int32_t>(result.size()), &resultLength, composed.data(),
              composedLength, &status);
  if (U_FAILURE(status)) return std::string(text);
  result.resize(static_cast<std::size_t>(resultLength));
  return result;
}

}  // namespace quillbay::platform
