/*
 * Exercises an exclusive lock file with real files in a temporary home. Whether the lock is held
 * is judged from outside the class: a forked child, or a second descriptor in this process, tries
 * a flock that does not wait. The cases cover holding, moving and releasing the lock, paths that
 * cannot be opened, and a timed acquire that either gives up or gets the lock in the end.
 */
#include "core/platform/file_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "tests/support/forked_child.h"
#include "tests/support/temp_home.h"

namespace quillbay::platform {
namespace {
namespace fs = std::filesystem;

// Whether another process could take the lock right now (without waiting).
bool freeForAnotherProcess(const fs::path& path) {
  // The child opens the file anew, since a descriptor inherited over fork would share the parent's
  // lock. Its exit status is 0 when the lock was free, 1 when held, 2 when the file did not open
  // and 3 for another flock error, so false covers more than a held lock.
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
    // Ownership passes to `moved`; destroying the emptied source next must not release the lock.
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
    // The message has to name the path, so the user learns which lock file failed.
    EXPECT_NE(error.find(c.path.string()), std::string::npos) << c.name << ": " << error;
    error.clear();
    EXPECT_FALSE(FileLock::acquireWithin(c.path, std::chrono::seconds(5), &error)) << c.name;
    EXPECT_NE(error.find(c.path.string()), std::string::npos) << c.name << ": " << error;
  }
  // A failed acquire must not create the missing parent folder.
  EXPECT_FALSE(fs::exists(home.path("missing")));
}

TEST(FileLock, TimedAcquireGivesUpWhileAnotherHolderKeepsIt) {
  test::TempHome home;
  const fs::path path = home.path("store.lock");
  {
    // Even a wait of zero makes one attempt, so a free lock is taken.
    auto free = FileLock::acquireWithin(path, std::chrono::milliseconds(0));
    ASSERT_TRUE(free);
    EXPECT_FALSE(freeForAnotherProcess(path));
  }
  auto held = FileLock::acquire(path);
  ASSERT_TRUE(held);
  std::string error;
  EXPECT_FALSE(FileLock::acquireWithin(path, std::chrono::milliseconds(50), &error));
  EXPECT_NE(error.find("timed out"), std::string::npos) << error;
  EXPECT_FALSE(freeForAnotherProcess(path));  // the holder still has it
}

TEST(FileLock, TimedAcquireTakesTheLockOnceItIsReleased) {
  test::TempHome home;
  const fs::path path = home.path("store.lock");
  auto held = FileLock::acquire(path);
  ASSERT_TRUE(held);
  std::optional<FileLock> waited;
  // The release may come before or after the waiter's first attempt; both orders must end with the
  // lock taken. The minute is only an upper bound.
  std::thread waiter([&] { waited = FileLock::acquireWithin(path, std::chrono::minutes(1)); });
  held.reset();
  // The join also makes `waited` readable here, as the other thread writes it.
  waiter.join();
  EXPECT_TRUE(waited);
  EXPECT_FALSE(freeForAnotherProcess(path));
}

}  // namespace
}  // namespace quillbay::platform
