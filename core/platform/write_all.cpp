/*
 * Loops over write until nothing is left, dropping the accepted bytes from the front: 4 taken of
 * 10 leaves 6.
 */
#include "core/platform/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace quillbay::platform {

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace quillbay::platform
