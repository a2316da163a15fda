/*
 * Checks CloneInfo::sharesBlocks on ordinary files and on true reflink copies, and then what
 * DuplicateFinder counts as reclaimable among them. Reflinks need a file system that can share
 * blocks, so XfsMount formats and mounts a loop image. If one of its steps fails it keeps the
 * reason and the test is skipped, which is why mounted() has to be asked before path() is used.
 */
#include "core/disk/clone_info.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/disk/duplicate_finder.h"
#include "core/platform/shell.h"
#include "tests/support/duplicate_files.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using test::TempHome;

TEST(CloneInfo, NothingOnThisFileSystemSharesBlocksWithoutAClone) {
  TempHome home;
  const fs::path file = home.file("plain.bin", test::patterned(300'000, 1));
  fs::copy_file(file, home.path("copy.bin"));
  fs::create_symlink(file, home.path("link.bin"));
  // A symbolic link and a file that does not exist have to give false as well, without an
  // exception.
  for (const char* name : {"plain.bin", "copy.bin", "link.bin", "missing.bin", ""})
    EXPECT_FALSE(CloneInfo::sharesBlocks(home.path(name))) << name;
}

// An XFS image with reflinks, mounted for one test and unmounted after it.
class XfsMount {
 public:
  explicit XfsMount(const TempHome& home)
      : image_(home.tmp() / "xfs.img"), mount_(home.tmp() / "xfs") {
    // Each early return leaves mounted_ false, so the destructor does not unmount what was never
    // mounted.
    if (::geteuid() != 0) {
      why_ = "mounting a loop image needs root";
      return;
    }
    if (Shell::run("mkfs.xfs", {"-V"}, 10).status != 0) {
      why_ = "mkfs.xfs is not installed";
      return;
    }
    // resize_file needs an existing file, so an empty one is made first. 512 << 20 is 536,870,912
    // bytes.
    std::ofstream(image_).close();
    fs::resize_file(image_, 512ull << 20);  // sparse; XFS wants at least 300 MB
    fs::create_directory(mount_);
    Shell::Output made =
        Shell::run("mkfs.xfs", {"-q", "-f", "-m", "reflink=1", image_.string()}, 60);
    if (made.status != 0) {
      why_ = "mkfs.xfs failed: " + made.err;
      return;
    }
    Shell::Output mounted =
        Shell::run("mount", {"-o", "loop", image_.string(), mount_.string()}, 60);
    if (mounted.status != 0) {
      why_ = "this machine cannot mount a loop image: " + mounted.err;
      return;
    }
    mounted_ = true;
  }
  ~XfsMount() {
    if (mounted_) Shell::run("umount", {mount_.string()}, 60);
  }
  // A copy would unmount the same folder a second time.
  XfsMount(const XfsMount&) = delete;
  XfsMount& operator=(const XfsMount&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  const fs::path& path() const { return mount_; }

 private:
  fs::path image_, mount_;
  bool mounted_ = false;
  std::string why_;
};

TEST(CloneInfo, AReflinkCopySharesBlocksAndFreesNothing) {
  TempHome home;
  // Declared after home, so it is destroyed first and the image is unmounted before the temporary
  // folder goes.
  XfsMount xfs(home);
  if (!xfs.mounted()) GTEST_SKIP() << "no XFS with reflinks here: " << xfs.why();

  const fs::path folder = xfs.path() / "Documents";
  fs::create_directory(folder);
  // The temporary stream closes at the end of the statement, so the data is written out before cp
  // reads the file.
  std::ofstream(folder / "a.bin", std::ios::binary) << test::patterned(2'000'000, 2);
  ASSERT_EQ(
      Shell::run("cp",
                 {"--reflink=always", (folder / "a.bin").string(), (folder / "b.bin").string()}, 60)
          .status,
      0);
  // Forces a real copy, since cp may clone by default on a file system that allows it.
  ASSERT_EQ(
      Shell::run("cp",
                 {"--reflink=never", (folder / "a.bin").string(), (folder / "c.bin").string()}, 60)
          .status,
      0);
  fs::create_symlink(folder / "b.bin", folder / "link.bin");
  ::sync();

  // XFS allocates blocks late, so without the sync above the new files might not have their final
  // blocks yet.
  EXPECT_TRUE(CloneInfo::sharesBlocks(folder / "a.bin"));
  EXPECT_TRUE(CloneInfo::sharesBlocks(folder / "b.bin"));
  EXPECT_FALSE(CloneInfo::sharesBlocks(folder / "c.bin"));
  EXPECT_FALSE(CloneInfo::sharesBlocks(folder / "link.bin"));

  // Three copies, two of them clones of each other: only the plain copy counts.
  std::vector<DuplicateGroup> groups =
      DuplicateFinder::find({folder.string()}, 1'048'576, {}, [] { return false; });
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_TRUE(groups[0].hasClones());
  // a.bin and b.bin share one set of blocks and c.bin has its own, so 4,000,000 bytes are in use.
  // Keeping one copy needs 2,000,000 and frees the rest.
  EXPECT_EQ(groups[0].reclaimable(), 2'000'000);
}

}  // namespace
}  // namespace quillbay
