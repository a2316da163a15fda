// The whole-disk page's hidden-space insights and the removal of the local snapshots they
// list: the gathering and the removal run on the app's pool through the core services, the
// outcome goes to the activity log and the pill. One removal at a time: a second asked while
// one runs is ignored; nothing runs before the model started. Main thread.
#pragma once

#include <functional>
#include <vector>

#include "core/disk/snapshot_remover.h"

namespace quillbay {

class DiskMonitor;
class DiskState;
class Pill;
struct ModelServices;

class SnapshotWork {
 public:
  // `monitor` reads the disk again after a removal.
  SnapshotWork(DiskState& disk, Pill& pill, DiskMonitor& monitor, const ModelServices& services);

  void refreshInsights();
  void removeSnapshots();
  bool removing() const { return removing_; }

  // The two steps the remover calls, off the main thread: the tool runner (the tool runs
  // with an argument list, 120 s at most) and the escalation, which on Linux asks for no
  // password and builds no shell line: it fails with nothing run. Tests replace them.
  SnapshotRemover::Runner run;
  SnapshotRemover::Escalate escalate;
  // The free space once it stops rising, from a fallback; blocks. Tests replace it.
  std::function<std::int64_t(std::int64_t)> settledFreeSpace;

 private:
  void finish(const SnapshotRemover::Outcome& outcome, std::int64_t change);

  DiskState& disk_;
  Pill& pill_;
  DiskMonitor& monitor_;
  const ModelServices& services_;
  bool removing_ = false;
};

}  // namespace quillbay
