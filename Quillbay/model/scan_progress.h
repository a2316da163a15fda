// What the scan and clean phases add up to: whether the model is busy, and the whole scan's
// weighted progress that the overview and the pill show. Main thread only.
#pragma once

#include <optional>

namespace quillbay {

class CleanState;
class ProtectionState;
class ScanState;

// Whether a scan part or a clean runs (the duplicate search and the apps reading do not
// count).
bool isBusy(const ScanState& scan, const CleanState& clean, const ProtectionState& protection);
// The whole scan's weighted progress; nothing while none of the four parts runs.
std::optional<double> rawScanProgress(const ScanState& scan, const ProtectionState& protection);
// rawScanProgress held at its highest value of the run: each read raises
// smartProgressFloor to the raw value and returns the floor.
std::optional<double> scanProgress(ScanState& scan, const ProtectionState& protection);

}  // namespace quillbay
