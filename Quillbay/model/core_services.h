// The core's slow or system-bound reads that the model calls, as one seam: the volume
// reading of the home folder, the ledger's volume-group reading and folder measurements,
// and the clock. The real
// one calls the core; tests script a fake (tests/app/support/fake_core_services.h).
// readVolume and now run on the main thread; readAPFS and the measurements run off it and
// must be thread-safe.
#pragma once

#include <optional>

#include "core/disk/disk_ledger.h"
#include "core/platform/dates.h"
#include "core/platform/volume_status.h"

namespace quillbay {

class CoreServices {
 public:
  virtual ~CoreServices() = default;

  // A fresh reading of the volume that holds the home folder; nothing when it fails.
  virtual std::optional<VolumeStatus> readVolume() = 0;
  // The volume-group reading for that volume; blocks for folder walks, never fails.
  virtual DiskLedger::APFSReading readAPFS(const VolumeStatus& volume) = 0;
  // Allocated bytes of the applications folder and of the shared folders outside the home
  // folder; each stops early when `isCancelled` says so.
  virtual std::int64_t measureApps(const DiskLedger::IsCancelled& isCancelled) = 0;
  virtual std::int64_t measureShared(const DiskLedger::IsCancelled& isCancelled) = 0;
  // The current time for dates the model stores and compares.
  virtual Date now() = 0;

  // The process's real services.
  static CoreServices& real();
};

}  // namespace quillbay
