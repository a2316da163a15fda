/*
 * Checks how a health report becomes tiles and how the startup list becomes its summary, row texts
 * and fold button. The tiles have a fixed order, with the battery in front only when the report
 * has one, so the tests find them by position. Amber comes from a different rule for each tile.
 * Most cases sit just on either side of a limit, where a changed comparison or rounding would
 * show.
 */
#include "Quillbay/views/protection/health_card.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/vocabulary/byte_format.h"

namespace quillbay {
namespace {

// The cycle count is the same for each battery, which is why each detail text starts with "312
// cycles".
HealthReport::Battery battery(std::int64_t design, std::int64_t max,
                              std::optional<std::int64_t> percent = std::nullopt,
                              std::optional<std::string> condition = std::nullopt) {
  HealthReport::Battery b;
  b.cycles = 312;
  b.designCapacity = design;
  b.maxCapacity = max;
  b.applePercent = percent;
  b.condition = condition;
  return b;
}

// A percentage in the report wins over the capacities: 87, although 4000 / 5000 gives 80. A design
// capacity of zero gives 100 and avoids the division.
TEST(HealthCard, BatteryPercentage) {
  EXPECT_EQ(batteryPercent(battery(5000, 4000, 87)), 87);
  EXPECT_EQ(batteryPercent(battery(5000, 4000)), 80);
  EXPECT_EQ(batteryPercent(battery(0, 4000)), 100);
  EXPECT_EQ(batteryPercent(battery(1000, 805)), 81);  // 80.5 rounds away from zero
}

// Amber needs a share under 80% or a reported condition other than "Normal": 3950 / 5000 = 79% is
// amber, and so is 90% with "Service Recommended". A missing condition is not a warning, and the
// detail then ends after its separator.
TEST(HealthCard, BatteryTileAmberAndDetail) {
  struct Case {
    HealthReport::Battery battery;
    const char* value;
    bool amber;
    const char* detail;
  };
  const Case cases[] = {
      {battery(5000, 4500, std::nullopt, "Normal"), "90%", false, "312 cycles · Normal"},
      {battery(5000, 4500, std::nullopt, "Service Recommended"), "90%", true,
       "312 cycles · Service Recommended"},
      {battery(5000, 3950), "79%", true, "312 cycles · "},
      {battery(5000, 4000, 87), "87%", false, "312 cycles · "},
  };
  for (const Case& c : cases) {
    HealthReport report;
    report.battery = c.battery;
    const HealthTile tile = healthTiles(report).front();
    EXPECT_EQ(tile.title.toStdString(), "Battery");
    EXPECT_EQ(tile.symbol.toStdString(), "battery.75percent");
    EXPECT_EQ(tile.value.toStdString(), c.value);
    EXPECT_EQ(tile.amber, c.amber) << c.detail;
    EXPECT_EQ(tile.detail.toStdString(), c.detail);
  }
}

// Hours and days are cut down, not rounded: 23.9 hours show as "23 h" and a day and a half as "1
// day". Days start at 86,400 s, so 86,399 s are still hours.
TEST(HealthCard, UptimeText) {
  const std::pair<double, const char*> cases[] = {
      {59 * 60, "0 h"}, {23.9 * 3600, "23 h"}, {1.5 * 86400, "1 day"}, {2.0 * 86400, "2 days"},
      {0, "0 h"},       {86399, "23 h"}};
  for (const auto& [seconds, text] : cases) {
    EXPECT_EQ(uptimeText(seconds).toStdString(), text) << seconds;
  }
}

// The limits are 14 days (14 × 86,400 = 1,209,600 s) and 6 GB of swap. Both are strict, so a value
// exactly on either one keeps the tile calm.
TEST(HealthCard, UptimeAmberOnlyWhenBothLimitsAreExceeded) {
  const double fifteenDays = 15 * 86400;
  EXPECT_TRUE(uptimeIsAmber(fifteenDays, 7'000'000'000));
  EXPECT_FALSE(uptimeIsAmber(fifteenDays, 5'000'000'000));
  EXPECT_FALSE(uptimeIsAmber(fifteenDays, 6'000'000'000));
  EXPECT_FALSE(uptimeIsAmber(1'209'600, 7'000'000'000));
  EXPECT_TRUE(uptimeIsAmber(1'209'601, 6'000'000'001));
}

TEST(HealthCard, TilesWithoutBatteryAndTheirValues) {
  HealthReport report;
  report.pressure = HealthReport::Pressure::warning;
  // The swap figure is used twice: in the memory tile's detail and, with the 15 days of uptime,
  // for the amber of "Up for".
  report.swapUsed = 7'000'000'000;
  report.uptime = 15 * 86400;
  report.thermal = HealthReport::Thermal::serious;
  const std::vector<HealthTile> tiles = healthTiles(report);
  // Without a battery its tile is left out, not shown empty, so memory moves up to index 0 and
  // heat to index 2.
  ASSERT_EQ(tiles.size(), 3u);
  EXPECT_EQ(tiles[0], (HealthTile{"Memory", "memorychip", "Tight", true,
                                  QString::fromStdString(ByteFormat::string(7'000'000'000)) +
                                      " swapped to disk"}));
  EXPECT_EQ(tiles[1], (HealthTile{"Up for", "power", "15 days", true, "since the last restart"}));
  EXPECT_EQ(tiles[2],
            (HealthTile{"Heat", "thermometer.medium", "Hot", true, "the system's own reading"}));

  const std::tuple<HealthReport::Pressure, const char*, bool> pressures[] = {
      {HealthReport::Pressure::normal, "Calm", false},
      {HealthReport::Pressure::warning, "Tight", true},
      {HealthReport::Pressure::critical, "Strained", true}};
  // The swap stays at 7 GB while the amber changes, so the memory tile's colour follows the
  // pressure alone.
  for (const auto& [pressure, text, amber] : pressures) {
    report.pressure = pressure;
    EXPECT_EQ(healthTiles(report)[0].value.toStdString(), text);
    EXPECT_EQ(healthTiles(report)[0].amber, amber);
  }
  const std::tuple<HealthReport::Thermal, const char*, bool> heats[] = {
      {HealthReport::Thermal::nominal, "Cool", false},
      {HealthReport::Thermal::fair, "Warm", false},
      {HealthReport::Thermal::serious, "Hot", true},
      {HealthReport::Thermal::critical, "Very hot", true},
      {static_cast<HealthReport::Thermal>(9), "—", false}};
  // The last case is a number outside the enum: it shows a dash without amber, so an unknown
  // reading does not warn.
  for (const auto& [thermal, text, amber] : heats) {
    report.thermal = thermal;
    EXPECT_EQ(healthTiles(report)[2].value.toStdString(), text);
    EXPECT_EQ(healthTiles(report)[2].amber, amber);
  }
}

TEST(HealthCard, ShowsAtMostFourMemoryHolders) {
  HealthReport report;
  // The figures rise with the index, so the holder left out, "4", has the largest one. The
  // function keeps the report's order and takes the first four without sorting.
  for (int i = 0; i < 5; ++i) report.memoryHolders.push_back({std::to_string(i), "", i});
  const std::vector<MemoryHolder> shown = shownMemoryHolders(report);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown.back().name, "3");
  // A shorter list is returned as it is, with no padding.
  report.memoryHolders.resize(2);
  EXPECT_EQ(shownMemoryHolders(report).size(), 2u);
}

// Seconds and minutes are cut down: 59.9 gives "59 s" and 3599 gives "59 min". From 3600 on the
// text has one decimal, so 5400 / 3600 is "1.5 h".
TEST(StartupCard, CpuText) {
  const std::pair<double, const char*> cases[] = {{59.9, "59 s"},   {60, "1 min"},
                                                  {3599, "59 min"}, {3600, "1.0 h"},
                                                  {5400, "1.5 h"},  {0, "0 s"}};
  for (const auto& [seconds, text] : cases) {
    EXPECT_EQ(cpuText(seconds).toStdString(), text) << seconds;
  }
}

// A row without usage stands for an item that is not running.
StartupImpact::Row row(std::string label, std::optional<StartupImpact::Usage> usage) {
  StartupImpact::Row r;
  r.item.label = std::move(label);
  r.item.domain = "User agent";
  r.usage = usage;
  return r;
}

TEST(StartupCard, SummaryAndRowTextsCountOnlyRunningRows) {
  // The usages start with 1 and 2, yet the summary says "2 running": it counts rows, not the sum
  // of 3. The memory adds up over the same rows, 300 + 200 = 500 MB.
  const std::vector<StartupImpact::Row> rows{row("a", StartupImpact::Usage{1, 300'000'000, 90}),
                                             row("b", std::nullopt),
                                             row("c", StartupImpact::Usage{2, 200'000'000, 5})};
  const QString memory = QString::fromStdString(ByteFormat::string(500'000'000));
  EXPECT_EQ(startupSummary(rows), "2 running · " + memory + " memory");
  EXPECT_EQ(startupSummary({}).toStdString(), "0 running · " + ByteFormat::string(0) + " memory");
  // 90 s of CPU time are cut down to "1 min", as in cpuText.
  EXPECT_EQ(startupUsageText(rows[0]),
            QString::fromStdString(ByteFormat::string(300'000'000)) + " · 1 min CPU");
  EXPECT_EQ(startupUsageText(rows[1]).toStdString(), "Not running");
  EXPECT_EQ(startupDetail(rows[0]).toStdString(), "User agent · a");
  EXPECT_EQ(startupCardTitle().toStdString(), "Starts with your computer");
  EXPECT_EQ(showLaunchFileHelp().toStdString(), "Show the launch file in Files");
}

// Up to six rows show without a button. The button depends on the total alone, so it stays once
// all rows are shown and the list can be folded again.
TEST(StartupCard, SixRowsAtATimeUnlessShowingAll) {
  struct Case {
    int rows;
    bool showAll;
    int visible;
    bool button;
    const char* title;
  };
  const Case cases[] = {{6, false, 6, false, ""},
                        {7, false, 6, true, "Show all 7"},
                        {7, true, 7, true, "Show fewer"},
                        {12, false, 6, true, "Show all 12"},
                        {0, false, 0, false, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(visibleStartupRowCount(c.rows, c.showAll), c.visible) << c.rows;
    EXPECT_EQ(showsShowAllButton(c.rows), c.button) << c.rows;
    // The title has no meaning without the button, so the empty titles in the table are not
    // compared.
    if (c.button) {
      EXPECT_EQ(showAllTitle(c.rows, c.showAll).toStdString(), c.title);
    }
  }
}

}  // namespace
}  // namespace quillbay
