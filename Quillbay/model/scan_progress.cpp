/*
 * Reduces the separate phases to one busy flag and one fraction. The raw fraction is worked out
 * afresh from the phases, and scanProgress passes it through a floor kept in ScanState so that the
 * shown value does not fall back during a run.
 */
#include "Quillbay/model/scan_progress.h"

#include <algorithm>

#include "Quillbay/model/clean_state.h"
#include "Quillbay/model/protection_state.h"
#include "Quillbay/model/scan_state.h"

namespace quillbay {

bool isBusy(const ScanState& scan, const CleanState& clean, const ProtectionState& protection) {
  for (const Phase* phase : {&scan.scanPhase(), &clean.cleanPhase(), &scan.deepPhase(),
                             &scan.artifactPhase(), &protection.protectionPhase()}) {
    if (phase->isRunning()) return true;
  }
  return false;
}

std::optional<double> rawScanProgress(const ScanState& scan, const ProtectionState& protection) {
  if (!scan.scanPhase().isRunning() && !scan.artifactPhase().isRunning() &&
      !scan.deepPhase().isRunning() && !protection.protectionPhase().isRunning()) {
    return std::nullopt;
  }
  // A running phase without a figure of its own takes the fallback, which is half for the two
  // parts that report none.
  auto share = [](const Phase& phase, std::optional<double> fallback) {
    switch (phase.kind) {
      case Phase::Kind::done:
        return 1.0;
      case Phase::Kind::idle:
        return 0.0;
      case Phase::Kind::running:
        if (phase.progress) return *phase.progress;
        return fallback.value_or(0.0);
    }
    return 0.0;
  };
  // The weights add up to 1. With the recipe scan done, artifacts running, the deep part at 0.4
  // and protection idle, the sum is 0.25 + 0.05 + 0.22 + 0 = 0.52.
  return 0.25 * share(scan.scanPhase(), std::nullopt) + 0.10 * share(scan.artifactPhase(), 0.5) +
         0.55 * share(scan.deepPhase(), scan.deepFraction()) +
         0.10 * share(protection.protectionPhase(), 0.5);
}

std::optional<double> scanProgress(ScanState& scan, const ProtectionState& protection) {
  auto raw = rawScanProgress(scan, protection);
  if (!raw) return std::nullopt;
  // The floor only rises here; startScan puts it back to 0.
  scan.setSmartProgressFloor(std::max(scan.smartProgressFloor(), *raw));
  return scan.smartProgressFloor();
}

}  // namespace quillbay
