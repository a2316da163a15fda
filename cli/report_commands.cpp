// `health`, `startup` and `strays`: read-only reports of the machine's condition, of what the
// startup items cost now and of the processes tests and agents left running. They take no options
// and always end with 0.
#include <chrono>

#include "cli/commands.h"
#include "cli/output.h"
#include "cli/report_lines.h"
#include "core/platform/paths.h"
#include "core/protection/protection_scanner.h"

namespace quillbay::cli {

namespace {

void print(const std::vector<ReportLine>& lines) {
  for (const ReportLine& line : lines) {
    if (line.bytes) {
      sizeColumn(*line.bytes, line.text);
    } else {
      printLine(line.text);
    }
  }
}

}  // namespace

int healthCommand(const Invocation&) {
  print(healthLines(HealthReport::current()));
  return 0;
}

int startupCommand(const Invocation&) {
  const std::string home = platform::homeFolder().string();
  print(startupLines(StartupImpact::measure(ProtectionScanner::startupItems(home))));
  return 0;
}

int straysCommand(const Invocation&) {
  const Date now = std::chrono::system_clock::now();
  print(strayLines(StrayProcesses::find(now), now));
  return 0;
}

}  // namespace quillbay::cli
