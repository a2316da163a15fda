/*
 * Checks the creation and modification dates read from real files, missing entries and symbolic
 * links. Birth times depend on the file system, so the cases skip or relax their checks where none
 * is kept.
 */
#include "core/platform/file_times.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "tests/support/file_dates.h"
#include "tests/support/temp_home.h"

namespace quillbay::platform {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

// Rounds down to whole seconds, so a date written and read back compares equal even if its
// fraction was lost.
Date wholeSeconds(Date date) {
  return std::chrono::floor<seconds>(date);
}

TEST(FileTimes, CreationDateIsTheBirthTimeNotTheModificationDate) {
  test::TempHome home;
  // File times come from a coarse kernel clock that may trail the system clock a little.
  const Date before = wholeSeconds(std::chrono::system_clock::now()) - seconds(1);
  const fs::path file = home.file("notes.txt", "x");
  const Date tenDaysAgo = wholeSeconds(test::daysAgo(10));
  // Setting the modification date ten days back pulls the two dates apart; a creation date taken
  // from it would fall before `before`.
  ASSERT_TRUE(test::setModificationDate(file, tenDaysAgo));

  const std::optional<Date> created = creationDate(file);
  if (!created) GTEST_SKIP() << "this file system keeps no birth time";
  EXPECT_GE(*created, before);

  const FileDates dates = fileDates(file);
  EXPECT_EQ(dates.created, *created);
  EXPECT_EQ(wholeSeconds(dates.modified), tenDaysAgo);
}

TEST(FileTimes, AMissingEntryHasNoDates) {
  test::TempHome home;
  EXPECT_EQ(creationDate(home.path("missing")), std::nullopt);
  // A date that cannot be read is distantPast(), the smallest Date, so it sorts before real ones.
  EXPECT_EQ(fileDates(home.path("missing")), (FileDates{distantPast(), distantPast()}));
  EXPECT_EQ(distantPast(), Date::min());
}

TEST(FileTimes, ASymbolicLinkIsDatedItself) {
  test::TempHome home;
  const fs::path link = home.path("dangling");
  fs::create_symlink(home.path("nowhere"), link);
  const Date longAgo = wholeSeconds(test::daysAgo(400));
  // The link's target does not exist, so a date can only come from the link itself.
  ASSERT_TRUE(test::setModificationDate(link, longAgo));

  const FileDates dates = fileDates(link);
  EXPECT_EQ(wholeSeconds(dates.modified), longAgo);
  if (creationDate(link)) {
    EXPECT_NE(dates.created, distantPast());
  }
}

}  // namespace
}  // namespace quillbay::platform
