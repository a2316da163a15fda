// Checks for identifiers that become file names (plan ids, receipt ids, session keys,
// provider cache keys). Pure functions; thread-safe.
#pragma once

#include <string_view>

namespace quillbay::platform {

// True when the text is one plain file-name component: not empty, not "." or "..",
// no "/", no NUL and no other control character.
bool isPlainFileName(std::string_view name);

// True for exactly 8 lowercase hexadecimal characters (a generated plan id).
bool isPlanId(std::string_view id);

}  // namespace quillbay::platform
