#include "Quillbay/model/core_services.h"

#include "core/platform/clock.h"
#include "core/platform/paths.h"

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
};

}  // namespace

CoreServices& CoreServices::real() {
  static RealCoreServices services;
  return services;
}

}  // namespace quillbay
