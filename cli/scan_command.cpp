// `scan`: the whole catalogue over the user's home folder, as text or as JSON. Read-only.
#include <chrono>

#include "cli/cli.h"
#include "cli/commands.h"
#include "cli/scan_report.h"
#include "core/platform/paths.h"
#include "core/scan/catalog.h"
#include "core/scan/scanner.h"
#include "core/scan/volume_status.h"

namespace quillbay::cli {

namespace {

std::vector<Finding> scanCatalogue() {
  Scanner scanner(toolScanContext(), Catalog::all());
  return scanner.scan({}, [] { return false; });
}

}  // namespace

int scanJSONCommand(const Invocation&) {
  std::vector<Finding> findings = scanCatalogue();
  auto volume = VolumeStatus::read(platform::homeFolder());
  printJSON(scanJSON(findings, volume ? volume->free : 0));
  return 0;
}

int scanTextCommand(const Invocation&) {
  auto start = std::chrono::steady_clock::now();
  std::vector<Finding> findings = scanCatalogue();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (const auto& line : scanTextLines(std::move(findings), seconds)) printLine(line);
  return 0;
}

}  // namespace quillbay::cli
