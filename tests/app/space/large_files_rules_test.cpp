/*
 * Checks the plain rules behind the largest-files list on one set of three files: which rows are
 * shown, which may go to the trash, and how folder and size read.
 */
#include "Quillbay/views/space/large_files_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/vocabulary/byte_format.h"

namespace quillbay {
namespace {

TEST(LargeFilesList, TheToggleHidesAppManagedFilesAndOnlyOthersGoToTheTrash) {
  const std::vector<LargeFile> files{{"/home/me/Movies/a.mov", 3'000'000'000, {}, false},
                                     {"/home/me/.cache/b.bin", 2'000'000'000, {}, true},
                                     {"/home/me/c.iso", 1'000'000'000, {}, false}};
  // Hidden rows are dropped without reordering the rest, so files[2] moves up to index 1.
  const auto hidden = shownLargeFiles(files, true);
  ASSERT_EQ(hidden.size(), 2u);
  EXPECT_EQ(hidden[0].path, files[0].path);
  EXPECT_EQ(hidden[1].path, files[2].path);
  EXPECT_EQ(shownLargeFiles(files, false), files);

  EXPECT_TRUE(largeFileTrashable(files[0]));
  EXPECT_FALSE(largeFileTrashable(files[1]));

  EXPECT_EQ(largeFileFolder(files[0], "/home/me").toStdString(), "~/Movies");
  EXPECT_EQ(largeFileFolder(files[2], "/home/me").toStdString(), "~");
  // A home that does not lead the path leaves the folder written in full.
  EXPECT_EQ(largeFileFolder(files[2], "/home/other").toStdString(), "/home/me");
  EXPECT_EQ(largeFileSize(files[0]).toStdString(), ByteFormat::string(3'000'000'000));
}

}  // namespace
}  // namespace quillbay
