// The Still running section: stray processes grouped by kind and title, and the texts of a
// stray row, a group header and the quit confirmation. Pure functions of plain values; any
// thread.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/dates.h"
#include "core/scan/stray_processes.h"

namespace quillbay {

// The processes of one kind and title, oldest first; named by its oldest process's id.
struct StrayGroup {
  std::string id;
  std::vector<StrayProcess> processes;  // never empty
  std::int64_t memory = 0;              // the sum, held at the 64-bit limit

  bool operator==(const StrayGroup&) const = default;
};

// Groups by the kind's raw value and the title; larger memory sums first, equal sums by group
// id in plain text order, so the same processes always come in the same order.
std::vector<StrayGroup> strayGroups(std::span<const StrayProcess> strays);

// "Running N hours" below 48 hours, else "Running N days"; whole units cut toward zero. A
// start after `now` reads as 0 hours.
QString strayAgeText(Date started, Date now);
// The kind's tile symbol ("macwindow", "terminal", …).
QString straySymbol(StrayProcess::Kind kind);
// The StatusChip kind of a verdict: "checkFirst" or "stray".
QString strayChipKind(StrayProcess::Verdict verdict);

// The first 160 characters (as a reader counts them) of a command line.
QString commandPreview(std::string_view command);
// "Quit <title>?"
QString quitTitle(const StrayProcess& process);
// The AI workspace row's dialog message: what quitting does, a blank line, the command's
// first 160 characters.
QString quitMessage(const StrayProcess& process);

// "<title> × <count>" of a group header.
QString groupTitle(const StrayGroup& group);
// "<title>, <count> processes".
QString groupAccessibilityLabel(const StrayGroup& group);
QString groupAccessibilityHint(bool open);
// "Hide" while open, "Show each" while closed.
QString groupToggleText(bool open);

}  // namespace quillbay
