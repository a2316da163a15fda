/*
 * Checks the rules that turn two sets of folder sizes into the growth page: its subtitle, which
 * sections appear, and the rows with their bars. Bars are relative, so a list's largest change is
 * found first and each row is then scaled against it. The rules are plain functions of their
 * arguments, apart from the subtitle's date, for which the test fixes time zone and locale.
 */
#include "Quillbay/views/growth/growth_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform/dates.h"
#include "core/vocabulary/byte_format.h"
#include "tests/app/support/scoped_locale.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

// A volume of 1 TB whose two free figures are the same, so a case varies a single number.
VolumeStatus reading(std::int64_t free) {
  return {1'000'000'000'000, free, free, {}};
}

TEST(GrowthSubtitle, FreeSpaceChangeFromOneHundredMillionEitherWay) {
  // The subtitle prints a local date and time; without a fixed zone and locale the expected text
  // would depend on the machine.
  test::ScopedEnv utc("TZ", "UTC");
  test::ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
  const std::string since = "Since Mar 14, 2025 9:05 AM";
  SizeSnapshot baseline;
  baseline.date = *parseIso8601("2025-03-14T09:05:00Z");
  baseline.volume = reading(500'000'000'000);
  struct Case {
    const char* behaviour;
    std::optional<VolumeStatus> now;
    std::string subtitle;
  } cases[] = {
      {"exactly 100,000,000 more", reading(500'100'000'000),
       since + " · free space +" + ByteFormat::string(100'000'000)},
      {"exactly 100,000,000 less", reading(499'900'000'000),
       since + " · free space \u2212" + ByteFormat::string(100'000'000)},
      {"one byte short of it", reading(500'099'999'999), since},
      {"one byte short, downwards", reading(499'900'000'001), since},
      {"no reading now", std::nullopt, since},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(growthSubtitle(baseline, c.now).toStdString(), c.subtitle) << c.behaviour;
  }
  // A baseline without a volume still has a date, so the date stays and the comparison is dropped.
  // With no baseline at all, the subtitle explains the page instead.
  SizeSnapshot unread = baseline;
  unread.volume.reset();
  EXPECT_EQ(growthSubtitle(unread, reading(0)).toStdString(), since);
  EXPECT_EQ(growthSubtitle(std::nullopt, reading(0)).toStdString(),
            "Compares folder sizes between scans");
}

TEST(GrowthSections, IntroductionListsAndTheNoGrowthCard) {
  const std::vector<GrowthEntry> none;
  const std::vector<GrowthEntry> some{{"/h/a", 0, 1'000'000'000}};
  // A false first flag brings the introduction even with both lists filled. When it is true, the
  // introduction needs both lists empty and the last flag false.
  EXPECT_TRUE(growthShowsIntroduction(false, some, some, true));
  EXPECT_TRUE(growthShowsIntroduction(true, none, none, false));
  EXPECT_FALSE(growthShowsIntroduction(true, none, none, true));
  EXPECT_FALSE(growthShowsIntroduction(true, none, some, false));

  // The second flag is set when the second list has entries, the third when the first list has
  // none; the first flag is set in all three cases.
  EXPECT_EQ(growthSections(none, none), (GrowthSections{true, false, true}));
  EXPECT_EQ(growthSections(none, some), (GrowthSections{true, true, true}));
  EXPECT_EQ(growthSections(some, none), (GrowthSections{true, false, false}));

  EXPECT_FALSE(growthShowsFreeSpaceCard(2));
  EXPECT_TRUE(growthShowsFreeSpaceCard(3));
  EXPECT_EQ(growthMeasureTitle(false).toStdString(), "Measure now");
  EXPECT_EQ(growthMeasureTitle(true).toStdString(), "Measuring…");
}

TEST(GrowthRows, BarsSymbolsAndTexts) {
  // Each entry is path, size before, size after, giving changes of 40 GB, 10 GB and 0.
  const std::vector<GrowthEntry> entries{{"/h/big", 0, 40'000'000'000},
                                         {"/h/Some Folder", 5'000'000'000, 15'000'000'000},
                                         {"/h/same", 7, 7}};
  const double max = growthMaxDelta(entries);
  EXPECT_DOUBLE_EQ(max, 40'000'000'000);
  // An empty list yields 1, not 0, so the result can serve as a divisor.
  EXPECT_DOUBLE_EQ(growthMaxDelta({}), 1);

  const GrowthRowView quarter = growthRow(entries[1], max, "/h");
  // 10 GB of the largest change, 40 GB, fills a quarter of the bar.
  EXPECT_DOUBLE_EQ(quarter.fraction, 0.25);
  EXPECT_EQ(quarter.symbol.toStdString(), "arrow.up.right");
  EXPECT_EQ(quarter.name.toStdString(), "Some Folder");
  EXPECT_EQ(quarter.path.toStdString(), "~/Some Folder");
  EXPECT_EQ(quarter.change.toStdString(), "+" + ByteFormat::string(10'000'000'000));
  EXPECT_EQ(quarter.beforeAfter.toStdString(),
            ByteFormat::string(5'000'000'000) + " → " + ByteFormat::string(15'000'000'000));

  const GrowthRowView unchanged = growthRow(entries[2], max, "/h");
  // The up arrow needs real growth; no change counts with the shrinking ones.
  EXPECT_EQ(unchanged.symbol.toStdString(), "arrow.down.right");
  EXPECT_DOUBLE_EQ(unchanged.fraction, 0);

  // The bar uses the size of the change without its sign: -2 GB against a maximum of 2 GB fills
  // it.
  const GrowthRowView shrank = growthRow({"/h/x", 3'000'000'000, 1'000'000'000}, 2e9, "/h");
  EXPECT_EQ(shrank.symbol.toStdString(), "arrow.down.right");
  EXPECT_DOUBLE_EQ(shrank.fraction, 1);
  EXPECT_EQ(shrank.change.toStdString(), "\u2212" + ByteFormat::string(2'000'000'000));

  // A list whose every change is 0 shows empty bars rather than dividing by 0.
  EXPECT_DOUBLE_EQ(growthRow(entries[2], growthMaxDelta({entries[2]}), "/h").fraction, 0);
}

TEST(GrowthListRows, EachEntryInOrderMeasuredAgainstTheListsLargestChange) {
  struct Case {
    const char* behaviour;
    std::vector<GrowthEntry> entries;
    std::vector<double> fractions;
  } cases[] = {
      {"no entries", {}, {}},
      {"the largest fills its bar",
       {{"/h/a", 0, 4'000'000'000}, {"/h/b", 1'000'000'000, 2'000'000'000}},
       {1, 0.25}},
      {"a shrinking folder counts by its size",
       {{"/h/a", 1'000'000'000, 2'000'000'000}, {"/h/b", 6'000'000'000, 2'000'000'000}},
       {0.25, 1}},
      {"nothing changed", {{"/h/a", 7, 7}}, {0}},
  };
  for (const Case& c : cases) {
    const std::vector<GrowthListRow> rows = growthListRows(c.entries, "/h");
    ASSERT_EQ(rows.size(), c.fractions.size()) << c.behaviour;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_DOUBLE_EQ(rows[i].view.fraction, c.fractions[i]) << c.behaviour << " " << i;
      EXPECT_EQ(rows[i].fullPath.toStdString(), c.entries[i].path) << c.behaviour;
      // Each row must equal one built singly with the list's own maximum, so the two ways cannot
      // drift apart.
      EXPECT_EQ(rows[i].view, growthRow(c.entries[i], growthMaxDelta(c.entries), "/h"));
    }
  }
}

}  // namespace
}  // namespace quillbay
