// Application leftovers: what an application keeps in the user's Library (settings, caches,
// containers, saved state, cookies, logs, launch agents), found by its bundle identifier
// and, for a few folders, by its name. Reads the disk anew on every call; thread-safe.
#pragma once

#include <array>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/scan/installed_apps.h"
#include "core/vocabulary/recipe.h"

namespace quillbay::AppInventory {

// The folders of ~/Library whose entries are matched by bundle identifier.
inline constexpr std::array<std::string_view, 11> leftoverFolders{"Application Support",
                                                                  "Caches",
                                                                  "Containers",
                                                                  "HTTPStorages",
                                                                  "WebKit",
                                                                  "Logs",
                                                                  "Saved Application State",
                                                                  "Preferences",
                                                                  "Application Scripts",
                                                                  "Cookies",
                                                                  "LaunchAgents"};

// The folders of ~/Library in which a folder named exactly like the application counts.
inline constexpr std::array<std::string_view, 3> nameFolders{"Application Support", "Caches",
                                                             "Logs"};

// Whether a Library entry name belongs to the bundle identifier: the name with every
// ".plist", then ".savedState", then ".binarycookies" removed equals the identifier or
// begins with it followed by ".".
bool matchesBundleID(std::string_view entryName, std::string_view bundleID);

// The application's leftovers below home's Library, each path once, measured, largest
// bytes first (equal sizes in ascending path order). A Flatpak application's leftovers also
// are its data folder "~/.var/app/<id>" and its "<id>.desktop" in the user's applications
// and autostart folders ($XDG_DATA_HOME/applications, $XDG_CONFIG_HOME/autostart), when
// present. Labels read "<folder> › <name>"; details are the paths with home shortened to
// "~". Missing or unreadable folders contribute nothing; an empty list is a valid answer.
// Never fails.
std::vector<FindingItem> leftovers(const InstalledApp& app, const std::filesystem::path& home);

}  // namespace quillbay::AppInventory
