// What this system lacks that the catalogue and the readers still know of. Recipes, fields
// and readers stay as they are (the JSON output and the tool server report every one); what
// a person reads leaves out what can find nothing here. Constant tables; thread-safe.
#pragma once

#include <string_view>

namespace quillbay::platform {

// True for a recipe whose folders, tools and apps exist only on macOS (Xcode, simulators,
// device software files and deltas, browser code-signing clones, ~/Library/Logs, macOS
// installers, Mail): it can find nothing here.
bool recipeFindsNothingHere(std::string_view recipeID);

// Readers this system gives nothing to: purgeable space, local snapshots, the sleep image
// and device backups. Their lines, rows and sections are not shown.
inline constexpr bool kHasPurgeableSpace = false;
inline constexpr bool kHasLocalSnapshots = false;
inline constexpr bool kHasSleepImage = false;
inline constexpr bool kHasDeviceBackups = false;

}  // namespace quillbay::platform
