// Unicode canonical composition (NFC) with ICU, so that texts that read the same compare the
// same ("é" as one code point or as e + accent). Pure function; thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace quillbay::platform {

// The NFC form of UTF-8 text. Text that is not valid UTF-8 comes back unchanged.
std::string nfc(std::string_view text);

}  // namespace quillbay::platform
