// Which folder the application's stores use this launch: the "appdata" subfolder of a
// "--snapshots" folder, the temporary demo folder with "--demo", otherwise the stores'
// own default (the data folder). Pure lookups of the launch arguments and environment.
#pragma once

#include <filesystem>
#include <optional>

namespace quillbay::DataFolder {

// The folder chosen by a launch switch, or nothing when the stores keep their default.
std::optional<std::filesystem::path> chosen();
// chosen(), else the data folder (AppSupport::directory()).
std::filesystem::path effective();
// $TMPDIR/quillbay-demo (else /tmp/quillbay-demo).
std::filesystem::path demoFolder();

}  // namespace quillbay::DataFolder
