#include "core/platform/file_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "tests/support/forked_child.h"
#include "tests/support/temp_home.h"

namespace quillbay::platform {
namespace {
namespace fs = std::filesystem;

// Whether another process could take the lock right now (without waiting).
bool freeForAnotherProcess(const fs::path& path) {
  return test::exitStatusOf(test::forkRunning([&]() -> int {
           int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
           if (fd < 0) return 2;
           return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : (errno == EWOULDBLOCK ? 1 : 3);
         })) == 0;
}

TEST(FileLock, HoldsTheLockUntilItGoes) {
  test::TempHome home;
  fs::path path = home.path("data/store.lock");
  fs::create_directories(path.parent_path());
  {
    auto lock = FileLock::acquire(path);
    ASSERT_TRUE(lock);
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_FALSE(freeForAnotherProcess(path));
    // A second holder in the same process is excluded as well.
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
    FileLock moved = std::move(*lock);
    lock.reset();
    EXPECT_FALSE(freeForAnotherProcess(path));
  }
  EXPECT_TRUE(freeForAnotherProcess(path));
}

TEST(FileLock, FailsWhenTheLockFileCannotBeOpened) {
  test::TempHome home;
  struct Case {
    std::string name;
    fs::path path;
  };
  fs::create_directories(home.path("folder.lock"));
  fs::create_symlink(home.file("target", "t"), home.path("link.lock"));
  for (const auto& c : std::vector<Case>{{"a folder", home.path("folder.lock")},
                                         {"a symbolic link", home.path("link.lock")},
                                         {"a missing folder", home.path("missing/x.lock")}}) {
    std::string error;
    EXPECT_FALSE(FileLock::acquire(c.path, &error)) << c.name;
    EXPECT_NE(error.find(c.path.string()), std::string::npos) << c.name << ": " << error;
  }
  EXPECT_FALSE(fs::exists(home.path("missing")));
}

}  // namespace
}  // namespace quillbay::platform
