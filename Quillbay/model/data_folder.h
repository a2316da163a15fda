// Which folder the application's stores use this launch: the "appdata" subfolder of a
// "--snapshots" folder, the demo's private folder with "--demo", otherwise the stores' own
// default (the data folder); and where its settings live: a demo run keeps its user defaults
// and login item in the demo's folder too. Lookups of the launch switches main() parsed and of
// the environment; the demo's folder is made on first use.
#pragma once

#include <filesystem>
#include <optional>

#include "Quillbay/base/launch_options.h"

namespace quillbay::DataFolder {

// The folder chosen by a launch switch, or nothing when the stores keep their default.
std::optional<std::filesystem::path> chosen(const LaunchOptions& launch);
// chosen(), else the data folder (AppSupport::directory()).
std::filesystem::path effective(const LaunchOptions& launch);
// The demo's folder, only the user's: "quillbay-demo" in $XDG_RUNTIME_DIR, made 0700 (an
// entry there that is not a folder of this user's own is never used), else a fresh folder
// made by mkdtemp in $TMPDIR (else /tmp), else "demo" in the data folder. The same folder for
// as long as the process runs with the same two variables. Thread-safe.
std::filesystem::path demoFolder();

// "config" in the demo's folder: where a demo run keeps its settings and login item.
std::filesystem::path demoSettingsFolder();
// The folder standing in for the config folder this launch: demoSettingsFolder() with
// "--demo", nothing otherwise (the user's own).
std::optional<std::filesystem::path> settingsFolder(const LaunchOptions& launch);
// Moves the application's user defaults to settingsFolder() for the rest of the process, when
// there is one; main() calls it before anything reads a setting. Returns whether it moved them.
bool keepSettingsApart(const LaunchOptions& launch);

}  // namespace quillbay::DataFolder
