/*
 * Turns volume readings into the disk group's state and its alerts. attach() must come first:
 * until it has set the services, both refreshes return at once. refreshDisk() runs on the caller's
 * thread and passes one reading through the volume, the history, the forecast and then the alerts.
 * refreshLedger() builds from the last known usage, then again when the background reading lands,
 * with a generation number telling late results apart. startMonitor() drives refreshDisk() alone,
 * so the ledger needs its own calls.
 */
#include "Quillbay/model/disk_monitor.h"

#include <QPointer>

#include "Quillbay/model/activity_log.h"
#include "Quillbay/base/async.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/model/disk_state.h"
#include "Quillbay/model/pill.h"
#include "Quillbay/model/scan_state.h"
#include "Quillbay/base/scheduler.h"
#include "Quillbay/model/settings_state.h"
#include "core/disk/history_store.h"
#include "core/platform/defaults.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {

namespace {

constexpr double kMonitorSeconds = 60;
constexpr double kPointInterval = 1800;
// Goes both to the recording that makes the forecast and to shouldAlert(), so the two work on the
// same window.
constexpr double kForecastWindowDays = 14;
constexpr double kAlertSeconds = 8;
constexpr const char* kForecastAlertKey = "forecastAlertAt";

// Nothing when no alert was stored or the stored value is not a string. The date is kept in the
// user defaults, so it carries over to later launches.
std::optional<Date> lastForecastAlert() {
  auto value = platform::DefaultsStore::standard().object(kForecastAlertKey);
  if (!value || !value->is_string()) return std::nullopt;
  return parseIso8601(value->get<std::string>());
}

}  // namespace

DiskMonitor::DiskMonitor(DiskState& disk, const ScanState& scan, const SettingsState& settings,
                         Pill& pill, std::function<bool()> busy)
    : disk_(disk), scan_(scan), settings_(settings), pill_(pill), busy_(std::move(busy)) {}

DiskMonitor::~DiskMonitor() {
  Scheduler::main().cancel(disk_.monitor());
}

void DiskMonitor::attach(CoreServices& services, HistoryStore& store, ActivityLog* log,
                         bool forecastAlerts) {
  services_ = &services;
  forecastAlerts_ = forecastAlerts;
  store_ = &store;
  log_ = log;
}

void DiskMonitor::refreshDisk() {
  if (!services_) return;
  auto reading = services_->readVolume();
  if (!reading) return;
  disk_.setVolume(*reading);
  std::int64_t threshold = settings_.thresholdBytes();
  Date now = services_->now();
  auto record = services_->recordFreeSpace(*store_, *reading, kPointInterval, threshold, now,
                                           kForecastWindowDays);
  disk_.setFreeHistory(std::move(record.history));
  disk_.setForecast(std::move(record.forecast));
  auto lastAlert = lastForecastAlert();
  const auto& forecast = disk_.forecast();

  std::int64_t free = reading->free;
  if (free < threshold) {
    // While busy, the flag stays unset, so a later refresh can still give the warning. Once set,
    // it stops the same warning from coming back every 60 seconds.
    if (!disk_.lowSpaceWarned() && !busy_()) {
      disk_.setLowSpaceWarned(true);
      pill_.flash(PillActivity::alert("Space is running low",
                                      ByteFormat::string(free) + " left \u00b7 tap to clean up"),
                  kAlertSeconds);
      return;
    }
  } else if (!busy_() && forecastAlerts_ && forecast &&
             forecast->shouldAlert(lastAlert, now, kForecastWindowDays)) {
    // Without a runway text there is no alert, and the stored date stays as it was.
    if (auto runway = forecast->runwayText()) {
      platform::DefaultsStore::standard().set(kForecastAlertKey, toIso8601(now));
      // A shrinking disk has a negative rate, so -2 GB a day is told as 2 GB.
      auto loss = static_cast<std::int64_t>(-forecast->bytesPerDay);
      std::string detail = "Shrinking about " + ByteFormat::string(loss) + " a day";
      const auto& grew = scan_.grew();
      if (!grew.empty()) detail += " \u00b7 " + std::string(grew.front().name()) + " grew most";
      pill_.flash(PillActivity::alert(*runway, detail), kAlertSeconds);
      if (log_) log_->add(ActivityEntry::Kind::warning, *runway + " \u2014 " + forecast->summary());
    }
  }
  // The warning is armed again only above one and a half times the threshold, so free space
  // hovering around the limit doesn't repeat it: with a threshold of 20 GB, it takes more than 30
  // GB. The 128-bit product can't overflow on a large threshold.
  if (static_cast<__int128>(threshold) * 3 / 2 < free) disk_.setLowSpaceWarned(false);
}

void DiskMonitor::refreshLedger() {
  if (!services_) return;
  if (!disk_.volume()) return;
  const ScanState* scan = &scan_;
  auto homeBytes = [scan]() -> std::optional<std::int64_t> {
    if (scan->deep()) return scan->deep()->root.bytes;
    return std::nullopt;
  };
  DiskState* disk = &disk_;
  CoreServices* services = services_;
  // Reads the volume, the scan and the folder sizes when it runs, so the second rebuild picks up
  // what changed during the background reading.
  auto rebuild = [disk, services, homeBytes](const DiskLedger::APFSReading& reading) {
    disk->setLedger(services->ledger(*disk->volume(), reading, homeBytes(), disk->appsFolderBytes(),
                                     disk->sharedBytes()));
  };
  if (disk_.volumeUsage()) rebuild(*disk_.volumeUsage());
  // If refresh 5 is still reading when refresh 6 starts, the result of 5 finds generation 6 and
  // leaves the rebuild to the newer one.
  std::int64_t generation = disk_.raiseLedgerGeneration();
  VolumeStatus reading = *disk_.volume();
  Async::run(
      &disk_, [services, reading] { return services->readVolumeUsage(reading); },
      [disk, generation, rebuild](DiskLedger::APFSReading fresh) {
        // Stored even when the generation is outdated, so the next refresh has a usage to start
        // from.
        disk->setVolumeUsage(fresh);
        if (disk->ledgerGeneration() != generation || !disk->volume()) return;
        rebuild(fresh);
      });
}

void DiskMonitor::startMonitor() {
  // Each tick only starts the refresh, one turn of the loop later.
  QPointer<DiskState> alive(&disk_);
  // Kept in a member so that the timer's callback can call it again. Each timer fires once and
  // arms the next, whose handle replaces the old one for the destructor to cancel. The first
  // refresh comes after 60 seconds, not at the start.
  schedule_ = [this, alive] {
    disk_.setMonitor(Scheduler::main().after(kMonitorSeconds, [this, alive] {
      if (!alive) return;
      schedule_();
      Scheduler::main().after(0, [this, alive] {
        if (alive) refreshDisk();
      });
    }));
  };
  schedule_();
}

}  // namespace quillbay
