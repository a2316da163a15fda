#include "core/platform/folder_records.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>

namespace quillbay::platform {

namespace {
// Most folders list in one read of this; a walk keeps a buffer per depth on every thread,
// so it starts small and doubles only for a big folder.
constexpr std::size_t kInitialBuffer = 8 * 1024;
constexpr std::size_t kMinRoom = 4 * 1024;  // a dirent64 record is at most 280 bytes
}  // namespace

bool readFolderRecords(int fd, std::vector<char>& records, std::size_t& used) {
  used = 0;
  if (records.size() < kInitialBuffer) records.resize(kInitialBuffer);
  for (;;) {
    if (records.size() - used < kMinRoom) records.resize(records.size() * 2);
    const ssize_t n = ::getdents64(fd, records.data() + used, records.size() - used);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    used += static_cast<std::size_t>(n);
  }
}

}  // namespace quillbay::platform
