// The floor for walking a tree: eight threads taking folders from one shared list, each
// reading names with getdents64 and taking every entry's status with fstatat relative to
// the open folder. No links are followed, no other device is entered, nothing is kept.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bench {

struct BareTotal {
  std::int64_t entries = 0;
  std::int64_t allocated = 0;  // st_blocks × 512, folders included, hard links each time
};

inline BareTotal bareWalk(const std::vector<std::string>& roots, int threads = 8) {
  std::mutex mutex;
  std::condition_variable wake;
  std::vector<std::string> folders;
  int busy = 0;
  BareTotal total;
  dev_t device = 0;
  for (const std::string& root : roots) {
    struct stat st;
    if (::lstat(root.c_str(), &st) != 0) continue;
    total.entries += 1;
    total.allocated += static_cast<std::int64_t>(st.st_blocks) * 512;
    device = st.st_dev;
    if (S_ISDIR(st.st_mode)) folders.push_back(root);
  }

  auto worker = [&] {
    std::vector<char> buffer(1 << 16);
    BareTotal mine;
    std::vector<std::string> found;
    std::unique_lock lock(mutex);
    for (;;) {
      wake.wait(lock, [&] { return !folders.empty() || busy == 0; });
      if (folders.empty()) break;
      const std::string folder = std::move(folders.back());
      folders.pop_back();
      ++busy;
      lock.unlock();
      const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd >= 0) {
        for (long n; (n = ::syscall(SYS_getdents64, fd, buffer.data(), buffer.size())) > 0;) {
          for (long offset = 0; offset < n;) {
            const auto* record = reinterpret_cast<const struct dirent64*>(buffer.data() + offset);
            offset += record->d_reclen;
            const char* name = record->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
              continue;
            struct stat st;
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            mine.entries += 1;
            mine.allocated += static_cast<std::int64_t>(st.st_blocks) * 512;
            if (S_ISDIR(st.st_mode) && st.st_dev == device) found.push_back(folder + "/" + name);
          }
        }
        ::close(fd);
      }
      lock.lock();
      for (std::string& f : found) folders.push_back(std::move(f));
      found.clear();
      --busy;
      wake.notify_all();
    }
    total.entries += mine.entries;
    total.allocated += mine.allocated;
  };
  std::vector<std::thread> pool;
  for (int i = 0; i < threads; ++i) pool.emplace_back(worker);
  for (std::thread& t : pool) t.join();
  return total;
}

}  // namespace bench
