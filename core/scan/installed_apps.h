// Installed applications: the application bundles in the application folders and the
// Flatpak applications of the user and system installations, each with its identifier,
// version, allocated size and last use (InstalledApp), and whether one of them runs now. The
// inventory keeps no state and every call reads the disk anew; all functions are thread-safe.
// Leftovers in the user's Library are in app_leftovers.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/dates.h"
#include "core/scan/disk_usage.h"
#include "core/vocabulary/recipe.h"

namespace quillbay {

// One installed application. A plain value, identified by its bundle path; equality
// covers every field.
struct InstalledApp {
  std::filesystem::path url;           // the bundle
  std::string name;                    // the bundle's file name without ".app"
  std::string bundleID;                // never empty
  std::string version;                 // CFBundleShortVersionString, or empty
  std::int64_t bytes = 0;              // allocated size, 0 when not measured
  std::optional<Date> lastUsed;        // never known on this platform
  bool isAppStore = false;             // holds an App Store receipt
  bool isApple = false;                // identifier begins with "com.apple."
  std::vector<FindingItem> leftovers;  // empty until the caller looks them up

  // Builds the record of the bundle at `url` with its measure, or nothing when `url` is no
  // bundle folder or its Contents/Info.plist gives no non-empty CFBundleIdentifier.
  static std::optional<InstalledApp> make(const std::filesystem::path& url,
                                          const DiskUsage::Measure& measure);

  // Builds the record of the Flatpak application folder "<installation>/app/<id>" with its
  // measure: the id as identifier, the exported desktop entry's Name (else the id's last
  // part), the metainfo's newest release as version, App Store meaning "installed from the
  // flathub remote". Nothing when the folder's name is no application id.
  static std::optional<InstalledApp> makeFlatpak(const std::filesystem::path& url,
                                                 const DiskUsage::Measure& measure);

  // The bundle's path.
  std::string id() const { return url.string(); }
  // Sum of the leftovers' bytes; 0 without leftovers.
  std::int64_t leftoverBytes() const;
  // bytes plus leftoverBytes().
  std::int64_t totalBytes() const { return bytes + leftoverBytes(); }

  bool operator==(const InstalledApp&) const = default;
};

namespace AppInventory {

// "/Applications", "/Applications/Utilities" and home's "Applications", in that order.
std::vector<std::filesystem::path> applicationRoots(const std::filesystem::path& home);

// The applications in applicationRoots(home), then the Flatpak applications of the user
// installation and of the system one (platform::flatpakInstallations, ids in sorted order),
// largest bytes first (discovery order when sizes are not measured, all bytes then 0).
// Missing or unreadable folders and folders that are no bundle with an identifier
// contribute nothing; never fails.
std::vector<InstalledApp> installedApps(const std::filesystem::path& home, bool measuringSizes);

// The same over the given roots, searched in order: bundles directly in a root, then
// bundles one level down in its other folders (not hidden ones, not "Utilities", and not
// those whose name begins with "uninstall" in any case).
std::vector<InstalledApp> installedAppsIn(const std::vector<std::filesystem::path>& roots,
                                          bool measuringSizes);

// When the application was last used. This platform records no such date: always nothing.
std::optional<Date> lastUsed(const std::filesystem::path& url);

// True when a running application of the current user has exactly app's bundle identifier.
// An unreadable process table reads as false.
bool isRunning(const InstalledApp& app);

// Stable sort by bytes, largest first: equal sizes keep their order.
void sortByBytes(std::vector<InstalledApp>& apps);
void sortByBytes(std::vector<FindingItem>& items);

}  // namespace AppInventory
}  // namespace quillbay

template <>
struct std::hash<quillbay::InstalledApp> {
  std::size_t operator()(const quillbay::InstalledApp& app) const noexcept;
};
