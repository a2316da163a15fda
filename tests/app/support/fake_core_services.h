// Scripted core services for model tests: the volume reading is whatever the test set last
// (or a failure), dated by a clock that follows the manual scheduler; the volume-group
// reading is fixed and counted; the folder measurements give fixed sizes.
#pragma once

#include <atomic>
#include <optional>

#include "Quillbay/model/core_services.h"
#include "tests/app/support/manual_scheduler.h"

namespace quillbay::testing {

class FakeCoreServices final : public CoreServices {
 public:
  static constexpr std::int64_t kTotal = 1'000'000'000'000;

  explicit FakeCoreServices(const ManualScheduler& scheduler,
                            Date start = Date{} + std::chrono::hours(24 * 365 * 56))
      : scheduler_(scheduler), start_(start), origin_(scheduler.now()) {}

  // The free bytes of later readings; nothing makes readings fail.
  void setFree(std::optional<std::int64_t> free) { free_ = free; }

  std::optional<VolumeStatus> readVolume() override {
    ++volumeReads;
    if (!free_) return std::nullopt;
    return VolumeStatus{kTotal, *free_, *free_, now()};
  }
  DiskLedger::APFSReading readAPFS(const VolumeStatus&) override {
    ++apfsReads;
    return {kTotal / 2, 0, 0};
  }
  std::int64_t measureApps(const DiskLedger::IsCancelled&) override { return appsBytes; }
  std::int64_t measureShared(const DiskLedger::IsCancelled&) override { return sharedBytes; }
  Date now() override {
    return start_ + std::chrono::duration_cast<Date::duration>(scheduler_.now() - origin_);
  }

  std::int64_t appsBytes = 3'000'000'000;
  std::int64_t sharedBytes = 2'000'000'000;
  int volumeReads = 0;
  std::atomic<int> apfsReads = 0;

 private:
  const ManualScheduler& scheduler_;
  Date start_;
  Scheduler::Clock::time_point origin_;
  std::optional<std::int64_t> free_ = 200'000'000'000;
};

}  // namespace quillbay::testing
