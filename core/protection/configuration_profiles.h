// Configuration profiles: the managed browser policy files that no installed package
// ships, which is how something can change a browser's settings behind the user's back.
// Each is identified by its path. Stateless; blocking file reads; thread-safe.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/package_database.h"

namespace quillbay::ProtectionScanner {

// Folders (below the system root) whose every file a Chromium-family browser applies as
// mandatory policy.
inline constexpr std::array<std::string_view, 6> kManagedPolicyFolders{
    "etc/opt/chrome/policies/managed",       "etc/chromium/policies/managed",
    "etc/chromium-browser/policies/managed", "etc/brave/policies/managed",
    "etc/opt/edge/policies/managed",         "etc/opt/vivaldi/policies/managed"};

// Firefox's policy files (below the system root).
inline constexpr std::array<std::string_view, 4> kFirefoxPolicyFiles{
    "etc/firefox/policies/policies.json", "usr/lib/firefox/distribution/policies.json",
    "usr/lib64/firefox/distribution/policies.json",
    "usr/lib/firefox-esr/distribution/policies.json"};

// The paths of the policy files on this machine that no installed package lists: the
// managed folders' visible regular files (links followed) in folder order, names sorted
// within a folder, then Firefox's. Never fails: what cannot be listed counts as empty.
std::vector<std::string> configurationProfiles();

// The same below `systemRoot`, owners looked up in `packages`. The paths returned include
// `systemRoot`.
std::vector<std::string> configurationProfiles(const std::filesystem::path& systemRoot,
                                               const platform::PackageDatabase& packages);

}  // namespace quillbay::ProtectionScanner
