#include "cli/tool_scan.h"

#include <chrono>

#include "core/platform/paths.h"
#include "core/providers/providers.h"
#include "core/scan/scanner.h"

namespace quillbay::cli {

ScanContext toolScanContext() {
  ScanContext context =
      ScanContext::make(platform::homeFolder().string(), std::chrono::system_clock::now());
  // The tool connects the real provider factory; the core only knows the lookup.
  context.providers = Providers::lookup();
  return context;
}

std::vector<Finding> scanRecipes(const std::vector<Recipe>& recipes) {
  Scanner scanner(toolScanContext(), recipes);
  return scanner.scan({}, [] { return false; });
}

}  // namespace quillbay::cli
