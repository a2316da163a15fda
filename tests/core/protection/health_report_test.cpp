// The health report: the power report parser on captured text, the battery's derived values
// and reading, the advice sentences at their edges, and a whole reading from fake trees.
#include "core/protection/health_report.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/platform/seam.h"
#include "core/vocabulary/byte_format.h"
#include "tests/support/fake_process_reader.h"
#include "tests/support/fake_runner.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using Battery = HealthReport::Battery;
using PowerData = HealthReport::Battery::PowerData;

// Captured from system_profiler SPPowerDataType on a laptop, trimmed to the battery part.
constexpr const char* kPowerReport = R"(Power:

    Battery Information:

      Model Information:
          Serial Number: F8Y1234567
          Manufacturer: SMP
          Device Name: bq20z451
          Pack Lot Code: 0
          PCB Lot Code: 0
          Firmware Version: 702
          Hardware Revision: 1
          Cell Revision: 1734
      Charge Information:
          The battery’s charge is below the warning level: No
          Fully Charged: Yes
          Charging: No
          State of Charge (%): 100
      Health Information:
          Cycle Count: 812
          Condition: Service Recommended
          Maximum Capacity: 79%
      System Power Settings:

      AC Charger Information:
)";

// Each case compares the whole PowerData, so a field that was not found has to be nullopt. That
// differs from a label with nothing after it: "Condition:" gives an empty string, while "Maximum
// Capacity: %" gives no number at all.
TEST(PowerReport, ReadsMaximumCapacityAndCondition) {
  struct Case {
    std::string name;
    std::string text;
    PowerData expected;
  };
  // The repeated label shows that a later line overwrites an earlier one even when its value can't
  // be read: 80% followed by n/a ends as nullopt, not 80.
  const std::vector<Case> cases = {
      {"captured report", kPowerReport, {79, "Service Recommended"}},
      {"nothing", "", {}},
      {"no matching lines", "Power:\n  Cycle Count: 3\n", {}},
      {"tabs and spaces trimmed",
       "\t Maximum Capacity: \t100%\t\n\tCondition:  Normal \n",
       {100, "Normal"}},
      {"a later line wins, also with nothing",
       "Maximum Capacity: 80%\nMaximum Capacity: n/a\n",
       {std::nullopt, std::nullopt}},
      {"an empty percentage", "Maximum Capacity: %\nCondition:\n", {std::nullopt, ""}},
      {"a signed percentage", "Maximum Capacity: +85%\n", {85, std::nullopt}},
      // Only the ends are trimmed before the number is read.
      {"a blank before the percent sign", "Maximum Capacity: 85 %\n", {std::nullopt, std::nullopt}},
  };
  // The case name is streamed because the loop shares one line for the whole table; without it a
  // failure would not say which row broke.
  for (const Case& c : cases) EXPECT_EQ(Battery::powerData(c.text), c.expected) << c.name;
}

// The fraction comes from the system's percentage when there is one, else from full over design
// capacity, else it is 1.0. Attention follows from a fraction below 0.8 or from a condition that
// speaks of service, so a battery at 100% can still need it.
TEST(BatteryHealth, FractionAndAttention) {
  struct Case {
    std::string name;
    Battery battery;
    double fraction;
    bool attention;
  };
  // Battery's values stand in the order cycles, design capacity, full capacity, percentage,
  // condition. In the first row 5000 of 5000 would give 1.0, yet the 79 wins and gives 0.79. With
  // no percentage, 3999 / 5000 = 0.7998 falls just under the limit, while 4000 / 5000 = 0.8 does
  // not.
  const std::vector<Case> cases = {
      {"the system's own percentage first", {812, 5000, 5000, 79, std::nullopt}, 0.79, true},
      {"capacities at 80 %", {1, 5000, 4000, std::nullopt, std::nullopt}, 0.8, false},
      {"capacities below 80 %", {1, 5000, 3999, std::nullopt, std::nullopt}, 0.7998, true},
      {"no design capacity", {1, 0, 4000, std::nullopt, std::nullopt}, 1.0, false},
      {"a service condition at 100 %", {1, 5000, 5000, 100, "Service Recommended"}, 1.0, true},
      {"any letter case", {1, 5000, 5000, 100, "SERVICE BATTERY"}, 1.0, true},
      {"a normal condition", {1, 5000, 5000, 100, "Normal"}, 1.0, false},
  };
  for (const Case& c : cases) {
    // The fraction is the result of a division, so it is compared with the few units of rounding
    // that EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(c.battery.capacityFraction(), c.fraction) << c.name;
    EXPECT_EQ(c.battery.needsAttention(), c.attention) << c.name;
  }
}

