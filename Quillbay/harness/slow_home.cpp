#include "Quillbay/harness/slow_home.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "Quillbay/model/launch_options.h"

namespace quillbay::SlowHome {

namespace {

constexpr double kMostSeconds = 600;
constexpr auto kPoll = std::chrono::milliseconds(50);

class SlowServices final : public CoreServices {
 public:
  SlowServices(CoreServices& inner, double seconds)
      : inner_(inner),
        hold_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(seconds))) {}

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
    auto began = std::chrono::steady_clock::now();
    auto found = inner_.scanRecipes(progress, isCancelled);
    holdBack(began, isCancelled);
    return found;
  }
  std::vector<Artifact> scanArtifacts(const std::vector<std::string>& roots,
                                      const std::function<void(const std::string&)>& progress,
                                      const IsCancelled& isCancelled) override {
    auto began = std::chrono::steady_clock::now();
    auto found = inner_.scanArtifacts(roots, progress, isCancelled);
    holdBack(began, isCancelled);
    return found;
  }
  DeepScanResult scanDeep(const DeepProgress& progress, const IsCancelled& isCancelled) override {
    auto began = std::chrono::steady_clock::now();
    auto result = inner_.scanDeep(progress, isCancelled);
    holdBack(began, isCancelled);
    return result;
  }

  // The parts that cannot be stopped keep their own pace.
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
  DuplicatesRemoval trashDuplicates(const std::vector<DuplicateGroup>& duplicates,
                                    const std::set<std::string>& selection) override {
    return inner_.trashDuplicates(duplicates, selection);
  }
  FileRemoval trashLargeFile(const LargeFile& file) override {
    return inner_.trashLargeFile(file);
  }
  FileRemoval trashSecurityItem(const SecurityFinding& finding) override {
    return inner_.trashSecurityItem(finding);
  }

 private:
  // Runs on the application's pool thread that awaits the part, never inside a TBB task.
  void holdBack(std::chrono::steady_clock::time_point began, const IsCancelled& isCancelled) {
    while (std::chrono::steady_clock::now() - began < hold_ && !isCancelled()) {
      std::this_thread::sleep_for(kPoll);
    }
  }

  CoreServices& inner_;
  std::chrono::steady_clock::duration hold_;
};

}  // namespace

std::optional<double> askedSeconds() {
  if (!launchOptions().snapshots) return std::nullopt;
  const char* text = std::getenv("QUILLBAY_SLOW_HOME_SECONDS");
  if (!text) return std::nullopt;
  std::string_view digits(text);
  double seconds = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
  if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(seconds) ||
      seconds <= 0 || seconds > kMostSeconds) {
    return std::nullopt;
  }
  return seconds;
}

std::unique_ptr<CoreServices> slowed(CoreServices& services, double seconds) {
  return std::make_unique<SlowServices>(services, seconds);
}

CoreServices& wrapIfAsked(CoreServices& services) {
  auto seconds = askedSeconds();
  if (!seconds) return services;
  // Left alive at exit, like the model that calls it.
  static CoreServices* wrapper = slowed(services, *seconds).release();
  return *wrapper;
}

}  // namespace quillbay::SlowHome
