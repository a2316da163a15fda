/*
 * Checks atomic writing, clean-up of left-over temporaries, capped reading and setting corrupt
 * files aside, on real files inside a TempHome. A write is judged by its result, its error text
 * and an exact listing of the folder, where a stray temporary would show. What the test process
 * cannot do to itself, such as giving up root's rights or dying with a lock held, happens in
 * forked children that report through an exit status or a pipe.
 */
#include "core/platform/atomic_file.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>

#include "tests/support/file_checks.h"
#include "tests/support/forked_child.h"
#include "tests/support/temp_home.h"

namespace quillbay::platform {
namespace {
namespace fs = std::filesystem;

TEST(AtomicFile, WritesCreatesFoldersAndReplaces) {
  test::TempHome home;
  fs::path file = home.path("a/b/store.json");
  std::string error;
  ASSERT_TRUE(writeFileAtomically(file, "first", &error)) << error;
  EXPECT_EQ(readFile(file), "first");
  // The explicit length keeps the NUL in: built from the literal alone, the string would end after
  // "x". The four bytes are x, NUL, y and 0xff.
  const std::string binary("x\0y\xff", 4);
  ASSERT_TRUE(writeFileAtomically(file, binary));
  EXPECT_EQ(readFile(file), binary);
  ASSERT_TRUE(writeFileAtomically(file, ""));
  EXPECT_EQ(readFile(file), "");
  EXPECT_EQ(test::namesIn(file.parent_path()), std::set<std::string>{"store.json"});
}

TEST(AtomicFile, ModeIsApplied) {
  test::TempHome home;
  fs::path file = home.path("secret");
  ASSERT_TRUE(writeFileAtomically(file, "s", nullptr, 0600));
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(AtomicFile, FailedRenameLeavesNoTemporaryFile) {
  test::TempHome home;
  // A folder in the target's place: the temporary file is written, the rename fails.
  fs::path target = home.folder("data/store.json");
  home.file("data/store.json/inside", "kept");
  std::string error;
  EXPECT_FALSE(writeFileAtomically(target, "new", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(test::namesIn(home.path("data")), std::set<std::string>{"store.json"});
  EXPECT_EQ(readFile(target / "inside"), "kept");
}

TEST(AtomicFile, ParentThatIsAFileFails) {
  test::TempHome home;
  fs::path blocker = home.file("blocker", "x");
  std::string error;
  EXPECT_FALSE(writeFileAtomically(blocker / "store.json", "new", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(readFile(blocker), "x");
}

TEST(AtomicFile, UnwritableFolderKeepsOldFileAndLeavesNoTemporary) {
  test::TempHome home;
  fs::path file = home.file("locked/store.json", "old");
  // Read and search without write, 0555: the old file can still be opened and the folder listed,
  // but no new name can be added, which a temporary beside the target needs.
  fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec |
                                          fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
  // Root may write anywhere, so as root the attempt runs in a child that became "nobody"
  // (the folders above must then be passable for it).
  bool asRoot = ::geteuid() == 0;
  // The climb starts above the locked folder, which already has others_exec, and ends after
  // home.root(), so nothing outside the temporary tree changes. Adding bits keeps the permissions
  // that are there.
  if (asRoot)
    for (fs::path p = file.parent_path().parent_path(); p != home.root().parent_path();
         p = p.parent_path())
      fs::permissions(p, fs::perms::others_exec, fs::perm_options::add);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Groups go first and the user last, since after setuid the process no longer has the right to
    // change its groups. Status 2 tells a failed set-up from a wrong result, which is 1.
    if (asRoot && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(2);
    std::string error;
    // The child leaves by _exit, so it runs neither its copy of home's destructor nor the rest of
    // the tests; the parent still needs the folder.
    bool wrote = writeFileAtomically(file, "new", &error);
    ::_exit(!wrote && !error.empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 2) << "could not drop privileges";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not fail with a reason";
  fs::permissions(file.parent_path(), fs::perms::owner_all);
  EXPECT_EQ(readFile(file), "old");
  EXPECT_EQ(test::namesIn(file.parent_path()), std::set<std::string>{"store.json"});
}

// A temporary file as a writer holds it: created and locked by a child that then waits, so
// that killing the child is a writer dying part-way.
class WritingChild {
 public:
  // Returns once the child holds the lock or has failed, so a test may look at started() straight
  // away. If the pipe cannot be made, no child exists and started() stays false.
  explicit WritingChild(const fs::path& temp) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = test::forkRunning([&]() -> int {
      ::close(ready[0]);
      int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      // flock belongs to the open file, so the kernel drops it when the child dies, while the file
      // and its four bytes stay.
      if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::write(fd, "half", 4) != 4) return 1;
      char byte = 'r';
      if (::write(ready[1], &byte, 1) != 1) return 1;
      for (;;) ::pause();
    });
    ::close(ready[1]);
    char byte = 0;
    // With the parent's own write end closed, a child that failed early gives end of file here, 0
    // instead of 1, and not an endless wait.
    started_ = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
  }
  ~WritingChild() { kill(); }
  bool started() const { return started_; }
  void kill() {
    // Lets the destructor follow an explicit kill(). It also matters for the call below: kill(2)
    // takes 0 as the caller's process group and -1 as every process it may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    test::exitStatusOf(pid_);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool started_ = false;
};

TEST(AtomicFile, TheNextWriterRemovesTemporariesOfDeadWritersOnly) {
  test::TempHome home;
  fs::path file = home.file("data/log.json", "old");
  fs::path folder = file.parent_path();
  WritingChild crashed(folder / ".log.json.tmp-0123456789ab");
  WritingChild live(folder / ".log.json.tmp-aaaaaaaaaaaa");
  ASSERT_TRUE(crashed.started() && live.started());
  crashed.kill();
  home.file("data/.log.json.tmp-bbbbbbbbbbbb", "left by an older writer, never locked");
  // Not temporaries of this file, or not of the form it writes: never touched.
  for (const char* other : {".other.json.tmp-0123456789ab", ".log.json.tmp-short",
                            ".log.json.tmp-0123456789AB", "log.json.tmp-0123456789ab"})
    home.file(std::string("data/") + other, "x");
  fs::create_directory(folder / ".log.json.tmp-cccccccccccc");  // not a file

  ASSERT_TRUE(writeFileAtomically(file, "new"));
  EXPECT_EQ(readFile(file), "new");
  // Gone are the crashed child's file and the unlocked one. The other seven names stay: the new
  // store, the locked temporary, the four look-alikes and the folder.
  EXPECT_EQ(test::namesIn(folder),
            (std::set<std::string>{"log.json", ".log.json.tmp-aaaaaaaaaaaa",
                                   ".other.json.tmp-0123456789ab", ".log.json.tmp-short",
                                   ".log.json.tmp-0123456789AB", "log.json.tmp-0123456789ab",
                                   ".log.json.tmp-cccccccccccc"}));
  // Once its writer is gone, the live one goes too.
  live.kill();
  EXPECT_EQ(removeDeadTemporaries(file), 1);
  EXPECT_FALSE(fs::exists(folder / ".log.json.tmp-aaaaaaaaaaaa"));
}

TEST(AtomicFile, ReadFileGivesNothingForMissingOrNonRegularFiles) {
  test::TempHome home;
  EXPECT_FALSE(readFile(home.path("missing")));
  EXPECT_FALSE(readFile(home.folder("folder")));
  fs::path fifo = home.path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(readFile(fifo));  // and does not block waiting for a writer
  fs::path link = home.path("link");
  fs::create_symlink(home.file("target", "through"), link);
  EXPECT_EQ(readFile(link), "through");
  // /proc files report size 0 but have content.
  auto cmdline = readFile("/proc/self/cmdline");
  ASSERT_TRUE(cmdline);
  EXPECT_FALSE(cmdline->empty());
}

TEST(AtomicFile, ReadFileRefusesFilesOverTheCap) {
  test::TempHome home;
  const fs::path file = home.file("entry", "12345");
  struct Case {
    size_t cap;
    std::optional<std::string> expected;
  };
  // The cap is inclusive: five bytes pass with a cap of 5 and fail with 4. A cap of 0 is a real
  // limit, not a sign for none.
  for (const Case& c : {Case{5, "12345"}, Case{4, std::nullopt}, Case{0, std::nullopt}}) {
    int error = 0;
    EXPECT_EQ(readFile(file, &error, c.cap), c.expected) << c.cap;
    if (!c.expected) {
      EXPECT_EQ(error, EFBIG) << c.cap;
    }
  }
  // A huge sparse file is refused from its size, without reading it.
  const fs::path sparse = home.file("sparse");
  fs::resize_file(sparse, std::uintmax_t{1} << 30);
  int error = 0;
  EXPECT_FALSE(readFile(sparse, &error, kSmallForeignFileCap));
  EXPECT_EQ(error, EFBIG);
  // A file stating no size (as /proc's do) is cut off at the cap while it is read.
  EXPECT_FALSE(readFile("/proc/self/maps", &error, 8));
  EXPECT_EQ(error, EFBIG);
}

long long nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

TEST(AtomicFile, MoveAsideCorruptNamesTheCopyWithSecondsAndName) {
  test::TempHome home;
  fs::path file = home.file("store/history.json", "{broken");
  // Reading the time on both sides bounds the stamp without assuming that the call ends within the
  // same second.
  long long before = nowSeconds();
  auto moved = moveAsideCorrupt(file);
  long long after = nowSeconds();
  ASSERT_TRUE(moved);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(moved->parent_path(), file.parent_path());
  EXPECT_EQ(readFile(*moved), "{broken");
  std::string name = moved->filename();
  ASSERT_TRUE(name.starts_with("corrupt-")) << name;
  ASSERT_TRUE(name.ends_with("-history.json")) << name;
  // Cuts out the digits between "corrupt-" (8 characters) and "-history.json" (13). For
  // corrupt-1700000000-history.json, 31 characters long, that is 10 characters from position 8:
  // 1700000000.
  long long stamp = std::stoll(name.substr(8, name.size() - 8 - 13));
  EXPECT_GE(stamp, before);
  EXPECT_LE(stamp, after);
}

TEST(AtomicFile, MoveAsideCorruptKeepsEveryCopy) {
  test::TempHome home;
  fs::path file = home.path("store/log.json");
  std::set<fs::path> copies;
  for (int i = 0; i < 3; ++i) {
    home.file("store/log.json", "bad " + std::to_string(i));
    auto moved = moveAsideCorrupt(file);
    ASSERT_TRUE(moved);
    copies.insert(*moved);
  }
  // The three moves can fall within one second, where equal names would overwrite each other; the
  // set would then hold fewer than three paths.
  ASSERT_EQ(copies.size(), 3u);
  std::set<std::string> contents;
  for (const auto& copy : copies) {
    EXPECT_TRUE(copy.filename().string().starts_with("corrupt-"));
    EXPECT_TRUE(copy.filename().string().ends_with("-log.json"));
    contents.insert(*readFile(copy));
  }
  EXPECT_EQ(contents, (std::set<std::string>{"bad 0", "bad 1", "bad 2"}));
}

TEST(AtomicFile, MoveAsideCorruptOfMissingFileGivesNothing) {
  test::TempHome home;
  EXPECT_FALSE(moveAsideCorrupt(home.path("nothing.json")));
}

}  // namespace
}  // namespace quillbay::platform