// Member order matters here: seam_ takes runner_ by reference, so runner_ must be declared before
// it. It is then built first and destroyed last, and the seam never refers to a dead runner.
class HealthReading : public ::testing::Test {
 protected:
  // A /sys tree with one battery of these attributes.
  fs::path sysTree(const std::string& name, const std::map<std::string, std::string>& battery) {
    // The folder is made even for an empty map, which gives a tree where power_supply exists but
    // holds no battery, a different case from a missing /sys.
    home_.folder(name + "/class/power_supply");
    // Values get a trailing newline, as the kernel writes its attribute files, so the reader has
    // to cope with it before it parses a number.
    for (const auto& [attribute, value] : battery)
      home_.file(name + "/class/power_supply/BAT0/" + attribute, value + "\n");
    return home_.path(name);
  }

  test::TempHome home_;
  test::FakeRunner runner_;
  platform::ScopedSeam<CommandRunner> seam_{runner_};
};

// Starts from one complete battery and changes a single attribute at a time, so each nullopt can
// be put down to that attribute. A missing cycle count is the exception that does not reject the
// battery.
TEST_F(HealthReading, BatteryNeedsBothCapacitiesAboveZero) {
  runner_.script("/usr/sbin/system_profiler", {"SPPowerDataType"}, {0, kPowerReport, ""});
  const std::map<std::string, std::string> good = {{"type", "Battery"},
                                                   {"cycle_count", "812"},
                                                   {"charge_full_design", "5000000"},
                                                   {"charge_full", "4100000"}};
  // The kernel's files count in millionths of an ampere-hour and Battery in thousandths: 5,000,000
  // becomes 5000 and 4,100,000 becomes 4100. Percentage and condition come from the scripted tool
  // output instead, which is why 79 stands beside capacities that would give 82%.
  EXPECT_EQ(Battery::read(sysTree("good", good)),
            (Battery{812, 5000, 4100, 79, "Service Recommended"}));
  // Checked before the reads below, which could add calls of their own; at this point the count
  // belongs to one reading.
  EXPECT_EQ(runner_.callCount("/usr/sbin/system_profiler"), 1u);

  // Both helpers change a copy, so good stays complete for the next case.
  auto without = [&](const std::string& attribute) {
    std::map<std::string, std::string> changed = good;
    changed.erase(attribute);
    return changed;
  };
  auto with = [&](const std::string& attribute, const std::string& value) {
    std::map<std::string, std::string> changed = good;
    changed[attribute] = value;
    return changed;
  };
  EXPECT_EQ(Battery::read(sysTree("nofull", without("charge_full"))), std::nullopt);
  EXPECT_EQ(Battery::read(sysTree("nodesign", without("charge_full_design"))), std::nullopt);
  // A design capacity of zero is refused when reading, although capacityFraction() has its own
  // answer of 1.0 for such a Battery.
  EXPECT_EQ(Battery::read(sysTree("zerodesign", with("charge_full_design", "0"))), std::nullopt);
  EXPECT_EQ(Battery::read(sysTree("none", {})), std::nullopt);
  const std::optional<Battery> noCycles =
      Battery::read(sysTree("nocycles", without("cycle_count")));
  // ASSERT ends the test here when there is no battery; an EXPECT would go on to dereference an
  // empty optional.
  ASSERT_TRUE(noCycles);
  EXPECT_EQ(noCycles->cycles, 0);
}

