// The scan run: its four parts (leftovers and caches, project build output, the home-folder
// measurement, the protection checks) started together or alone, their progress hops and
// landings, the one stop flag of a run, the demo landing and the summary once every part
// is done. The parts' core work runs on the app's pool through CoreServices; everything
// else on the main thread.
#pragma once

#include <functional>
#include <vector>

#include "Quillbay/base/phase.h"
#include "Quillbay/base/scheduler.h"
#include "core/disk/deep_scan_types.h"

namespace quillbay {

class AppModel;

class ScanRun {
 public:
  explicit ScanRun(AppModel& model) : model_(model) {}
  ~ScanRun();
  ScanRun(const ScanRun&) = delete;
  ScanRun& operator=(const ScanRun&) = delete;

  // All four parts, unless something runs.
  void startScan();
  // Each part alone, unless its phase runs.
  void scanCleanup();
  void scanArtifacts();
  void scanDeep();
  void scanProtection();
  // Sets the run's flag, takes a fresh one and puts the running parts to idle.
  void stopScan();
  // The landing step of every part: a landed note while others run, else the summary
  // (once per run) and "Ready to clear".
  void finishScanIfDone();
  // Demo mode: after `seconds`, stores the demo results through `apply`, sets the phase
  // through `setPhase` to done and lands.
  void finishDemoPart(std::function<void(Phase)> setPhase, double seconds,
                      std::function<void()> apply);

  // The size the home-folder part expects to measure (for its fraction).
  std::int64_t expectedHomeBytes() const;

 private:
  void writeSummary(long long seconds);
  void demoCleanup();
  void demoArtifacts();
  void demoDeep();
  void demoProtection();
  void landDeep(DeepScanResult result);
  void measureLedgerInputs();

  AppModel& model_;
  std::vector<Scheduler::Handle> demoTimers_;
};

}  // namespace quillbay
