/*
 * Stores the disk group's values and tells QML about them. Each setter hands the new value to
 * observed::assign and emits its signal only when that returns true. The setters are independent:
 * a new volume, for example, doesn't rebuild the ledger or the forecast, which is left to the
 * callers.
 */
#include "Quillbay/model/disk_state.h"

#include "Quillbay/base/observed.h"

namespace quillbay {

void DiskState::setVolume(std::optional<VolumeStatus> value) {
  if (observed::assign(volume_, std::move(value))) emit volumeChanged();
}

void DiskState::setFreeHistory(std::vector<FreePoint> value) {
  if (observed::assign(freeHistory_, std::move(value))) emit freeHistoryChanged();
}

void DiskState::setLedger(std::optional<DiskLedger> value) {
  if (observed::assign(ledger_, std::move(value))) emit ledgerChanged();
}

void DiskState::setForecast(std::optional<SpaceForecast> value) {
  if (observed::assign(forecast_, std::move(value))) emit forecastChanged();
}

void DiskState::setSharedBytes(std::optional<std::int64_t> value) {
  if (observed::assign(sharedBytes_, std::move(value))) emit sharedBytesChanged();
}

void DiskState::setInsights(std::optional<DiskInsights> value) {
  if (observed::assign(insights_, std::move(value))) emit insightsChanged();
}

void DiskState::setVolumeUsage(std::optional<DiskLedger::APFSReading> value) {
  if (observed::assign(volumeUsage_, std::move(value))) emit volumeUsageChanged();
}

void DiskState::setAppsFolderBytes(std::optional<std::int64_t> value) {
  if (observed::assign(appsFolderBytes_, std::move(value))) emit appsFolderBytesChanged();
}

void DiskState::setLowSpaceWarned(bool value) {
  if (observed::assign(lowSpaceWarned_, value)) emit lowSpaceWarnedChanged();
}

// Emits on every call, since the number always changes. The caller keeps the returned value and
// compares it with ledgerGeneration() when its background work ends, to see whether a newer
// rebuild has started.
std::int64_t DiskState::raiseLedgerGeneration() {
  ++ledgerGeneration_;
  emit ledgerGenerationChanged();
  return ledgerGeneration_;
}

}  // namespace quillbay