// A failing report tool must not cost the battery itself: percentage and condition stay empty and
// the fraction falls back to the capacities, 3950 / 5000 = 0.79.
TEST_F(HealthReading, WithoutAPowerReportOnlyTheCapacitiesCount) {
  // Unscripted: the runner answers as for a missing tool.
  const std::optional<Battery> battery = Battery::read(sysTree(
      "sys", {{"type", "Battery"}, {"charge_full_design", "5000000"}, {"charge_full", "3950000"}}));
  EXPECT_EQ(battery, (Battery{0, 5000, 3950, std::nullopt, std::nullopt}));
  ASSERT_TRUE(battery);
  EXPECT_DOUBLE_EQ(battery->capacityFraction(), 0.79);
}

// Two sources feed this reading: the folders given to current() supply battery, heat, pressure,
// swap and uptime, while the memory holders come from the process reader behind the seam. Both
// have to be faked, or the result would depend on the machine running the test.
TEST_F(HealthReading, CurrentGathersEveryPart) {
  // Full capacity equals design capacity and no report is scripted, so the battery is present but
  // adds no sentence to the advice checked below.
  const fs::path sys = sysTree(
      "sys", {{"type", "Battery"}, {"charge_full_design", "5000000"}, {"charge_full", "5000000"}});
  // Temperatures are in thousandths of a degree: 95 °C lies above the zone's "hot" trip point of
  // 90 °C, which gives the serious state.
  home_.file("sys/class/thermal/thermal_zone0/temp", "95000\n");
  home_.file("sys/class/thermal/thermal_zone0/trip_point_0_type", "hot\n");
  home_.file("sys/class/thermal/thermal_zone0/trip_point_0_temp", "90000\n");
  // Only the "some" line shows stalls, 11% over the last ten seconds; with "full" at zero the
  // result is warning and not critical.
  home_.file("proc/pressure/memory",
             "some avg10=11.00 avg60=0 avg300=0 total=0\n"
             "full avg10=0.00 avg60=0 avg300=0 total=0\n");
  home_.file("proc/meminfo", "SwapTotal: 3000 kB\nSwapFree: 1000 kB\n");
  // btime is the boot time in seconds since 1970, so uptime is the current time less this value.
  home_.file("proc/stat", "btime 1000\n");

  test::FakeProcessReader reader;
  platform::ProcessRow cursor =
      test::FakeProcessReader::row(5, "cursor", {"/usr/share/cursor/cursor"});
  // Sizes pass through KiB on the way to a holder and would lose a remainder. 3,000,000,512 is
  // exactly 2,929,688 KiB, so it comes back unchanged.
  cursor.rssBytes = 3'000'000'512;  // whole KiB
  reader.setRows({cursor});
  platform::ScopedSeam<platform::ProcessReader> readerSeam(reader);

  const HealthReport report = HealthReport::current({home_.path("proc"), sys});
  EXPECT_EQ(report.battery, (Battery{0, 5000, 5000, std::nullopt, std::nullopt}));
  EXPECT_EQ(report.pressure, HealthReport::Pressure::warning);
  // Used swap is total less free: 3000 - 1000 = 2000 kB, each of 1024 bytes. At about 2 MB it is
  // far too small for the restart sentence.
  EXPECT_EQ(report.swapUsed, 2000 * 1024);
  EXPECT_GT(report.uptime, 1.7e9);  // seconds since 1970 less 1000
  EXPECT_EQ(report.thermal, HealthReport::Thermal::serious);
  EXPECT_EQ(report.memoryHolders,
            (std::vector<MemoryHolder>{{"Cursor", "1 process", 3'000'000'512}}));
  // The order is part of the check: memory first, then the holder, then heat.
  EXPECT_EQ(report.advice(),
            (std::vector<std::string>{
                "Memory is tight right now. Quitting an app you aren't using helps more than "
                "any “RAM cleaner”.",
                "Cursor is holding " + ByteFormat::string(3'000'000'512) +
                    " (1 process). Closing ones you're done with frees it.",
                "Your computer is running hot and may slow itself down to cool off."}));

  // Nothing readable: every part takes its fallback.
  const HealthReport empty =
      HealthReport::current({home_.path("missing-proc"), home_.path("missing-sys")});
  EXPECT_EQ(empty.battery, std::nullopt);
  EXPECT_EQ(empty.pressure, HealthReport::Pressure::normal);
  EXPECT_EQ(empty.swapUsed, 0);
  // With no boot time to read, uptime is 0 rather than the whole time since 1970, which would
  // otherwise count as a very long run and could bring up the restart sentence.
  EXPECT_EQ(empty.uptime, 0);
  EXPECT_EQ(empty.thermal, HealthReport::Thermal::nominal);
}

// The limits are strict: swap must exceed 6,000,000,000 bytes and uptime two days for the restart
// sentence, and a holder must exceed 2,000,000,000 bytes to be named. Each limit is tried at its
// exact value and just beyond.
TEST(HealthAdvice, SentencesAtTheirEdges) {
  const std::string tight =
      "Memory is tight right now. Quitting an app you aren't using helps more than any “RAM "
      "cleaner”.";
  const MemoryHolder bigCursor{"Cursor", "3 processes", 2'000'000'001};
  const MemoryHolder justCursor{"Cursor", "3 processes", 2'000'000'000};
  // The size is formatted with the same helper the advice uses, so this test checks the sentence
  // and its limit, not the number format.
  const std::string cursorSentence = "Cursor is holding " + ByteFormat::string(2'000'000'001) +
                                     " (3 processes). Closing ones you're done with frees it.";
  const double day = 86'400;
  struct Case {
    std::string name;
    HealthReport report;
    std::vector<std::string> expected;
  };
  // Battery and heat keep their defaults, which add no sentences, so the expected lists contain
  // memory advice alone.
  auto report = [](HealthReport::Pressure pressure, std::int64_t swap, double uptime,
                   std::vector<MemoryHolder> holders = {}) {
    HealthReport r;
    r.pressure = pressure;
    r.swapUsed = swap;
    r.uptime = uptime;
    r.memoryHolders = std::move(holders);
    return r;
  };
  using P = HealthReport::Pressure;
  // Days are cut, not rounded: 2.5 days reads "2 days" and 9.9 reads "9 days". A holder is named
  // under pressure or with heavy swap. In the heavy swap row uptime is only one day, so there is
  // no restart sentence, and with normal pressure no tight one either; the holder stands alone.
  const std::vector<Case> cases = {
      {"all well", report(P::normal, 0, 10 * day), {}},
      {"swap at the limit", report(P::normal, 6'000'000'000, 2.5 * day), {}},
      {"swap above it after 2.5 days",
       report(P::normal, 6'000'000'001, 2.5 * day),
       {"A restart would clear " + ByteFormat::string(6'000'000'001) +
        " of swap — your computer has been up 2 days."}},
      {"swap above it after exactly 2 days", report(P::normal, 6'000'000'001, 2 * day), {}},
      {"the restart sentence stands in for the tight one",
       report(P::critical, 6'000'000'001, 9.9 * day),
       {"A restart would clear " + ByteFormat::string(6'000'000'001) +
        " of swap — your computer has been up 9 days."}},
      {"pressure alone", report(P::warning, 0, 0), {tight}},
      {"a large holder with calm memory", report(P::normal, 0, 0, {bigCursor}), {}},
      {"a large holder under pressure",
       report(P::warning, 0, 0, {bigCursor}),
       {tight, cursorSentence}},
      {"a large holder with heavy swap",
       report(P::normal, 6'000'000'001, day, {bigCursor}),
       {cursorSentence}},
      {"a holder of exactly 2 GB", report(P::warning, 0, 0, {justCursor}), {tight}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.report.advice(), c.expected) << c.name;
}

// One report is changed step by step, so each check builds on the state left by the one before.
TEST(HealthAdvice, BatteryAndHeat) {
  HealthReport report;
  // Both capacities are 5000, so the 79% in the sentence can only come from the system's
  // percentage.
  report.battery = Battery{812, 5000, 5000, 79, std::nullopt};
  EXPECT_EQ(report.advice(),
            (std::vector<std::string>{
                "The battery holds 79% of its original charge — service is recommended below "
                "80%."}));
  report.battery->condition = "Service Recommended";
  EXPECT_EQ(
      report.advice(),
      (std::vector<std::string>{
          "The battery holds 79% of its original charge (the system says: Service Recommended) "
          "— service is recommended below 80%."}));
  // Halves round away from zero: 4,025 of 5,000 mAh is 80.5 %.
  report.battery = Battery{1, 5000, 4025, std::nullopt, "Service Recommended"};
  // 80.5% is above the limit, so the sentence appears only because of the service condition. The
  // 21 characters reach just past the percent sign; at(0) throws on empty advice instead of
  // reading past the end.
  EXPECT_EQ(report.advice().at(0).substr(0, 21), "The battery holds 81%");
  report.battery = Battery{1, 5000, 5000, std::nullopt, "Normal"};
  EXPECT_TRUE(report.advice().empty());

  // The battery is removed so that heat alone can produce a sentence from here on.
  report.battery.reset();
  report.thermal = HealthReport::Thermal::fair;
  EXPECT_TRUE(report.advice().empty());
  for (HealthReport::Thermal hot :
       {HealthReport::Thermal::serious, HealthReport::Thermal::critical}) {
    report.thermal = hot;
    EXPECT_EQ(report.advice(),
              (std::vector<std::string>{
                  "Your computer is running hot and may slow itself down to cool off."}));
  }
}

// The form of the detail text picks the sentence. When it ends in " loaded", that word is cut off
// and the remaining model names are used twice, once as the reason and once in the command; any
// change to the detail's wording has to keep the two in step.
TEST(HealthAdvice, OllamaSentenceNamesTheLoadedModels) {
  EXPECT_EQ(HealthReport::ollamaAdvice({"Ollama", "llama3.1:8b, qwen2:1.5b loaded", 6'700'000'000}),
            "Ollama is holding " + ByteFormat::string(6'700'000'000) +
                " for llama3.1:8b, qwen2:1.5b. `ollama stop llama3.1:8b, qwen2:1.5b` frees it "
                "until you next use it.");
  // A detail that counts processes names no models, so the general sentence for holders is used.
  EXPECT_EQ(HealthReport::ollamaAdvice({"Ollama", "2 processes", 3'000'000'000}),
            "Ollama is holding " + ByteFormat::string(3'000'000'000) +
                " (2 processes). Closing ones you're done with frees it.");
}

// The raw values are 1, 2 and 4, not consecutive, so 3 has to be refused like values outside the
// range.
TEST(HealthPressure, RawValuesAndNames) {
  EXPECT_EQ(pressureFromRawValue(1), HealthReport::Pressure::normal);
  EXPECT_EQ(pressureFromRawValue(2), HealthReport::Pressure::warning);
  EXPECT_EQ(pressureFromRawValue(4), HealthReport::Pressure::critical);
  for (int raw : {0, 3, 5, -1}) EXPECT_EQ(pressureFromRawValue(raw), std::nullopt) << raw;
  EXPECT_EQ(toString(HealthReport::Pressure::normal), "normal");
  EXPECT_EQ(toString(HealthReport::Pressure::warning), "warning");
  EXPECT_EQ(toString(HealthReport::Pressure::critical), "critical");
}

}  // namespace
}  // namespace quillbay
