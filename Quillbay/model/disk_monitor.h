// The disk monitor's operations: the 60-second refresh of the free-space reading with its
// low-space and forecast alerts, and the disk ledger. They write the disk group and read the
// scan results, the settings and the phases; alerts go to the pill and the activity log.
// Main thread only.
#pragma once

#include <functional>

namespace quillbay {

class ActivityLog;
class CoreServices;
class DiskState;
class HistoryStore;
class Pill;
class ScanState;
class SettingsState;

class DiskMonitor {
 public:
  // `busy` tells whether a scan part or a clean runs.
  DiskMonitor(DiskState& disk, const ScanState& scan, const SettingsState& settings, Pill& pill,
              std::function<bool()> busy);
  // Stops the monitor's timer.
  ~DiskMonitor();
  DiskMonitor(const DiskMonitor&) = delete;
  DiskMonitor& operator=(const DiskMonitor&) = delete;

  // The services and stores the refreshes use; they must outlive the monitor. Without
  // `forecastAlerts`, the forecast never raises its alert (the low-space one still does).
  void attach(CoreServices& services, HistoryStore& store, ActivityLog* log,
              bool forecastAlerts = true);

  // Reads the volume, records a timeline point through the services (at most one per
  // 1800 s), takes their forecast and raises the low-space and forecast alerts. A failed
  // reading changes nothing.
  void refreshDisk();
  // Rebuilds the ledger from the inputs at hand and starts a fresh volume-group reading
  // off the main thread whose result rebuilds it again, unless a newer refresh started; the
  // services build it.
  void refreshLedger();
  // Schedules refreshDisk() every 60 s, each one turn of the loop after its tick.
  void startMonitor();

 private:
  DiskState& disk_;
  const ScanState& scan_;
  const SettingsState& settings_;
  Pill& pill_;
  std::function<bool()> busy_;
  CoreServices* services_ = nullptr;
  HistoryStore* store_ = nullptr;
  ActivityLog* log_ = nullptr;
  bool forecastAlerts_ = true;
  std::function<void()> schedule_;
};

}  // namespace quillbay
