// Startup impact: what each startup item costs right now, from one snapshot of the process
// table: the number of its program's processes, their resident memory and the CPU time they
// used. A namespace of functions without state; thread-safe. measure() blocks while it reads
// the process table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/proc.h"
#include "core/protection/protection_types.h"

namespace quillbay::StartupImpact {

// What the running processes of one item use, summed. Plain value.
struct Usage {
  int processes = 0;        // at least 1
  std::int64_t memory = 0;  // resident bytes
  double cpuSeconds = 0;    // CPU time since each process started

  bool operator==(const Usage&) const = default;
};

// One item and its usage; no usage when none of its processes runs or its program cannot be
// matched. Plain value.
struct Row {
  StartupItem item;
  std::optional<Usage> usage;

  bool operator==(const Row&) const = default;
};

// One process of the snapshot: resident bytes, CPU seconds, its program's path, and the
// name it was started under (argv[0]; empty when it is not known).
struct Entry {
  std::int64_t bytes = 0;
  double cpuSeconds = 0;
  std::string command;
  std::string startedAs;

  bool operator==(const Entry&) const = default;
};

// The name a row goes by: the last path component of the item's program, else its label.
std::string processName(const StartupItem& item);

// One row per item, heaviest first (a row without usage counts as -1, so those come last;
// equal weights keep the items' order). Reads every process from the process reader once,
// also for an empty list; an unreadable table leaves every row without usage. Never fails.
std::vector<Row> measure(const std::vector<StartupItem>& items);

// The same over a process-table text in the format of parseProcessTable.
std::vector<Row> measure(const std::vector<StartupItem>& items, std::string_view processTable);

// The snapshot as entries: each process's resident bytes and CPU seconds, its program path
// without the kernel's " (deleted)" mark, and its argv[0].
std::vector<Entry> entries(const std::vector<platform::ProcessRow>& processes);

// Lines of "<resident KiB> <CPU time> <command>" (blanks between the first two fields, the
// rest of the line the command, trimmed of blanks and tabs). Lines that do not give three
// fields or whose first field is not a decimal integer are skipped.
std::vector<Entry> parseProcessTable(std::string_view text);

// A CPU-time text in seconds: its ":"-separated parts (empty ones dropped) weighted 1, 60,
// 3,600, … from the right; a part that does not read as a number counts 0. "12:34.50" is
// 754.5 and "1:02:03" 3,723.
double cpuSeconds(std::string_view text);

// The usage of the entries whose program path or argv[0] equals the item's program exactly.
// Nothing when the program is missing or not an absolute path, or no entry matches.
std::optional<Usage> usage(const StartupItem& item, const std::vector<Entry>& entries);

}  // namespace quillbay::StartupImpact
