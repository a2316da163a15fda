/*
 * Makes random UUIDs and checks the text of existing ones, giving both in the same upper-case form
 * so that they compare equal as plain strings. Neither function keeps state between calls.
 */
#include "core/platform/uuid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>
#include <random>

namespace quillbay::platform {

std::string newUuid() {
  unsigned char bytes[16];
  size_t filled = 0;
  // The kernel may deliver fewer bytes than asked or be interrupted by a signal, so the loop
  // carries on from `filled`.
  while (filled < sizeof bytes) {
    ssize_t n = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (n > 0) {
      filled += static_cast<size_t>(n);
    } else if (errno != EINTR) {
      std::random_device device;
      for (; filled < sizeof bytes; ++filled) bytes[filled] = static_cast<unsigned char>(device());
    }
  }
  // The version goes into the high half of byte 6 (0xAB becomes 0x4B), the variant into the top
  // two bits of byte 8 (0xFF becomes 0xBF).
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (size_t i = 0; i < sizeof bytes; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 0x0F];
  }
  return text;
}

std::optional<std::string> canonicalUuid(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    char& c = out[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return std::nullopt;
    } else if (c >= 'a' && c <= 'f') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace quillbay::platform
