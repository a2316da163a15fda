/*
 * Turns bytes in memory or the rest of an open descriptor into MD5 text. Both entry points take a
 * fresh context from startMd5, feed it, and end with finishHex; the context belongs to a
 * unique_ptr, so early returns free it too.
 */
#include "core/platform/md5.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <new>
#include <vector>

#include "core/platform/evp_digest.h"

namespace quillbay::platform {
namespace {

struct ContextFree {
  void operator()(EVP_MD_CTX* context) const { evp::freeContext(context); }
};
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

Context startMd5() {
  Context context(evp::newContext());
  // A context that cannot be created and a digest that cannot be started both end in the same
  // exception, so callers never hold an unusable context.
  if (!context || !evp::start(context.get(), evp::Algorithm::md5)) {
    throw std::bad_alloc();
  }
  return context;
}

std::string finishHex(EVP_MD_CTX* context) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  const unsigned int length = evp::finish(context, digest.data());
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // The high half goes first and each byte gives two digits, so 0x0A becomes "0a".
    hex.push_back(kDigits[digest[i] >> 4]);
    hex.push_back(kDigits[digest[i] & 0xF]);
  }
  return hex;
}

}  // namespace

std::string md5Hex(std::string_view bytes) {
  Context context = startMd5();
  if (!bytes.empty()) evp::update(context.get(), bytes.data(), bytes.size());
  return finishHex(context.get());
}

std::optional<std::string> md5HexOfDescriptor(int fd) {
  Context context = startMd5();
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      // A signal interrupted the read before any data came, so it is simply tried again.
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    evp::update(context.get(), buffer.data(), static_cast<size_t>(n));
  }
  return finishHex(context.get());
}

}  // namespace quillbay::platform
