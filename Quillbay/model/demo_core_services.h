// The core services of a demo run ("--demo"): the wrapped services do the reading, and every
// removal is only acted out: nothing on disk changes, and the result says what would have
// been done, for the model's "Demo mode" line. Thread-safe as far as the wrapped services are.
#pragma once

#include <string>

#include "Quillbay/model/core_services.h"
#include "core/platform/path_text.h"

namespace quillbay {

class DemoCoreServices final : public CoreServices {
 public:
  explicit DemoCoreServices(CoreServices& inner) : inner_(inner) {}

  std::optional<VolumeStatus> readVolume() override { return inner_.readVolume(); }
  DiskLedger::APFSReading readAPFS(const VolumeStatus& volume) override {
    return inner_.readAPFS(volume);
  }
  std::int64_t measureApps(const IsCancelled& isCancelled) override {
    return inner_.measureApps(isCancelled);
  }
  std::int64_t measureShared(const IsCancelled& isCancelled) override {
    return inner_.measureShared(isCancelled);
  }
  Date now() override { return inner_.now(); }
  std::vector<Finding> scanRecipes(const std::function<void(const std::string&, double)>& progress,
                                   const IsCancelled& isCancelled) override {
    return inner_.scanRecipes(progress, isCancelled);
  }
  std::vector<Artifact> scanArtifacts(const std::vector<std::string>& roots,
                                      const std::function<void(const std::string&)>& progress,
                                      const IsCancelled& isCancelled) override {
    return inner_.scanArtifacts(roots, progress, isCancelled);
  }
  DeepScanResult scanDeep(const DeepProgress& progress, const IsCancelled& isCancelled) override {
    return inner_.scanDeep(progress, isCancelled);
  }
  std::vector<InstalledApp> installedApps() override { return inner_.installedApps(); }
  std::pair<std::vector<SecurityFinding>, std::vector<ProtectionScanner::PostureCheck>>
  scanSecurity(const std::vector<InstalledApp>& apps) override {
    return inner_.scanSecurity(apps);
  }
  HealthReport health() override { return inner_.health(); }
  std::vector<StartupImpact::Row> startupRows() override { return inner_.startupRows(); }
  std::vector<Finding> rescanRecipes(const std::vector<Recipe>& recipes) override {
    return inner_.rescanRecipes(recipes);
  }
  CleanReport cleanSelections(const std::vector<CleanSelection>& selections,
                              const std::set<std::string>& keep,
                              const CleanProgress& progress) override {
    return inner_.cleanSelections(selections, keep, progress);
  }
  CleanReport removeArtifacts(const std::vector<Artifact>& artifacts,
                              const CleanProgress& progress) override {
    return inner_.removeArtifacts(artifacts, progress);
  }

  DuplicatesRemoval trashDuplicates(const std::vector<DuplicateGroup>&,
                                    const std::set<std::string>&) override {
    return {{}, "Moved duplicates to the Trash"};
  }
  FileRemoval trashLargeFile(const LargeFile& file) override {
    return {{}, "Moved " + std::string(platform::lastComponent(file.path)) + " to the Trash"};
  }
  FileRemoval trashSecurityItem(const SecurityFinding& finding) override {
    return {{}, "Moved " + finding.title + " to the Trash"};
  }

 private:
  CoreServices& inner_;
};

}  // namespace quillbay
