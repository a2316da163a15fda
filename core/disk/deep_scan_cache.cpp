#include "core/disk/deep_scan_cache.h"

#include <mutex>

#include "core/scan/app_support.h"

namespace quillbay::DeepScanner {
namespace {

std::mutex urlLock;
std::filesystem::path urlOverride;  // guarded by urlLock

}  // namespace

// Placeholder until the property-list cache lands: nothing is read or written, so every
// scan walks every unit and splits no folder.

std::filesystem::path cacheURL() {
  std::lock_guard<std::mutex> hold(urlLock);
  if (!urlOverride.empty()) return urlOverride;
  return AppSupport::directory() / "deep-cache.plist";
}

void setCacheURL(const std::filesystem::path& url) {
  std::lock_guard<std::mutex> hold(urlLock);
  urlOverride = url;
}

std::optional<Cache> readCache(const std::string&) {
  return std::nullopt;
}

ReuseChoice chooseReusedUnits(const Cache&, const std::string&, const std::vector<Unit>& units) {
  return ReuseChoice{{}, units};
}

void saveCache(const std::string&, std::uint64_t, const std::vector<UnitRecord>&) {}

}  // namespace quillbay::DeepScanner
