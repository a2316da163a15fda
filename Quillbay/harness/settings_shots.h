// The harness's two settings shots, each in a titled shot window of its own: "12-settings"
// (the settings form, 560 × 640) and "12c-connect" (the sheet that connects Claude Code,
// 560 × 430, with this run's tool path and its "Add hooks" enabled but doing nothing).
// Main thread only.
#pragma once

#include <filesystem>

#include "Quillbay/harness/snapshot_runner.h"

namespace quillbay::SettingsShots {

// Takes both shots in order, then calls `done`. Needs the main window's QML engine; without
// one (a test's bare window) nothing is taken.
void capture(const std::filesystem::path& folder, SnapshotRunner::Done done);

}  // namespace quillbay::SettingsShots
