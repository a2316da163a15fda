// Uninstalling an application: its bundle and the leftovers the user picked go to the Trash,
// each through the shared trash log so that it can be put back, after the safety guard has
// judged every one of them. Keeps no state; safe to call from several threads as far as the
// file system allows (the trash log serialises its own file access).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/scan/installed_apps.h"
#include "core/scan/safety_guard.h"
#include "core/vocabulary/recipe.h"

namespace quillbay::AppInventory {

// Why a Flatpak application of the system installation stays installed.
inline constexpr std::string_view kSystemFlatpakText =
    "Installed for all users — remove it with your software centre or `flatpak uninstall "
    "--system`.";

// Why the data of a Flatpak application stays when `flatpak uninstall` exited 0 and yet the
// application is still deployed; the tool's last line follows after ": " when it said one.
inline constexpr std::string_view kFlatpakStillInstalledText =
    "Still installed after `flatpak uninstall`";

// Moves app's bundle, then the url of each leftover that has one (in the given order; those
// without a url are ignored), to the Trash one item at a time through
// TrashLog::shared()->moveToTrash, after SafetyGuard::check has passed every one of them
// (all are judged before anything moves). Returns the map from the path of each item that
// stayed where it was to why: the guard's reason for a refused item, the move error's text
// for a failed move (a later entry for the same path replaces an earlier one). An empty map
// means that everything moved. Not errors: a refused or failed bundle (its leftovers still
// move), a move that reports no new location (counted as moved). Does not check whether the
// application runs; the caller quits it first. Never throws.
//
// A Flatpak application (platform::flatpakInstallationOf) is never moved itself: for the user
// installation `flatpak uninstall --user --noninteractive <id>` removes it, and only when
// that succeeds and the installation no longer lists the application do the guard-approved
// leftovers move as above (one still listed fails with kFlatpakStillInstalledText). When it
// fails (the runner's missing-tool text included), or the application belongs to the system
// installation (kSystemFlatpakText, nothing is run), the bundle path and every approved
// leftover map to that text (the command's last line on standard error) and nothing moves.
std::map<std::string, std::string> uninstall(const InstalledApp& app,
                                             const std::vector<FindingItem>& leftovers,
                                             const SafetyGuard& safety);

}  // namespace quillbay::AppInventory
