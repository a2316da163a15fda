// What HistoryStore::save reports back, and the folder names it cannot store.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/disk/history_store.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;

// All snapshots here carry one fixed time, so the file name the tests expect is known:
// 2025-03-01T09:30:00Z becomes 2025-03-01T09-30-00Z.json, with the colons turned into dashes.
SizeSnapshot snapshotOf(std::string root, std::map<std::string, std::int64_t> sizes) {
  return SizeSnapshot{*parseIso8601("2025-03-01T09:30:00Z"), std::move(root), std::nullopt,
                      std::move(sizes)};
}

TEST(SnapshotSave, ReportsAWrittenFile) {
  test::TempHome home;
  HistoryStore store(home.root() / "store");
  // The marker text shows that a successful save leaves the caller's string alone rather than
  // clearing it.
  std::string error = "untouched";
  EXPECT_TRUE(store.save(snapshotOf("/h", {{"/h", 4096}}), &error));
  EXPECT_EQ(error, "untouched");
  EXPECT_TRUE(fs::is_regular_file(home.root() / "store/snapshots/2025-03-01T09-30-00Z.json"));
}

TEST(SnapshotSave, AFailedWriteIsReportedAndKeepsWhatWasThere) {
  test::TempHome home;
  HistoryStore store(home.root() / "store");
  // A folder where the file should go: the final rename cannot replace it.
  const fs::path target = home.root() / "store/snapshots/2025-03-01T09-30-00Z.json";
  // The inner folder lets the last checks see that the obstacle kept its contents.
  fs::create_directories(target / "inside");
  std::string error;
  EXPECT_FALSE(store.save(snapshotOf("/h", {{"/h", 4096}}), &error));
  EXPECT_NE(error.find(target.string()), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(target / "inside"));
  EXPECT_FALSE(store.save(snapshotOf("/h", {{"/h", 4096}})));  // no error text asked for
}

TEST(SnapshotSave, FoldersWhoseNamesAreNotUtf8AreLeftOut) {
  test::TempHome home;
  HistoryStore store(home.root() / "store");
  // The bytes 0xff and 0xfe never occur in UTF-8. Only that entry is dropped: the save still
  // succeeds, and /h keeps its 9000 although 4000 of it belonged to the folder left out.
  ASSERT_TRUE(store.save(snapshotOf("/h", {{"/h", 9000}, {"/h/ok", 5000}, {"/h/\xff\xfe", 4000}})));
  std::optional<SizeSnapshot> saved = store.latestSnapshot();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->sizes, (std::map<std::string, std::int64_t>{{"/h", 9000}, {"/h/ok", 5000}}));
}

TEST(SnapshotSave, ARootThatIsNotUtf8IsNotStored) {
  test::TempHome home;
  HistoryStore store(home.root() / "store");
  std::string error;
  EXPECT_FALSE(store.save(snapshotOf("/h\xff", {{"/h\xff", 9000}}), &error));
  // The bad byte is spelled out as an escape, which keeps the message itself readable text.
  EXPECT_EQ(error, "the path /h\\xFF is not UTF-8 text");
  EXPECT_TRUE(store.snapshotFiles().empty());
}

}  // namespace
}  // namespace quillbay
