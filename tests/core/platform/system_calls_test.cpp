#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/platform/anchored_path.h"
#include "core/platform/file_ops.h"
#include "core/platform/file_status.h"
#include "core/platform/folder_listing.h"
#include "core/platform/folder_records.h"
#include "core/platform/hash_combine.h"
#include "core/platform/paths.h"
#include "core/platform/process_handle.h"
#include "core/platform/system_error.h"
#include "core/platform/unique_fd.h"
#include "core/platform/write_all.h"
#include "tests/support/forked_child.h"
#include "tests/support/temp_home.h"

namespace quillbay::platform {
namespace {

namespace fs = std::filesystem;

// linkStatus sees the link itself, fileStatus what it leads to; a dangling link has a link
// status and no file status.
TEST(FileStatus, LinkStatusStopsAtTheLinkFileStatusFollowsIt) {
  test::TempHome home;
  const fs::path file = home.home() / "file";
  std::ofstream(file) << "data";
  fs::create_symlink(file, home.home() / "link");
  fs::create_symlink(home.home() / "nowhere", home.home() / "dangling");

  ASSERT_TRUE(linkStatus(home.home() / "link"));
  EXPECT_TRUE(S_ISLNK(linkStatus(home.home() / "link")->st_mode));
  ASSERT_TRUE(fileStatus(home.home() / "link"));
  EXPECT_TRUE(S_ISREG(fileStatus(home.home() / "link")->st_mode));
  EXPECT_EQ(fileStatus(home.home() / "link")->st_size, 4);

  EXPECT_TRUE(linkStatus(home.home() / "dangling"));
  EXPECT_FALSE(fileStatus(home.home() / "dangling"));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(linkStatus(home.home() / "missing"));
  EXPECT_EQ(errno, ENOENT);
}

TEST(SystemError, ThrowFileErrorCarriesTheErrnoAndPath) {
  try {
    throwFileError("cannot remove", "/a/b", EBUSY);
    FAIL() << "no exception";
  } catch (const fs::filesystem_error& error) {
    EXPECT_EQ(error.code(), std::errc::device_or_resource_busy);
    EXPECT_EQ(error.path1(), "/a/b");
    EXPECT_NE(std::string(error.what()).find("cannot remove"), std::string::npos);
  }
}

TEST(WriteAll, WritesEveryByteAndReportsAFailure) {
  test::TempHome home;
  const fs::path file = home.home() / "out";
  const std::string bytes(1 << 20, 'x');
  {
    UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(fd.valid());
    EXPECT_TRUE(writeAll(fd.get(), bytes));
  }
  EXPECT_EQ(fs::file_size(file), bytes.size());

  UniqueFd readOnly(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(readOnly.valid());
  EXPECT_FALSE(writeAll(readOnly.get(), "more"));
  EXPECT_EQ(errno, EBADF);
}

// The fold depends on order, so two fields holding swapped values hash apart.
TEST(HashCombine, OrderOfTheValuesMatters) {
  std::size_t ab = 0, ba = 0;
  hashCombine(ab, 1), hashCombine(ab, 2);
  hashCombine(ba, 2), hashCombine(ba, 1);
  EXPECT_NE(ab, ba);
  std::size_t again = 0;
  hashCombine(again, 1), hashCombine(again, 2);
  EXPECT_EQ(ab, again);
}

// A folder that cannot be listed gives nothing and, when asked, the errno of the failure.
TEST(FolderListing, TryListNamesTellsWhyAFolderCannotBeListed) {
  test::TempHome home;
  home.file("folder/a");
  home.file("plain", "x");
  int error = 0;
  EXPECT_EQ(tryListNames(home.home() / "folder", &error), std::vector<std::string>{"a"});
  EXPECT_EQ(error, 0);
  EXPECT_FALSE(tryListNames(home.home() / "missing", &error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(tryListNames(home.home() / "plain", &error));
  EXPECT_EQ(error, ENOTDIR);
  EXPECT_TRUE(listNames(home.home() / "missing").empty());
  home.file("folder/B");
  home.file("folder/.hidden");
  EXPECT_EQ(sortedListNames(home.home() / "folder"),
            (std::vector<std::string>{".hidden", "B", "a"}));
  EXPECT_TRUE(sortedListNames(home.home() / "missing").empty());
}

// The handle reaches the child it was opened on; once the child is reaped, the same handle
// says it is gone instead of signalling whatever process takes the pid next.
TEST(ProcessHandle, TerminateReachesTheProcessAndThenFindsItGone) {
  const pid_t child = test::forkRunning([] {
    ::pause();
    return 0;
  });
  const ProcessHandle handle(child);
  EXPECT_EQ(handle.terminate(), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(handle.terminate(), ESRCH);
}

// A new file is never one that was there before, a planted link included; appending opens
// what is there and says when it had to create the file.
TEST(FileOps, CreateAppendAndRemoveTellWhatWasThere) {
  test::TempHome home;
  const fs::path file = home.home() / "new";
  EXPECT_TRUE(createNewFile(file, 0600).valid());
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(createNewFile(file, 0600).valid());
  EXPECT_EQ(errno, EEXIST);
  fs::create_symlink(home.home() / "target", home.home() / "planted");
  EXPECT_FALSE(createNewFile(home.home() / "planted", 0600).valid());
  EXPECT_FALSE(fs::exists(home.home() / "target"));

  bool created = false;
  EXPECT_TRUE(openForAppending(home.home() / "log", created).valid());
  EXPECT_TRUE(created);
  EXPECT_TRUE(openForAppending(home.home() / "log", created).valid());
  EXPECT_FALSE(created);
  EXPECT_FALSE(openForAppending(home.home() / "planted", created).valid());
  EXPECT_FALSE(created);
  EXPECT_TRUE(syncFolder(home.home()));
  EXPECT_FALSE(syncFolder(home.home() / "missing"));

  EXPECT_TRUE(removeFile(file));
  EXPECT_FALSE(removeFile(file));
  EXPECT_EQ(errno, ENOENT);
}

// A FIFO in a file's place opens at once instead of waiting for a writer.
TEST(FileOps, OpenForReadingDoesNotWaitOnAFifo) {
  test::TempHome home;
  const fs::path fifo = home.home() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_TRUE(openForReading(fifo).valid());
  EXPECT_FALSE(openForReading(home.home() / "missing").valid());
}

// A walk opens folders only: never through a final link, never a plain file.
TEST(FileOps, OpenFolderRefusesLinksAndFiles) {
  test::TempHome home;
  home.folder("real/inner");
  home.file("plain", "x");
  fs::create_symlink(home.home() / "real", home.home() / "link");
  EXPECT_TRUE(openFolder(home.home() / "real").valid());
  EXPECT_FALSE(openFolder(home.home() / "link").valid());
  EXPECT_FALSE(openFolder(home.home() / "plain").valid());
  const UniqueFd real = openFolder(home.home() / "real");
  EXPECT_TRUE(openFolderIn(real.get(), "inner").valid());
  const UniqueFd top = openFolder(home.home());
  EXPECT_FALSE(openFolderIn(top.get(), "link").valid());
}

// A folder larger than the first buffer is read whole; a descriptor that is not a folder fails.
TEST(FolderRecords, ReadsEveryRecordOfALargeFolder) {
  test::TempHome home;
  const fs::path folder = home.folder("many");
  std::set<std::string> made;
  for (int i = 0; i < 2000; ++i) {
    const std::string name = "entry-with-a-longish-name-" + std::to_string(i);
    std::ofstream(folder / name) << "";
    made.insert(name);
  }
  const UniqueFd fd = openFolder(folder);
  std::vector<char> records;
  std::size_t used = 0;
  ASSERT_TRUE(readFolderRecords(fd.get(), records, used));
  std::set<std::string> read;
  for (std::size_t offset = 0; offset < used;) {
    const auto* record = reinterpret_cast<const struct dirent64*>(records.data() + offset);
    offset += record->d_reclen;
    const std::string name = record->d_name;
    if (name != "." && name != "..") read.insert(name);
  }
  EXPECT_EQ(read, made);

  const UniqueFd file = openForReading(home.file("plain", "x"));
  EXPECT_FALSE(readFolderRecords(file.get(), records, used));
  EXPECT_EQ(used, 0u);
}

// Links and ".." resolve; a missing component gives nothing with ENOENT.
TEST(Paths, ResolvedPathFollowsLinksAndTellsWhatIsMissing) {
  test::TempHome home;
  const fs::path real = home.folder("real");
  fs::create_symlink(real, home.home() / "link");
  const std::string physical = fs::canonical(real).string();
  EXPECT_EQ(resolvedPath((home.home() / "link").string()), physical);
  EXPECT_EQ(resolvedPath((home.home() / "real/../link").string()), physical);
  EXPECT_FALSE(resolvedPath((home.home() / "missing").string()));
  EXPECT_EQ(errno, ENOENT);
}

TEST(Paths, ExpandTildeWritesOutOnlyTheUsersOwnHome) {
  test::TempHome home;
  const std::string own = homeFolder().string();
  EXPECT_EQ(expandTilde("~"), own);
  EXPECT_EQ(expandTilde("~/x/y"), own + "/x/y");
  EXPECT_EQ(expandTilde("~other/x"), "~other/x");
  EXPECT_EQ(expandTilde("/a/~/b"), "/a/~/b");
  test::ScopedEnv root("HOME", "/");
  EXPECT_EQ(expandTilde("~/x"), "/x");
}

// A plain folder or file beside its parent is no mount point; another device always is.
// (Real mounts are covered by the removal tests in a private mount namespace.)
TEST(AnchoredPath, IsMountPointInsideTellsByDeviceAndByMountCrossing) {
  test::TempHome home;
  home.folder("top/inner");
  home.file("top/file", "x");
  const UniqueFd top = openFolder(home.home() / "top");
  struct stat folder {
  }, inner{}, file{};
  ASSERT_EQ(::fstat(top.get(), &folder), 0);
  ASSERT_TRUE(linkStatus(home.home() / "top/inner", inner));
  ASSERT_TRUE(linkStatus(home.home() / "top/file", file));
  EXPECT_FALSE(isMountPointInside(top.get(), "inner", inner, folder.st_dev));
  EXPECT_FALSE(isMountPointInside(top.get(), "file", file, folder.st_dev));
  EXPECT_TRUE(isMountPointInside(top.get(), "file", file, folder.st_dev + 1));
}

}  // namespace
}  // namespace quillbay::platform
