// The disk monitor's refresh with its two alerts, and the disk ledger.
#include "Quillbay/model/activity_log.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/model/async.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/model/observed.h"
#include "core/disk/history_store.h"
#include "core/platform/defaults.h"
#include "core/platform/launch_args.h"
#include "core/protection/demo_data.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {

namespace {

constexpr double kPointInterval = 1800;
// Used both to build the forecast and to decide whether it deserves an alert.
constexpr double kForecastWindowDays = 14;
constexpr double kAlertSeconds = 8;
// Keeps the time of the last forecast alert in the user defaults, so it carries over to the next
// launch.
constexpr const char* kForecastAlertKey = "forecastAlertAt";

// A missing, non-text or unparsable value counts as no earlier alert.
std::optional<Date> lastForecastAlert() {
  auto value = platform::DefaultsStore::standard().object(kForecastAlertKey);
  if (!value || !value->is_string()) return std::nullopt;
  return parseIso8601(value->get<std::string>());
}

}  // namespace

void AppModel::refreshDisk() {
  if (isDemo()) {
    setVolume(DemoData::volume());
    setForecast(DemoData::forecast());
    return;
  }
  if (!services_) return;
  auto reading = services_->readVolume();
  // A failed reading leaves the last volume, history and forecast standing.
  if (!reading) return;
  setVolume(*reading);
  // Recorded before the history is read back, so the forecast below can take this reading into
  // account.
  store_->recordFreeSpace(*reading, kPointInterval);
  setFreeHistory(store_->freeSpaceHistory());

  std::int64_t threshold = thresholdBytes();
  Date now = services_->now();
  std::vector<SpaceForecast::Point> points;
  points.reserve(freeHistory_.size());
  for (const auto& point : freeHistory_) points.push_back({point.date, point.free});
  setForecast(SpaceForecast::make(points, threshold, now, kForecastWindowDays));
  auto lastAlert = lastForecastAlert();

  std::int64_t free = reading->free;
  if (free < threshold) {
    // While something runs the flag stays unset, so the warning is put off to a later refresh, not
    // lost.
    if (!lowSpaceWarned_ && !isBusy()) {
      setLowSpaceWarned(true);
      flash(IslandActivity::alert("Space is running low",
                                  ByteFormat::string(free) + " left \u00b7 tap to clean up"),
            kAlertSeconds);
      return;
    }
  } else if (!isBusy() && !platform::launchValue("--snapshots") && forecast_ &&
             forecast_->shouldAlert(lastAlert, now, kForecastWindowDays)) {
    if (auto runway = forecast_->runwayText()) {
      // Stored only once there is a text to show, so a forecast without one does not count as an
      // alert.
      platform::DefaultsStore::standard().set(kForecastAlertKey, toIso8601(now));
      // A shrinking disk has a negative rate: -2,000,000,000 bytes a day is reported as a loss of
      // 2,000,000,000.
      auto loss = static_cast<std::int64_t>(-forecast_->bytesPerDay);
      std::string detail = "Shrinking about " + ByteFormat::string(loss) + " a day";
      if (!grew_.empty()) detail += " \u00b7 " + std::string(grew_.front().name()) + " grew most";
      flash(IslandActivity::alert(*runway, detail), kAlertSeconds);
      if (log_)
        log_->add(ActivityEntry::Kind::warning, *runway + " \u2014 " + forecast_->summary());
    }
  }
  // The warning is re-armed only above one and a half times the threshold: with 20 GB, above 30
  // GB. Free space hovering around 20 GB therefore warns once. The wide type keeps the
  // multiplication from overflowing.
  if (static_cast<__int128>(threshold) * 3 / 2 < free) setLowSpaceWarned(false);
}

// Works in two steps: a ledger from the last APFS reading at once, if there is one, then another
// when a fresh reading arrives.
void AppModel::refreshLedger() {
  if (isDemo()) {
    setLedger(DemoData::ledger());
    return;
  }
  if (!volume_ || !services_) return;
  // Evaluated at each call, so the later ledger uses the deep scan result present at that time.
  auto homeBytes = [this]() -> std::optional<std::int64_t> {
    if (deep_) return deep_->root.bytes;
    return std::nullopt;
  };
  if (apfsReading_) {
    setLedger(DiskLedger(*volume_, *apfsReading_, homeBytes(), appsFolderBytes_, sharedBytes_));
  }
  ++ledgerGeneration_;
  emit ledgerGenerationChanged();
  // Marks this request. If call 5 starts while call 4 is still reading, the result of 4 finds the
  // counter at 5 and builds no ledger.
  std::int64_t generation = ledgerGeneration_;
  // The work gets copies of the reading and the services pointer, so it does not touch the model's
  // fields.
  VolumeStatus reading = *volume_;
  CoreServices* services = services_;
  Async::run(
      this, [services, reading] { return services->readAPFS(reading); },
      [this, generation, homeBytes](DiskLedger::APFSReading fresh) {
        // Kept even when the request is outdated, so the next call can start from it.
        setApfsReading(fresh);
        if (ledgerGeneration_ != generation || !volume_) return;
        setLedger(DiskLedger(*volume_, fresh, homeBytes(), appsFolderBytes_, sharedBytes_));
      });
}

}  // namespace quillbay
