#include "Quillbay/model/core_services.h"

#include "core/disk/deep_scanner.h"
#include "core/platform/clock.h"
#include "core/platform/paths.h"
#include "core/protection/posture_checks.h"
#include "core/protection/protection_scanner.h"
#include "core/scan/catalog.h"
#include "core/scan/scanner.h"
#include "core/sessions/artifact_scanner.h"

namespace quillbay {

namespace {

class RealCoreServices final : public CoreServices {
 public:
  std::optional<VolumeStatus> readVolume() override {
    return VolumeStatus::read(platform::homeFolder());
  }
  DiskLedger::APFSReading readAPFS(const VolumeStatus& volume) override {
    return DiskLedger::APFSReading::read(volume);
  }
  std::int64_t measureApps(const DiskLedger::IsCancelled& isCancelled) override {
    return DiskLedger::measureApps(isCancelled);
  }
  std::int64_t measureShared(const DiskLedger::IsCancelled& isCancelled) override {
    return DiskLedger::measureShared(isCancelled);
  }
  Date now() override { return platform::systemClock().now(); }

  std::vector<Finding> scanRecipes(const std::function<void(const std::string&, double)>& progress,
                                   const IsCancelled& isCancelled) override {
    auto context = ScanContext::make(platform::homeFolder().string(), now());
    Scanner scanner(std::move(context), Catalog::all());
    return scanner.scan(progress, isCancelled);
  }
  std::vector<Artifact> scanArtifacts(const std::vector<std::string>& roots,
                                      const std::function<void(const std::string&)>& progress,
                                      const IsCancelled& isCancelled) override {
    return ArtifactScanner::scan(roots, 9, progress, isCancelled);
  }
  DeepScanResult scanDeep(const DeepProgress& progress, const IsCancelled& isCancelled) override {
    auto home = platform::homeFolder().string();
    return DeepScanner::scan(home, DeepScanner::Options{}, VolumeStatus::read(home), true, progress,
                             isCancelled);
  }
  std::vector<InstalledApp> installedApps() override {
    return AppInventory::installedApps(platform::homeFolder(), true);
  }
  std::pair<std::vector<SecurityFinding>, std::vector<ProtectionScanner::PostureCheck>>
  scanSecurity(const std::vector<InstalledApp>& apps) override {
    auto findings = ProtectionScanner::scan(platform::homeFolder().string(), apps);
    return {std::move(findings), ProtectionScanner::posture()};
  }
  HealthReport health() override { return HealthReport::current(); }
  std::vector<StartupImpact::Row> startupRows() override {
    return StartupImpact::measure(ProtectionScanner::startupItems(platform::homeFolder().string()));
  }
};

}  // namespace

CoreServices& CoreServices::real() {
  static RealCoreServices services;
  return services;
}

}  // namespace quillbay
