/*
 * Checks a text byte by byte against the rules for a file name or a plan id, without touching the
 * disk.
 */
#include "core/platform/file_name.h"

namespace quillbay::platform {

bool isPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // Unsigned, so the bytes of non-ASCII UTF-8 characters are not negative and taken for control
  // characters.
  for (unsigned char c : name) {
    if (c == '/' || c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

bool isPlanId(std::string_view id) {
  if (id.size() != 8) return false;
  for (char c : id) {
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    if (!hex) return false;
  }
  return true;
}

}  // namespace quillbay::platform
