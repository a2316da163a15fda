// The scan run: its four parts (leftovers and caches, project build output, the home-folder
// measurement, the protection checks) started together or alone, their progress hops and
// landings, the one stop flag of a run and the summary once every part is done. The parts'
// core work runs on the app's pool through CoreServices. Everything else on the main thread.
#pragma once

#include <functional>
#include <vector>

#include "Quillbay/model/core_services.h"
#include "Quillbay/base/phase.h"
#include "core/disk/deep_scan_types.h"

namespace quillbay {

class AppsState;
class CleanState;
class DiskState;
class DuplicatesState;
class NavigationState;
class Pill;
class ProtectionState;
class ScanState;
class SettingsState;
struct ModelServices;

class ScanRun {
 public:
  // What a landing refreshes beyond the scan's own groups.
  struct Hooks {
    std::function<void()> refreshSessions;
    std::function<void()> refreshStrays;
    std::function<void()> refreshInsights;
    std::function<void()> refreshLedger;
  };
  // The groups and operations must outlive the run; the parts do nothing before the
  // services have started.
  ScanRun(ScanState& scan, CleanState& clean, ProtectionState& protection,
          DuplicatesState& duplicates, DiskState& disk, AppsState& apps,
          NavigationState& navigation, const SettingsState& settings, Pill& pill,
          const ModelServices& services, Hooks hooks)
      : scan_(scan),
        clean_(clean),
        protection_(protection),
        duplicates_(duplicates),
        disk_(disk),
        apps_(apps),
        navigation_(navigation),
        settings_(settings),
        pill_(pill),
        services_(services),
        hooks_(std::move(hooks)) {}
  ScanRun(const ScanRun&) = delete;
  ScanRun& operator=(const ScanRun&) = delete;

  // All four parts, unless something runs.
  void startScan();
  // Each part alone, unless its phase runs. Nothing happens before the services started.
  void scanCleanup();
  void scanArtifacts();
  void scanDeep();
  void scanProtection();
  // Sets the run's flag, takes a fresh one and puts the running parts to idle.
  void stopScan();
  // The landing step of every part: a landed note while others run, else the summary
  // (once per run) and "Ready to clear".
  void finishScanIfDone();
  // The size the home-folder part expects to measure (for its fraction).
  std::int64_t expectedHomeBytes() const;

 private:
  void writeSummary(long long seconds);
  void landDeep(DeepScanResult result);
  void measureLedgerInputs();

  ScanState& scan_;
  CleanState& clean_;
  ProtectionState& protection_;
  DuplicatesState& duplicates_;
  DiskState& disk_;
  AppsState& apps_;
  NavigationState& navigation_;
  const SettingsState& settings_;
  Pill& pill_;
  const ModelServices& services_;
  Hooks hooks_;
};

}  // namespace quillbay
