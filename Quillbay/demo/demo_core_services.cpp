/*
 * Acts out the slow services of a demo run: each scan waits through the injected pause, then hands
 * back fixed demo data. A cancelled pause ends early, but the scan still returns its full result.
 * The default pause blocks the calling thread in short naps until a deadline or a cancellation.
 */
#include "Quillbay/demo/demo_core_services.h"

#include <chrono>
#include <thread>

#include "core/disk/history_store.h"

namespace quillbay {

namespace {

constexpr double kSleepStep = 0.05;

}  // namespace

void DemoCoreServices::sleep(double seconds, const IsCancelled& isCancelled) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!isCancelled()) {
    const auto left = std::chrono::duration<double>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    // The last nap is cut to what remains: with 0.02 seconds left it sleeps 0.02, not a whole
    // step, while longer waits notice a cancellation after about one step.
    std::this_thread::sleep_for(std::min(left, std::chrono::duration<double>(kSleepStep)));
  }
}

CoreServices::FreeSpaceRecord DemoCoreServices::recordFreeSpace(HistoryStore& store,
                                                                const VolumeStatus&, double,
                                                                std::int64_t, Date, double) {
  return {store.freeSpaceHistory(), DemoData::forecast()};
}

std::vector<Finding> DemoCoreServices::scanRecipes(
    const std::function<void(const std::string&, double)>&, const IsCancelled& isCancelled) {
  pause_(kCleanupSeconds, isCancelled);
  return DemoData::findings();
}

std::vector<Artifact> DemoCoreServices::scanArtifacts(
    const std::vector<std::string>&, const std::function<void(const std::string&)>&,
    const IsCancelled& isCancelled) {
  pause_(kArtifactsSeconds, isCancelled);
  return DemoData::artifacts();
}

DeepScanResult DemoCoreServices::scanDeep(const DeepProgress& progress,
                                          const IsCancelled& isCancelled) {
  // Reported before the pause, so the figures can be shown while the scan appears to work.
  progress(kDeepFiles, 0, ".local");
  pause_(kDeepSeconds, isCancelled);
  return DemoData::spaceTree();
}

std::pair<std::vector<SecurityFinding>, std::vector<ProtectionScanner::PostureCheck>>
DemoCoreServices::scanSecurity(const std::vector<InstalledApp>&) {
  // This scan is given no cancellation check, so the pause gets one that never says stop.
  pause_(kProtectionSeconds, [] { return false; });
  return {DemoData::securityFindings(), DemoData::posture()};
}

std::vector<DuplicateGroup> DemoCoreServices::findDuplicates(
    const std::function<void(const std::string&)>&, const IsCancelled& isCancelled) {
  pause_(kDuplicatesSeconds, isCancelled);
  return DemoData::duplicates();
}

}  // namespace quillbay
