/*
 * Checks test helpers that set a file's modification and access times and count days or seconds
 * back from a moment. Times are read back through lstat, so a symbolic link shows its own dates
 * and not its target's.
 */
#include "tests/support/file_dates.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temp_home.h"

namespace quillbay {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono;

Date fromTimespec(const timespec& t) {
  // tv_nsec counts forward even before 1970: 1.5 s before it is tv_sec -2 and tv_nsec 500000000,
  // and the sum is again -1.5 s.
  return Date{duration_cast<Date::duration>(seconds(t.tv_sec) + nanoseconds(t.tv_nsec))};
}

struct stat lstatOf(const fs::path& path) {
  struct stat info {};
  // EXPECT, because ASSERT needs a function that returns void; after a failed lstat the caller
  // gets zeros.
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

TEST(FileDates, AgoHelpersCountBackFromNow) {
  Date now = *parseIso8601("2026-03-10T12:00:00Z");
  EXPECT_EQ(toIso8601(test::secondsAgo(90, now)), "2026-03-10T11:58:30Z");
  // 2026 is no leap year, so ten days before 10 March is 28 February.
  EXPECT_EQ(toIso8601(test::daysAgo(10, now)), "2026-02-28T12:00:00Z");
  EXPECT_LE(test::daysAgo(1), system_clock::now() - hours(23));
}

TEST(FileDates, SetsModificationAndAccessSeparately) {
  test::TempHome home;
  fs::path file = home.file("old.log", "x");
  Date modified = *parseIso8601("2020-01-02T03:04:05Z") + milliseconds(250);
  Date accessed = *parseIso8601("2021-06-07T08:09:10Z");
  ASSERT_TRUE(test::setModificationDate(file, modified));
  // Must leave the modification time set just before as it is.
  ASSERT_TRUE(test::setAccessDate(file, accessed));
  auto info = lstatOf(file);
  EXPECT_EQ(fromTimespec(info.st_mtim), modified);
  EXPECT_EQ(fromTimespec(info.st_atim), accessed);
  ASSERT_TRUE(test::setFileDates(file, test::daysAgo(400, modified)));
  info = lstatOf(file);
  EXPECT_EQ(fromTimespec(info.st_mtim), test::daysAgo(400, modified));
  EXPECT_EQ(fromTimespec(info.st_atim), test::daysAgo(400, modified));
}

TEST(FileDates, DatesBefore1970Work) {
  test::TempHome home;
  fs::path file = home.file("ancient", "x");
  Date date = Date{} - milliseconds(1500);
  ASSERT_TRUE(test::setModificationDate(file, date));
  EXPECT_EQ(fromTimespec(lstatOf(file).st_mtim), date);
}

TEST(FileDates, SymbolicLinksAreChangedNotFollowed) {
  test::TempHome home;
  fs::path target = home.file("target", "x");
  fs::path link = home.path("link");
  fs::create_symlink(target, link);
  Date targetBefore = fromTimespec(lstatOf(target).st_mtim);
  Date old = *parseIso8601("2015-05-05T05:05:05Z");
  ASSERT_TRUE(test::setModificationDate(link, old));
  EXPECT_EQ(fromTimespec(lstatOf(link).st_mtim), old);
  EXPECT_EQ(fromTimespec(lstatOf(target).st_mtim), targetBefore);
}

TEST(FileDates, MissingFileFails) {
  test::TempHome home;
  EXPECT_FALSE(test::setFileDates(home.path("missing"), test::daysAgo(1)));
}

}  // namespace
}  // namespace quillbay
