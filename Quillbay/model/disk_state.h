// The disk state group of the App model: the free-space reading and timeline, the ledger
// and its inputs, the forecast and the low-space flag. QML reads it as App.disk. The disk
// monitor (disk_monitor.h) writes it. Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <cstdint>
#include <optional>
#include <vector>

#include "Quillbay/base/scheduler.h"
#include "core/disk/disk_insights.h"
#include "core/disk/disk_ledger.h"
#include "core/disk/free_point.h"
#include "core/disk/space_forecast.h"
#include "core/platform/volume_status.h"

namespace quillbay {

class DiskState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("a group of the App model")

 public:
  using QObject::QObject;
  const std::optional<VolumeStatus>& volume() const { return volume_; }
  void setVolume(std::optional<VolumeStatus> value);
  const std::vector<FreePoint>& freeHistory() const { return freeHistory_; }
  void setFreeHistory(std::vector<FreePoint> value);
  const std::optional<DiskLedger>& ledger() const { return ledger_; }
  void setLedger(std::optional<DiskLedger> value);
  const std::optional<SpaceForecast>& forecast() const { return forecast_; }
  void setForecast(std::optional<SpaceForecast> value);
  const std::optional<std::int64_t>& sharedBytes() const { return sharedBytes_; }
  const std::optional<DiskInsights>& insights() const { return insights_; }
  // Raised by one on each ledger rebuild (raiseLedgerGeneration).
  std::int64_t ledgerGeneration() const { return ledgerGeneration_; }
  const std::optional<DiskLedger::APFSReading>& volumeUsage() const { return volumeUsage_; }
  void setVolumeUsage(std::optional<DiskLedger::APFSReading> value);
  const std::optional<std::int64_t>& appsFolderBytes() const { return appsFolderBytes_; }
  void setAppsFolderBytes(std::optional<std::int64_t> value);
  // Written by the gathering and the demo data; public so the removal can be tried on a
  // made-up list.
  void setInsights(std::optional<DiskInsights> value);
  bool lowSpaceWarned() const { return lowSpaceWarned_; }
  void setLowSpaceWarned(bool value);
  // The ledger's next generation; notifies.
  std::int64_t raiseLedgerGeneration();
  // The disk monitor's timer; only the model's construction writes it.
  bool monitorRunning() const { return monitor_ != 0; }
  Scheduler::Handle monitor() const { return monitor_; }
  void setMonitor(Scheduler::Handle timer) { monitor_ = timer; }

 signals:
  void volumeChanged();
  void freeHistoryChanged();
  void ledgerChanged();
  void forecastChanged();
  void sharedBytesChanged();
  void insightsChanged();
  void ledgerGenerationChanged();
  void volumeUsageChanged();
  void appsFolderBytesChanged();
  void lowSpaceWarnedChanged();

 public:
  // Written by the scan run and the snapshot work.
  void setSharedBytes(std::optional<std::int64_t> value);

 private:
  std::optional<VolumeStatus> volume_;
  std::vector<FreePoint> freeHistory_;
  std::optional<DiskLedger> ledger_;
  std::optional<SpaceForecast> forecast_;
  std::optional<std::int64_t> sharedBytes_;
  std::optional<DiskInsights> insights_;
  std::int64_t ledgerGeneration_ = 0;
  std::optional<DiskLedger::APFSReading> volumeUsage_;
  std::optional<std::int64_t> appsFolderBytes_;
  bool lowSpaceWarned_ = false;
  Scheduler::Handle monitor_ = 0;
};

}  // namespace quillbay
