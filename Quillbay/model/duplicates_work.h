// The duplicate search and the removals that bypass the clean: ticking duplicate copies,
// moving the ticked ones to the Trash after checking them again, moving one large file of
// the home measurement, and moving a protection finding's file (stopping a user service
// first). Every move goes through the safety guard and the process-wide trash log; the
// slow parts run on the app's pool, everything that touches the model on the main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/disk/deep_scan_types.h"
#include "core/disk/duplicate_group.h"
#include "core/protection/protection_types.h"

namespace quillbay {

class DiskMonitor;
class DuplicatesState;
class Pill;
class ProtectionState;
class ScanState;
struct ModelServices;

class DuplicatesWork {
 public:
  // `monitor` reads the disk again after a move.
  DuplicatesWork(DuplicatesState& duplicates, ScanState& scan, ProtectionState& protection,
                 Pill& pill, DiskMonitor& monitor, const ModelServices& services)
      : duplicates_(duplicates),
        scan_(scan),
        protection_(protection),
        pill_(pill),
        monitor_(monitor),
        services_(services) {}
  ~DuplicatesWork();
  DuplicatesWork(const DuplicatesWork&) = delete;
  DuplicatesWork& operator=(const DuplicatesWork&) = delete;

  // Starts the search over the personal folders unless one runs; the result replaces
  // the groups and clears the ticks. A stop of the scan run drops the result.
  void scanDuplicates();
  // Ticks every copy but the first (the oldest) and unticks the first.
  void selectAllButFirst(const std::vector<DuplicateFile>& files);
  // The tick box of one copy.
  void toggleCopy(const std::string& path);
  // The bytes the ticked copies would free (clones count nothing).
  std::int64_t selectedDuplicateBytes() const;
  // Moves the ticked copies that are still identical; nothing ticked does nothing.
  void trashDuplicates();
  // Moves one large file and drops it from the measurement's list; a refused file does
  // nothing.
  void trashLargeFile(const LargeFile& file);
  // Moves a finding's file; a user service unit is stopped first, an autostart entry is
  // just moved. A finding without a path or refused by the guard does nothing.
  void trashSecurityItem(const SecurityFinding& finding);

  // The systemd user unit to stop before `path` moves: its file name when the file lies
  // directly in the user's unit folder, ends in ".service" and is a unit name; none
  // otherwise (autostart entries, system units, names systemctl would read as a pattern).
  static std::optional<std::string> userUnitToStop(const std::string& path);

 private:
  struct Removal;
  void finishDuplicates(const Removal& removal);

  DuplicatesState& duplicates_;
  ScanState& scan_;
  ProtectionState& protection_;
  Pill& pill_;
  DiskMonitor& monitor_;
  const ModelServices& services_;
};

}  // namespace quillbay
