/*
 * Builds a scan context from the current system time, runs one Scanner over the given recipes and
 * hands back its findings.
 */
#include "cli/tool_scan.h"

#include <chrono>

#include "core/providers/providers.h"
#include "core/scan/scanner.h"

namespace quillbay::cli {

ScanContext toolScanContext() {
  return Providers::scanContext(std::chrono::system_clock::now());
}

std::vector<Finding> scanRecipes(const std::vector<Recipe>& recipes) {
  Scanner scanner(toolScanContext(), recipes);
  return scanner.scan({}, [] { return false; });
}

}  // namespace quillbay::cli
