/*
 * Makes files whose length and allocated size differ in known ways, and measures allocation in two
 * ways: from the inode with lstat, and by running du and parsing its total. The makers truncate an
 * existing file first, so blocks from earlier contents do not distort the result.
 */
#include "tests/support/disk_fixtures.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

extern char** environ;

namespace quillbay::test {

namespace fs = std::filesystem;

void writeBytes(const fs::path& path, std::size_t bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << std::string(bytes, 'q');
}

bool allocateFile(const fs::path& path, std::int64_t bytes) {
  fs::create_directories(path.parent_path());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // posix_fallocate returns the error number itself and leaves errno alone; a length of 0 is
  // refused with EINVAL.
  const bool made = ::posix_fallocate(fd, 0, bytes) == 0;
  ::close(fd);
  return made;
}

bool writeSparse(const fs::path& path, off_t length) {
  fs::create_directories(path.parent_path());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const std::string block(4096, 'x');
  // For a length of 1048576 the block lands at 524288 and both sides stay holes. Below 8192 the
  // block would reach past the end and lengthen the file.
  const bool made =
      ::ftruncate(fd, length) == 0 && ::pwrite(fd, block.data(), block.size(), length / 2) == 4096;
  ::close(fd);
  return made;
}

bool writeDataThenHole(const fs::path& path, std::int64_t logical, std::int64_t written) {
  fs::create_directories(path.parent_path());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const std::string chunk(1 << 20, 'd');
  bool made = true;
  // Writes in chunks of at most 1 MiB: 2.5 MiB takes two full chunks and one of 524288 bytes. A
  // short write counts as failure.
  for (std::int64_t done = 0; made && done < written;) {
    const auto size = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(chunk.size()), written - done));
    made = ::write(fd, chunk.data(), size) == static_cast<ssize_t>(size);
    done += static_cast<std::int64_t>(size);
  }
  // Extending after the writes leaves the tail as a hole, so `logical` must not be below `written`
  // or data is cut off. fsync makes the file system settle delayed allocation before a test reads
  // the block count.
  made = made && ::ftruncate(fd, logical) == 0 && ::fsync(fd) == 0;
  ::close(fd);
  return made;
}

std::int64_t allocatedOf(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return -1;
  // On Linux st_blocks counts 512-byte units whatever the file system's block size, so 8 blocks
  // are 4096 bytes.
  return static_cast<std::int64_t>(st.st_blocks) * 512;
}

std::int64_t duBytes(const fs::path& path, const std::vector<std::string>& extra) {
  std::vector<std::string> args = {"du", "-s", "-B1"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back("--");
  args.push_back(path.string());
  std::vector<char*> argv;
  // These pointers lead into the strings of `args`, which must not change until the spawn is done.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // A pipe, not the command runner: this also runs in children that dropped to "nobody",
  // who may not make the runner's output files.
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "du", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  // The parent's write end is closed by now, otherwise read would never report the end. Reading
  // everything before waitpid keeps du from blocking on a full pipe.
  std::string out;
  char buffer[4096];
  for (ssize_t n; spawned == 0 && (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
    out.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  if (spawned != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  // du still prints its total when it could not read a folder (and then exits 1); that
  // total is what trees with locked folders compare against.
  try {
    // stoll stops at the tab after the number, so "12288\t/path" gives 12288; empty output throws
    // and becomes -1.
    return std::stoll(out);
  } catch (const std::exception&) {
    return -1;
  }
}

}  // namespace quillbay::test
