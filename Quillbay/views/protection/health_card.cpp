/*
 * Turns a health report and the startup rows into finished texts and amber flags, so the cards
 * need no rules of their own. healthTiles draws on the battery, pressure, uptime and heat helpers,
 * while startupUsageText uses cpuText. Durations are cut down to whole units rather than rounded,
 * except for hours of CPU time, which keep one decimal. The show-all functions share a limit of 7
 * rows and have to agree on it.
 */
#include "Quillbay/views/protection/health_card.h"
#include "Quillbay/views/view_text.h"

#include <algorithm>
#include <cmath>

#include "Quillbay/base/qt_text.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {

// A fraction of 0.875 gives 87.5 and so 88. Nothing is clamped here, so a fraction of 1.03 would
// read as 103.
std::int64_t batteryPercent(const HealthReport::Battery& battery) {
  return std::llround(battery.capacityFraction() * 100);
}

QString uptimeText(double seconds) {
  // 86,400 is the seconds in a day. The cast drops the fraction: 172,799 s is just short of two
  // days and reads "1 day", and 7,199 s reads "1 h".
  const double days = seconds / 86400;
  if (days >= 1) {
    const auto whole = static_cast<std::int64_t>(days);
    return QString::number(whole) + QStringLiteral(" day") +
           (whole == 1 ? QString() : QStringLiteral("s"));
  }
  return QString::number(static_cast<std::int64_t>(seconds / 3600)) + QStringLiteral(" h");
}

// The first limit is 14 × 86,400 s. A long uptime alone stays plain; it takes heavy swap as well.
bool uptimeIsAmber(double uptime, std::int64_t swapUsed) {
  return uptime > 1'209'600 && swapUsed > 6'000'000'000;
}

namespace {

QString pressureText(HealthReport::Pressure pressure) {
  switch (pressure) {
    case HealthReport::Pressure::normal:
      return QStringLiteral("Calm");
    case HealthReport::Pressure::warning:
      return QStringLiteral("Tight");
    case HealthReport::Pressure::critical:
      return QStringLiteral("Strained");
  }
  // The switch has no default, so compilers that check enum switches can point out a new level
  // left unhandled. This line catches values outside the enum.
  return QStringLiteral("Calm");
}

QString thermalText(HealthReport::Thermal thermal) {
  switch (thermal) {
    case HealthReport::Thermal::nominal:
      return QStringLiteral("Cool");
    case HealthReport::Thermal::fair:
      return QStringLiteral("Warm");
    case HealthReport::Thermal::serious:
      return QStringLiteral("Hot");
    case HealthReport::Thermal::critical:
      return QStringLiteral("Very hot");
  }
  // A reading outside the known levels shows a dash, unlike pressure, which falls back to "Calm".
  return QStringLiteral("—");
}

}  // namespace

// Without a battery the result has three tiles and memory comes first, so callers can't rely on
// fixed positions.
std::vector<HealthTile> healthTiles(const HealthReport& report) {
  std::vector<HealthTile> tiles;
  if (const auto& battery = report.battery) {
    tiles.push_back({QStringLiteral("Battery"), QStringLiteral("battery.75percent"),
                     QString::number(batteryPercent(*battery)) + QStringLiteral("%"),
                     battery->needsAttention(),
                     QString::number(battery->cycles) + QStringLiteral(" cycles · ") +
                         qtText(battery->condition.value_or(std::string()))});
  }
  // Any pressure other than normal is amber, so "Tight" already counts. Heat is more lenient:
  // "Warm" stays plain and amber begins at "Hot".
  tiles.push_back({QStringLiteral("Memory"), QStringLiteral("memorychip"),
                   pressureText(report.pressure), report.pressure != HealthReport::Pressure::normal,
                   bytesText(report.swapUsed) + QStringLiteral(" swapped to disk")});
  tiles.push_back({QStringLiteral("Up for"), QStringLiteral("power"), uptimeText(report.uptime),
                   uptimeIsAmber(report.uptime, report.swapUsed),
                   QStringLiteral("since the last restart")});
  tiles.push_back({QStringLiteral("Heat"), QStringLiteral("thermometer.medium"),
                   thermalText(report.thermal),
                   report.thermal == HealthReport::Thermal::serious ||
                       report.thermal == HealthReport::Thermal::critical,
                   QStringLiteral("the system's own reading")});
  return tiles;
}

// Takes the report's own order without sorting. The minimum keeps the end iterator inside the list
// when there are fewer than four holders.
std::vector<MemoryHolder> shownMemoryHolders(const HealthReport& report) {
  const auto count = std::min<std::size_t>(report.memoryHolders.size(), 4);
  return {report.memoryHolders.begin(), report.memoryHolders.begin() + count};
}

QString healthTitle() {
  return QStringLiteral("Health");
}

QString holdingMemoryTitle() {
  return QStringLiteral("Holding memory now");
}

// Seconds and minutes are cut: 59.9 s reads "59 s" and 3,599 s reads "59 min". Hours have no
// larger unit above them, so 5,400 s reads "1.5 h" and 90,000 s reads "25.0 h".
QString cpuText(double seconds) {
  if (seconds < 60)
    return QString::number(static_cast<std::int64_t>(seconds)) + QStringLiteral(" s");
  if (seconds < 3600) {
    return QString::number(static_cast<std::int64_t>(seconds / 60)) + QStringLiteral(" min");
  }
  return QString::asprintf("%.1f h", seconds / 3600);
}

QString startupCardTitle() {
  return QStringLiteral("Starts with your computer");
}

QString startupSummary(const std::vector<StartupImpact::Row>& rows) {
  int running = 0;
  std::int64_t memory = 0;
  for (const StartupImpact::Row& row : rows) {
    // A row without usage is an item that isn't running: it counts neither as running nor towards
    // the memory. With no running row both figures are zero.
    if (!row.usage) continue;
    ++running;
    memory += row.usage->memory;
  }
  return QString::number(running) + QStringLiteral(" running · ") + bytesText(memory) +
         QStringLiteral(" memory");
}

QString startupUsageText(const StartupImpact::Row& row) {
  if (!row.usage) return QStringLiteral("Not running");
  return bytesText(row.usage->memory) + QStringLiteral(" · ") + cpuText(row.usage->cpuSeconds) +
         QStringLiteral(" CPU");
}

QString startupDetail(const StartupImpact::Row& row) {
  return qtText(row.item.domain) + QStringLiteral(" · ") + qtText(row.item.label);
}

QString showLaunchFileHelp() {
  return QStringLiteral("Show the launch file in Files");
}

// Seven rows is the first count that gets shortened, to six with one hidden. The 7 appears again
// in showsShowAllButton; if the two differed, rows could be hidden with no button to reveal them.
int visibleStartupRowCount(int rowCount, bool showAll) {
  if (showAll || rowCount < 7) return rowCount;
  return 6;
}

bool showsShowAllButton(int rowCount) {
  return rowCount >= 7;
}

// The number is the full count, not the hidden rest: 9 rows read "Show all 9" while 6 are listed.
// The 7-row limit isn't checked here, so ask showsShowAllButton first.
QString showAllTitle(int rowCount, bool showAll) {
  if (showAll) return QStringLiteral("Show fewer");
  return QStringLiteral("Show all ") + QString::number(rowCount);
}

}  // namespace quillbay
