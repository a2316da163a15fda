/*
 * Reads a bounded piece from the start of a regular file and turns it into well-formed UTF-8.
 * readTextHead() gathers raw bytes until the limit or the end of the file, then passes them to
 * decodeUtf8Lossy(), which can also be used alone.
 */
#include "core/platform/file_head.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "core/platform/file_ops.h"
#include "core/platform/file_status.h"

namespace quillbay::platform {

std::optional<std::string> readTextHead(const std::filesystem::path& path, std::size_t limit) {
  // Checked before opening too: opening some devices has effects of its own.
  const std::optional<struct stat> before = fileStatus(path);
  if (!before || !S_ISREG(before->st_mode)) return std::nullopt;
  const UniqueFd file = openForReading(path);
  struct stat opened {};
  // Checked again on the open descriptor, since the path may lead to something else by now.
  if (!file.valid() || ::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
    return std::nullopt;

  // Left unset: only what the reads fill is looked at, and a head is often much shorter than
  // the limit (the scan reads thousands of transcripts' heads).
  const std::unique_ptr<char[]> bytes(new char[limit]);
  std::size_t filled = 0;
  // One read may return fewer bytes than asked for, so reading goes on until the limit or the end.
  while (filled < limit) {
    const ssize_t got = ::read(file.get(), bytes.get() + filled, limit - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Bytes from earlier reads are dropped too, so a failure midway gives "" and not a partial
      // head.
      filled = 0;
      break;
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  return decodeUtf8Lossy(std::string_view(bytes.get(), filled));
}

std::string decodeUtf8Lossy(std::string_view bytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char b = at(i);
    if (b < 0x80) {
      std::size_t end = i + 1;
      while (end < bytes.size() && at(end) < 0x80) ++end;
      out.append(bytes.substr(i, end - i));
      i = end;
      continue;
    }
    // Stays 0 for a byte that cannot start a sequence: 0x80 to 0xC1 and 0xF5 to 0xFF.
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      // The narrowed second-byte ranges shut out overlong forms (after E0 and F0), surrogates
      // (after ED) and values above U+10FFFF (after F4).
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    }
    std::size_t valid = 1;
    if (length > 0) {
      while (valid < length && i + valid < bytes.size()) {
        const unsigned char c = at(i + valid);
        const bool ok = valid == 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
        if (!ok) break;
        ++valid;
      }
    }
    if (length > 0 && valid == length) {
      out.append(bytes.substr(i, length));
    } else {
      out.append(kReplacement);
    }
    // At least the lead byte is consumed, so the loop moves on. For E2 82 41, `valid` stops at 2,
    // one replacement is written and decoding resumes at 41, the letter A.
    i += valid;
  }
  return out;
}

}  // namespace quillbay::platform
