// The kernel readers behind a health reading, each on a small fake /proc or /sys tree:
// battery, memory pressure, swap, uptime and thermal level.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/platform/battery.h"
#include "core/platform/kernel_stats.h"
#include "core/platform/number_text.h"
#include "core/platform/thermal.h"
#include "tests/support/temp_home.h"

namespace quillbay::platform {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;  // path below the root -> contents

// A fresh fake tree holding `files`.
fs::path tree(test::TempHome& home, const std::string& name, const Files& files) {
  // Made even when `files` is empty, so a case without files tests an empty root and not a missing
  // one.
  home.folder(name);
  for (const auto& [path, contents] : files) home.file(name + "/" + path, contents);
  return home.path(name);
}

// The whole text must be the number: one optional sign, then digits, with no space or unit around
// them. A value past INT64_MAX gives nothing instead of being clamped to the limit.
TEST(NumberText, ReadsWholeDecimalTextsOnly) {
  struct Case {
    std::string text;
    std::optional<std::int64_t> integer;
  };
  const std::vector<Case> cases = {
      {"42", 42},
      {"+42", 42},
      {"-7", -7},
      {"", {}},
      {"+", {}},
      {"4 2", {}},
      {" 42", {}},
      {"42%", {}},
      {"1.0", {}},
      {"+-1", {}},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseDecimalInteger(c.text), c.integer) << c.text;
  // Doubles follow the same whole-text rule but also take a bare fraction and an exponent. Exact
  // comparison works here because the literal and the parsed text round to the same double.
  EXPECT_EQ(parseDecimalDouble("4.7"), 4.7);
  EXPECT_EQ(parseDecimalDouble("+.5"), 0.5);
  EXPECT_EQ(parseDecimalDouble("1e3"), 1000.0);
  EXPECT_EQ(parseDecimalDouble(" 4.7"), std::nullopt);
  EXPECT_EQ(parseDecimalDouble("SIZE"), std::nullopt);
  EXPECT_EQ(parseDecimalDouble("4.7GB"), std::nullopt);
}

// A supply counts when its type is Battery and its scope is not Device; a missing scope is
// accepted as the system's own. A missing cycle count reads as 0, whereas capacities that can't be
// worked out stay empty and the battery is still reported.
TEST(BatteryReader, TakesTheFirstSystemBatteryAndConvertsItsCapacities) {
  struct Case {
    std::string name;
    Files files;
    std::optional<BatteryCapacity> expected;
  };
  const std::string bat = "class/power_supply/BAT0/";
  // Charge is divided by 1000 and truncated: 4000999 µAh becomes 4000 mAh. Energy is first divided
  // by the voltage: 57000000 µWh at 11400000 µV is 5 Ah, so 5000 mAh, and 45600000 µWh gives 4000.
  const std::vector<Case> cases = {
      {"no power supplies", {}, std::nullopt},
      {"mains only", {{"class/power_supply/AC/type", "Mains\n"}}, std::nullopt},
      {"charge in µAh",
       {{bat + "type", "Battery\n"},
        {bat + "scope", "System\n"},
        {bat + "cycle_count", "123\n"},
        {bat + "charge_full_design", "5000000\n"},
        {bat + "charge_full", "4000999\n"}},
       BatteryCapacity{123, 5000, 4000}},
      {"energy in µWh at the design's minimum voltage",
       {{bat + "type", "Battery\n"},
        {bat + "energy_full_design", "57000000\n"},
        {bat + "energy_full", "45600000\n"},
        {bat + "voltage_min_design", "11400000\n"}},
       BatteryCapacity{0, 5000, 4000}},
      {"energy without a voltage has no capacities",
       {{bat + "type", "Battery\n"},
        {bat + "cycle_count", "7\n"},
        {bat + "energy_full_design", "57000000\n"},
        {bat + "energy_full", "45600000\n"}},
       BatteryCapacity{7, std::nullopt, std::nullopt}},
      {"a mouse's battery is passed over",
       {{"class/power_supply/A_mouse/type", "Battery\n"},
        {"class/power_supply/A_mouse/scope", "Device\n"},
        {"class/power_supply/A_mouse/charge_full_design", "500000\n"},
        {"class/power_supply/A_mouse/charge_full", "500000\n"},
        {bat + "type", "Battery\n"},
        {bat + "charge_full_design", "6000000\n"},
        {bat + "charge_full", "3000000\n"}},
       BatteryCapacity{0, 6000, 3000}},
      {"only a mouse",
       {{"class/power_supply/A_mouse/type", "Battery\n"},
        {"class/power_supply/A_mouse/scope", "Device\n"}},
       std::nullopt},
  };
  test::TempHome home;
  int n = 0;
  for (const Case& c : cases) {
    // Each case has its own numbered root in the shared home, so files of an earlier case can't
    // show up in a later one.
    const fs::path root = tree(home, "sys" + std::to_string(n++), c.files);
    EXPECT_EQ(readBattery(root), c.expected) << c.name;
  }
}

// The 10-second averages decide: "full" at 10 or more is critical, otherwise "some" at 10 or more
// is a warning. Only when the pressure file is missing or can't be parsed does meminfo count, and
// with neither the answer is normal, so missing data raises no alarm.
TEST(MemoryPressureReader, StallInformationFirstThenTheShareOfAvailableMemory) {
  struct Case {
    std::string name;
    Files files;
    MemoryPressure expected;
  };
  // Only avg10 varies. The longer averages stay at zero, so a reader that took one of them would
  // fail the cases at ten.
  auto psi = [](std::string some, std::string full) {
    return "some avg10=" + some + " avg60=0.00 avg300=0.00 total=1\nfull avg10=" + full +
           " avg60=0.00 avg300=0.00 total=1\n";
  };
  // MemFree stays at 1 kB, so a reader that used it in place of MemAvailable would call the 15 %
  // case critical.
  auto meminfo = [](std::string total, std::string available) {
    return "MemTotal:       " + total + " kB\nMemFree:        1 kB\nMemAvailable:   " + available +
           " kB\n";
  };
  // Both meminfo limits are strict: 49 of 1000 is 4.9 % and critical, 50 is exactly 5 % and only a
  // warning, 149 still warns and 150 is normal.
  const std::vector<Case> cases = {
      {"calm", {{"pressure/memory", psi("0.00", "0.00")}}, MemoryPressure::normal},
      {"some just below", {{"pressure/memory", psi("9.99", "0.00")}}, MemoryPressure::normal},
      {"some at ten", {{"pressure/memory", psi("10.00", "9.99")}}, MemoryPressure::warning},
      {"full at ten", {{"pressure/memory", psi("12.50", "10.00")}}, MemoryPressure::critical},
      // Stall information wins over a nearly full memory.
      {"stall information first",
       {{"pressure/memory", psi("0.00", "0.00")}, {"meminfo", meminfo("1000", "1")}},
       MemoryPressure::normal},
      {"without PSI, under 5 %", {{"meminfo", meminfo("1000", "49")}}, MemoryPressure::critical},
      {"without PSI, at 5 %", {{"meminfo", meminfo("1000", "50")}}, MemoryPressure::warning},
      {"without PSI, under 15 %", {{"meminfo", meminfo("1000", "149")}}, MemoryPressure::warning},
      {"without PSI, at 15 %", {{"meminfo", meminfo("1000", "150")}}, MemoryPressure::normal},
      {"an unreadable PSI file falls back",
       {{"pressure/memory", "garbage\n"}, {"meminfo", meminfo("1000", "10")}},
       MemoryPressure::critical},
      {"nothing readable", {}, MemoryPressure::normal},
      {"no MemAvailable", {{"meminfo", "MemTotal: 1000 kB\n"}}, MemoryPressure::normal},
  };
  test::TempHome home;
  int n = 0;
  for (const Case& c : cases) {
    const fs::path root = tree(home, "proc" + std::to_string(n++), c.files);
    EXPECT_EQ(readMemoryPressure(root), c.expected) << c.name;
  }
}

TEST(SwapReader, SwapTotalLessSwapFreeInBytes) {
  test::TempHome home;
  const fs::path used = tree(home, "used",
                             {{"meminfo",
                               "MemTotal: 8000000 kB\nSwapCached: 5 kB\nSwapTotal:  2097148 kB\n"
                               "SwapFree:   1048572 kB\n"}});
  // 2097148 - 1048572 = 1048576 kB, times 1024 for bytes. The SwapCached line before the two
  // totals must not be taken for either of them.
  EXPECT_EQ(readSwapUsed(used), 1048576LL * 1024);
  const fs::path none = tree(home, "none", {{"meminfo", "SwapTotal: 0 kB\nSwapFree: 0 kB\n"}});
  EXPECT_EQ(readSwapUsed(none), 0);
  EXPECT_EQ(readSwapUsed(home.path("missing")), 0);
  // Without SwapFree the result is 0; taking the missing value as zero would report all 10 kB as
  // used.
  EXPECT_EQ(swapUsedFromMeminfo("SwapTotal: 10 kB\n"), 0);
}

TEST(UptimeReader, NowLessTheBootTime) {
  test::TempHome home;
  const fs::path root =
      tree(home, "proc", {{"stat", "cpu  1 2 3 4\nbtime 1000000\nprocesses 12\n"}});
  // btime is in seconds since 1970, so a clock set 2.5 days after it must give 216000 seconds.
  const Date now = dateFromSecondsSince1970(1000000 + 2.5 * 86400);
  EXPECT_DOUBLE_EQ(uptimeSeconds(now, root), 2.5 * 86400);
  // No btime line gives 0. Subtracting a default of zero would instead report the whole time since
  // 1970 as uptime.
  EXPECT_EQ(uptimeSeconds(now, tree(home, "nobtime", {{"stat", "cpu 1\n"}})), 0);
  EXPECT_EQ(uptimeSeconds(now, home.path("missing")), 0);
  // The real machine booted in the past.
  EXPECT_GT(uptimeSeconds(std::chrono::system_clock::now()), 0);
}

// Temperatures are in thousandths of a degree Celsius, and a trip counts as reached when the zone
// is at or above it. Passive maps to fair, hot to serious and critical to critical; an active trip
// leaves the level nominal.
TEST(ThermalReader, TheHottestTripReachedOverAllZones) {
  struct Case {
    std::string name;
    Files files;
    ThermalLevel expected;
  };
  // An empty `temp` writes no temp file at all, which is how the unreadable case is made. Trips
  // are numbered from 0, and each one's type and temperature files share that number.
  auto zone = [](int n, std::string temp, std::vector<std::pair<std::string, std::string>> trips) {
    const std::string folder = "class/thermal/thermal_zone" + std::to_string(n) + "/";
    Files files;
    if (!temp.empty()) files[folder + "temp"] = temp + "\n";
    for (std::size_t i = 0; i < trips.size(); ++i) {
      files[folder + "trip_point_" + std::to_string(i) + "_type"] = trips[i].first + "\n";
      files[folder + "trip_point_" + std::to_string(i) + "_temp"] = trips[i].second + "\n";
    }
    return files;
  };
  auto both = [](Files a, const Files& b) {
    // insert keeps the entry already in `a` when a key repeats; zones with different numbers have
    // different paths, so nothing is lost.
    a.insert(b.begin(), b.end());
    return a;
  };
  const std::vector<std::pair<std::string, std::string>> trips = {
      {"active", "40000"}, {"passive", "80000"}, {"hot", "90000"}, {"critical", "100000"}};
  // Trips are compared within their own zone. In the two-zone case zone 0 at 85000 is fair and
  // zone 1 at 120000 passes its hot trip at 110000, so the result is serious, although 120000 is
  // also above zone 0's critical trip. A trip at 0 must be skipped, or a zone at 30000 would read
  // as critical.
  const std::vector<Case> cases = {
      {"no zones", {}, ThermalLevel::nominal},
      {"only an active trip reached", zone(0, "50000", trips), ThermalLevel::nominal},
      {"passive reached", zone(0, "80000", trips), ThermalLevel::fair},
      {"hot reached", zone(0, "95000", trips), ThermalLevel::serious},
      {"critical reached", zone(0, "100000", trips), ThermalLevel::critical},
      {"an unset trip point is ignored", zone(0, "30000", {{"critical", "0"}}),
       ThermalLevel::nominal},
      {"an unreadable temperature is ignored", zone(0, "", trips), ThermalLevel::nominal},
      {"the hottest zone wins",
       both(zone(0, "85000", trips), zone(1, "120000", {{"hot", "110000"}})),
       ThermalLevel::serious},
      {"cooling devices are no zones",
       {{"class/thermal/cooling_device0/temp", "999999\n"},
        {"class/thermal/cooling_device0/trip_point_0_type", "critical\n"},
        {"class/thermal/cooling_device0/trip_point_0_temp", "1\n"}},
       ThermalLevel::nominal},
  };
  test::TempHome home;
  int n = 0;
  for (const Case& c : cases) {
    const fs::path root = tree(home, "sys" + std::to_string(n++), c.files);
    EXPECT_EQ(readThermalLevel(root), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace quillbay::platform
