/*
 * Takes one reading of the machine and turns it into plain advice. current() fills a report field
 * by field from the proc and sys trees it is given; the battery part adds a wear figure and a
 * condition text parsed from a power report run through the shell. advice() then works from the
 * stored fields alone, so a report filled in by hand yields the same sentences as a measured one.
 * The byte thresholds decide when swap or a memory holder is worth a sentence.
 */
#include "core/protection/health_report.h"

#include <chrono>
#include <cmath>

#include "core/platform/battery.h"
#include "core/platform/kernel_stats.h"
#include "core/platform/number_text.h"
#include "core/platform/shell.h"
#include "core/platform/text.h"
#include "core/vocabulary/byte_format.h"
#include "core/vocabulary/name_table.h"

namespace quillbay {
namespace {

// Both byte limits are compared with a strict "greater than", so swap of exactly 6,000,000,000
// bytes is not yet heavy.
constexpr std::int64_t kHeavySwap = 6'000'000'000;
constexpr std::int64_t kLargeHolder = 2'000'000'000;
constexpr double kSecondsPerDay = 86'400;
constexpr double kPowerReportTimeout = 15;

std::string_view trimmedSpacesAndTabs(std::string_view text) {
  return platform::trimmedView(text, " \t");
}

// The switch has no default, so a compiler that checks enum switches can point out a level added
// later; normal leaves through the final return.
HealthReport::Pressure pressureOf(platform::MemoryPressure pressure) {
  switch (pressure) {
    case platform::MemoryPressure::critical:
      return HealthReport::Pressure::critical;
    case platform::MemoryPressure::warning:
      return HealthReport::Pressure::warning;
    case platform::MemoryPressure::normal:
      break;
  }
  return HealthReport::Pressure::normal;
}

}  // namespace

// The system's own percentage wins over the two capacities: a reported 87 gives 0.87 whatever they
// say. Without it, 4,000 of 5,000 mAh gives 0.8. The test before the division keeps a zero design
// capacity out of the divisor.
double HealthReport::Battery::capacityFraction() const {
  if (applePercent) return static_cast<double>(*applePercent) / 100;
  if (designCapacity <= 0) return 1.0;
  return static_cast<double>(maxCapacity) / static_cast<double>(designCapacity);
}

bool HealthReport::Battery::needsAttention() const {
  // Tested before the fraction, so a condition that asks for service counts even when the capacity
  // is still at 95%.
  if (condition && platform::lowercased(*condition).find("service") != std::string::npos)
    return true;
  return capacityFraction() < 0.8;
}

std::optional<HealthReport::Battery> HealthReport::Battery::read(
    const std::filesystem::path& sysRoot) {
  std::optional<platform::BatteryCapacity> capacity = platform::readBattery(sysRoot);
  if (!capacity || !capacity->fullCapacity) return std::nullopt;
  Battery battery;
  battery.designCapacity = capacity->designCapacity.value_or(0);
  battery.maxCapacity = *capacity->fullCapacity;
  // A design capacity that was not reported became 0 above and is turned away here too. The test
  // stands before the shell call, so a machine without usable figures does not wait for the power
  // report.
  if (battery.designCapacity <= 0 || battery.maxCapacity <= 0) return std::nullopt;
  battery.cycles = capacity->cycles;
  const Shell::Output report =
      Shell::run("/usr/sbin/system_profiler", {"SPPowerDataType"}, kPowerReportTimeout);
  PowerData power = powerData(report.out);
  battery.applePercent = power.percent;
  battery.condition = std::move(power.condition);
  return battery;
}

HealthReport::Battery::PowerData HealthReport::Battery::powerData(std::string_view text) {
  constexpr std::string_view kCapacity = "Maximum Capacity:";
  constexpr std::string_view kCondition = "Condition:";
  PowerData data;
  for (std::string_view line : platform::splitDroppingEmpty(text, '\n')) {
    line = trimmedSpacesAndTabs(line);
    if (line.starts_with(kCapacity)) {
      std::string number(trimmedSpacesAndTabs(line.substr(kCapacity.size())));
      // The percent sign has to go before parsing: "87%" becomes "87", then 87.
      std::erase(number, '%');
      data.percent = platform::parseDecimalInteger(number);
    }
    if (line.starts_with(kCondition))
      data.condition = std::string(trimmedSpacesAndTabs(line.substr(kCondition.size())));
  }
  return data;
}

HealthReport HealthReport::current() {
  return current(Sources{});
}

HealthReport HealthReport::current(const Sources& sources) {
  HealthReport report;
  report.battery = Battery::read(sources.sys);
  report.pressure = pressureOf(platform::readMemoryPressure(sources.proc));
  report.swapUsed = platform::readSwapUsed(sources.proc);
  report.uptime = bootUptime(sources.proc);
  report.thermal = platform::readThermalLevel(sources.sys);
  // This call takes no root, so the holders describe the running machine even when the sources
  // point at other trees.
  report.memoryHolders = MemoryHolders::current();
  return report;
}

double HealthReport::bootUptime(const std::filesystem::path& procRoot) {
  return platform::uptimeSeconds(std::chrono::system_clock::now(), procRoot);
}

std::vector<std::string> HealthReport::advice() const {
  std::vector<std::string> sentences;
  // Kept as a fraction for the test and cut to whole days for the text: 216,000 seconds is 2.5
  // days, which passes the two-day limit and reads "2 days".
  const double days = uptime / kSecondsPerDay;
  if (swapUsed > kHeavySwap && days > 2) {
    sentences.push_back("A restart would clear " + ByteFormat::string(swapUsed) +
                        " of swap — your computer has been up " +
                        std::to_string(static_cast<std::int64_t>(days)) + " days.");
  } else if (pressure != Pressure::normal) {
    // Reached when the restart sentence was not given, so a report carries at most one of the two.
    sentences.push_back(
        "Memory is tight right now. Quitting an app you aren't using helps more than any "
        "“RAM cleaner”.");
  }
  // Heavy swap counts here without the uptime condition: 7 GB of swap after one day brings no
  // restart sentence but can still name a holder. front() is the largest because group() sorts the
  // list, and the empty() test must come before it.
  if ((pressure != Pressure::normal || swapUsed > kHeavySwap) && !memoryHolders.empty() &&
      memoryHolders.front().bytes > kLargeHolder) {
    sentences.push_back(ollamaAdvice(memoryHolders.front()));
  }
  if (battery && battery->needsAttention()) {
    std::string sentence = "The battery holds " +
                           std::to_string(std::lround(battery->capacityFraction() * 100)) +
                           "% of its original charge";
    if (battery->condition) sentence += " (the system says: " + *battery->condition + ")";
    sentence += " — service is recommended below 80%.";
    sentences.push_back(std::move(sentence));
  }
  if (thermal == Thermal::serious || thermal == Thermal::critical)
    sentences.push_back("Your computer is running hot and may slow itself down to cool off.");
  return sentences;
}

std::string HealthReport::ollamaAdvice(const MemoryHolder& holder) {
  constexpr std::string_view kLoaded = " loaded";
  const std::string size = ByteFormat::string(holder.bytes);
  // The ending must match what MemoryHolders::holder() writes after the model names. "llama3:8b
  // loaded" gives the name "llama3:8b"; "2 processes" has no model to name and takes the general
  // sentence below.
  if (holder.name == "Ollama" && holder.detail.ends_with(kLoaded)) {
    const std::string models = holder.detail.substr(0, holder.detail.size() - kLoaded.size());
    return "Ollama is holding " + size + " for " + models + ". `ollama stop " + models +
           "` frees it until you next use it.";
  }
  return holder.name + " is holding " + size + " (" + holder.detail +
         "). Closing ones you're done with frees it.";
}

// The raw values skip 3, so each is matched by hand; a plain cast would let 3 through as a level
// without a name.
std::optional<HealthReport::Pressure> pressureFromRawValue(int raw) {
  switch (raw) {
    case 1:
      return HealthReport::Pressure::normal;
    case 2:
      return HealthReport::Pressure::warning;
    case 4:
      return HealthReport::Pressure::critical;
    default:
      return std::nullopt;
  }
}

constexpr NameTable<HealthReport::Pressure, 3> kPressureNames{{
    {HealthReport::Pressure::normal, "normal"},
    {HealthReport::Pressure::warning, "warning"},
    {HealthReport::Pressure::critical, "critical"},
}};

// An empty result from the lookup is replaced by "normal", the level pressureOf() also falls back
// to, so callers get a printable word.
std::string_view toString(HealthReport::Pressure pressure) {
  const std::string_view name = nameOf(kPressureNames, pressure);
  return name.empty() ? "normal" : name;
}

}  // namespace quillbay
