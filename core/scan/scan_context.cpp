#include "core/scan/scan_context.h"

#include <utility>

#include "core/platform/running_apps.h"
#include "core/scan/access.h"
#include "core/scan/glob.h"

namespace quillbay {

namespace {
// Long enough for every recipe of one scan to share a capture, short enough that a clean
// started right after the scan sees processes opened since.
constexpr double kInUseMaxAgeSeconds = 3.0;
}  // namespace

ScanContext ScanContext::make(std::string home, Date now, std::optional<std::string> perUserX,
                              std::optional<std::set<std::string>> runningBundleIDs) {
  ScanContext context;
  context.home = std::move(home);
  context.perUserX = perUserX ? std::move(*perUserX) : Glob::defaultPerUserX();
  context.runningBundleIDs =
      runningBundleIDs ? std::move(*runningBundleIDs) : currentRunningBundleIDs();
  context.now = now;
  context.fullDiskAccess = Access::hasFullDiskAccess();
  context.inUse = defaultInUse;
  return context;
}

std::set<std::string> ScanContext::currentRunningBundleIDs() {
  return platform::runningBundleIDs();
}

InUseSnapshot ScanContext::defaultInUse() {
  return InUseSnapshot::current(kInUseMaxAgeSeconds);
}

std::string ScanContext::expand(std::string_view recipeString) const {
  return Glob::expandPlaceholders(recipeString, home, perUserX);
}

}  // namespace quillbay
