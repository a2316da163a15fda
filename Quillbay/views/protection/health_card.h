// The texts and rules of the protection page's health and startup cards: the four health
// tiles (battery, memory, uptime, heat) with their values, details and amber marks, the
// memory holders shown, and the startup list's header, rows and show-all button. Pure
// functions over the health report and the startup rows; any thread.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "core/protection/health_report.h"
#include "core/protection/startup_impact.h"

namespace quillbay {

struct HealthTile {
  QString title;
  QString symbol;
  QString value;
  bool amber = false;  // the value in amber, else in paper
  QString detail;

  bool operator==(const HealthTile&) const = default;
};

// The battery's capacity in percent: applePercent when given, else maxCapacity / design
// capacity with a design capacity above 0, else 100; rounded half away from zero.
std::int64_t batteryPercent(const HealthReport::Battery& battery);

// "<n> day(s)" from one whole day on, else "<n> h" (0 h within the first hour).
QString uptimeText(double seconds);

// Amber only above 14 days up and above 6,000,000,000 bytes of swap, both strictly.
bool uptimeIsAmber(double uptime, std::int64_t swapUsed);

// The tiles in their order: battery (only with one), memory, uptime, heat.
std::vector<HealthTile> healthTiles(const HealthReport& report);

// The first four memory holders.
std::vector<MemoryHolder> shownMemoryHolders(const HealthReport& report);

QString healthTitle();
QString holdingMemoryTitle();

// CPU time: below 60 s "<n> s", below an hour "<n> min", else "<x.y> h".
QString cpuText(double seconds);

QString startupCardTitle();

// "<running> running · <memory of the running rows> memory".
QString startupSummary(const std::vector<StartupImpact::Row>& rows);

// "<memory> · <cpu> CPU" for a running row, "Not running" otherwise.
QString startupUsageText(const StartupImpact::Row& row);

// "<domain> · <label>".
QString startupDetail(const StartupImpact::Row& row);

QString showLaunchFileHelp();

// How many rows are listed: all of them when showing all or with fewer than 7, else 6.
int visibleStartupRowCount(int rowCount, bool showAll);
// With 7 or more rows: "Show fewer" while showing all, else "Show all <n>"; none with fewer.
bool showsShowAllButton(int rowCount);
QString showAllTitle(int rowCount, bool showAll);

}  // namespace quillbay
