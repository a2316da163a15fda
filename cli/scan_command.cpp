// `scan`: the whole catalogue over the user's home folder, as text or as JSON. Read-only.
#include <fmt/format.h>

#include <chrono>

#include "cli/commands.h"
#include "cli/output.h"
#include "cli/scan_report.h"
#include "cli/tool_scan.h"
#include "core/platform/paths.h"
#include "core/platform/thread_placement.h"
#include "core/platform/volume_status.h"
#include "core/scan/catalog.h"

namespace quillbay::cli {

int scanJSONCommand(const Invocation&) {
  platform::spreadPoolWorkers();
  // Kept until the process ends, which follows at once: handing thousands of items back to
  // the allocator one by one would only hold up the exit. (A later call frees the last.)
  static const std::vector<Finding>* kept = nullptr;
  delete kept;
  kept = new std::vector<Finding>(scanRecipes(Catalog::all()));
  const std::vector<Finding>& findings = *kept;
  auto volume = VolumeStatus::read(platform::homeFolder());
  writeScanJSON(findings, volume ? volume->free : 0,
                [](std::string_view piece) { fmt::print("{}", piece); });
  return 0;
}

int scanTextCommand(const Invocation&) {
  platform::spreadPoolWorkers();
  auto start = std::chrono::steady_clock::now();
  std::vector<Finding> findings = scanRecipes(Catalog::all());
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (const auto& line : scanTextLines(std::move(findings), seconds)) printLine(line);
  return 0;
}

}  // namespace quillbay::cli
