// Which folder the application's stores use this launch: the "appdata" subfolder of a
// "--snapshots" folder, the demo's private folder with "--demo", otherwise the stores' own
// default (the data folder). Lookups of the launch arguments and environment; the demo's
// folder is made on first use.
#pragma once

#include <filesystem>
#include <optional>

namespace quillbay::DataFolder {

// The folder chosen by a launch switch, or nothing when the stores keep their default.
std::optional<std::filesystem::path> chosen();
// chosen(), else the data folder (AppSupport::directory()).
std::filesystem::path effective();
// The demo's folder, only the user's: "quillbay-demo" in $XDG_RUNTIME_DIR, made 0700 (an
// entry there that is not a folder of this user's own is never used), else a fresh folder
// made by mkdtemp in $TMPDIR (else /tmp), else "demo" in the data folder. The same folder for
// as long as the process runs with the same two variables. Thread-safe.
std::filesystem::path demoFolder();

}  // namespace quillbay::DataFolder
