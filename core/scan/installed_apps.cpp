/*
 * Gathers candidate folders, measures them together, turns each into a record or drops it, and
 * sorts what is left by size. Bundles from the application folders come first and Flatpak folders
 * after them, and one index ties a candidate to its measure and tells which of the two builders
 * reads it. A candidate is only judged by its contents in its builder, so the gathering steps may
 * pass on folders that turn out to be no application. Unreadable folders and files lead to fewer
 * records or emptier fields, not to an error for the caller.
 */
#include "core/scan/installed_apps.h"

#include <algorithm>
#include <system_error>

#include "core/platform/flatpak.h"
#include "core/platform/folder_listing.h"
#include "core/platform/hash_combine.h"
#include "core/platform/plist.h"
#include "core/platform/running_apps.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;

bool isAppName(const std::string& name) {
  return name.ends_with(".app");
}

// Cuts the name to the nine letters of "uninstall" before lowering it, so "Uninstaller.app" is
// recognized and a shorter name simply compares unequal. Only A to Z are lowered, which keeps the
// result independent of the locale.
bool beginsWithUninstall(const std::string& name) {
  std::string lower = name.substr(0, 9);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower == "uninstall";
}

// Goes through each root's names twice so that bundles directly in a root come before those in its
// subfolders. This discovery order survives in the final list wherever sizes are equal.
std::vector<fs::path> candidateBundles(const std::vector<fs::path>& roots) {
  std::vector<fs::path> candidates;
  for (const fs::path& root : roots) {
    std::vector<std::string> names = platform::sortedListNames(root);
    for (const std::string& name : names) {
      if (isAppName(name)) candidates.push_back(root / name);
    }
    for (const std::string& name : names) {
      // A bundle is not searched for bundles nested inside it. "Utilities" is skipped because
      // applicationRoots names that folder as a root of its own; searching it here too would list
      // its applications twice.
      if (isAppName(name) || name.starts_with('.') || name == "Utilities") continue;
      std::error_code error;
      fs::path folder = root / name;
      if (!fs::is_directory(folder, error)) continue;
      for (const std::string& inner : platform::sortedListNames(folder)) {
        // The uninstaller test applies only at this level; one lying directly in a root is still a
        // candidate.
        if (isAppName(inner) && !beginsWithUninstall(inner)) candidates.push_back(folder / inner);
      }
    }
  }
  return candidates;
}

std::vector<fs::path> flatpakFolders(const fs::path& home) {
  std::vector<fs::path> folders;
  for (const platform::FlatpakInstallation& installation : platform::flatpakInstallations(home)) {
    for (const std::string& id :
         platform::flatpakAppIDs(installation).value_or(std::vector<std::string>{}))
      folders.push_back(installation.apps / id);
  }
  return folders;
}

std::vector<InstalledApp> buildApps(std::vector<fs::path> bundles, std::vector<fs::path> flatpaks,
                                    bool measuringSizes) {
  // Taken before the move below empties `bundles`; indexes under this count are bundles, the rest
  // Flatpak folders.
  const std::size_t bundleCount = bundles.size();
  std::vector<fs::path> candidates = std::move(bundles);
  candidates.insert(candidates.end(), std::make_move_iterator(flatpaks.begin()),
                    std::make_move_iterator(flatpaks.end()));
  // Without measuring, a default measure per candidate keeps both vectors the same length, so the
  // loop can use one index for both.
  std::vector<DiskUsage::Measure> measures =
      measuringSizes ? DiskUsage::measureAll(candidates, [] { return false; })
                     : std::vector<DiskUsage::Measure>(candidates.size());
  std::vector<InstalledApp> apps;
  for (size_t i = 0; i < candidates.size(); ++i) {
    auto app = i < bundleCount ? InstalledApp::make(candidates[i], measures[i])
                               : InstalledApp::makeFlatpak(candidates[i], measures[i]);
    if (app) apps.push_back(std::move(*app));
  }
  AppInventory::sortByBytes(apps);
  return apps;
}

}  // namespace

std::optional<InstalledApp> InstalledApp::make(const fs::path& url,
                                               const DiskUsage::Measure& measure) {
  std::error_code error;
  if (!fs::is_directory(url, error)) return std::nullopt;
  // A missing or unreadable Info.plist becomes an empty value and so ends at the identifier test
  // below.
  platform::PlistValue info =
      platform::readPlist(url / "Contents" / "Info.plist").value_or(platform::PlistValue());
  std::optional<std::string> bundleID = info.stringAt("CFBundleIdentifier");
  // An empty identifier would match every dotted name in the Library as a leftover.
  if (!bundleID || bundleID->empty()) return std::nullopt;

  InstalledApp app;
  app.url = url;
  app.name = url.stem().string();
  // The stem is empty when `url` ends in "/", as the last path component is then empty.
  // CFBundleDisplayName is preferred to CFBundleName.
  if (app.name.empty()) {
    app.name = info.stringAt("CFBundleDisplayName")
                   .value_or(info.stringAt("CFBundleName").value_or(url.stem().string()));
  }
  app.bundleID = *bundleID;
  app.version = info.stringAt("CFBundleShortVersionString").value_or("");
  app.bytes = measure.allocated;
  app.lastUsed = AppInventory::lastUsed(url);
  // The overload with an error code does not throw: a receipt that cannot be checked counts as
  // absent.
  app.isAppStore = fs::exists(url / "Contents" / "_MASReceipt" / "receipt", error);
  // The closing dot matters: "com.applesauce.jar" is not Apple's.
  app.isApple = app.bundleID.starts_with("com.apple.");
  return app;
}

std::optional<InstalledApp> InstalledApp::makeFlatpak(const fs::path& url,
                                                      const DiskUsage::Measure& measure) {
  const std::string id = url.filename().string();
  if (!platform::isFlatpakAppID(id)) return std::nullopt;
  const platform::FlatpakAppDetails details = platform::flatpakAppDetails(url, id);
  InstalledApp app;
  app.url = url;
  // For "org.gnome.Maps" the last dot is at 9, so the text from 10 on, "Maps", is the name.
  // Without a dot, npos + 1 wraps to 0 and the whole id is used.
  app.name = details.name.empty() ? id.substr(id.rfind('.') + 1) : details.name;
  app.bundleID = id;
  app.version = details.version;
  app.bytes = measure.allocated;
  app.lastUsed = std::nullopt;
  // Flathub is the store Flatpak applications come from; other remotes are like downloads.
  app.isAppStore = details.origin == "flathub";
  app.isApple = false;
  return app;
}

std::int64_t InstalledApp::leftoverBytes() const {
  std::int64_t total = 0;
  for (const FindingItem& item : leftovers) total += item.bytes;
  return total;
}

namespace AppInventory {

std::vector<fs::path> applicationRoots(const fs::path& home) {
  return {"/Applications", "/Applications/Utilities", home / "Applications"};
}

std::vector<InstalledApp> installedApps(const fs::path& home, bool measuringSizes) {
  return buildApps(candidateBundles(applicationRoots(home)), flatpakFolders(home), measuringSizes);
}

// Passes no Flatpak folders, so the result depends on the given roots alone.
std::vector<InstalledApp> installedAppsIn(const std::vector<fs::path>& roots, bool measuringSizes) {
  return buildApps(candidateBundles(roots), {}, measuringSizes);
}

std::optional<Date> lastUsed(const fs::path&) {
  return std::nullopt;
}

// Compares identifiers, not paths: with two copies of one application installed, both read as
// running while either runs.
bool isRunning(const InstalledApp& app) {
  return platform::runningBundleIDs().contains(app.bundleID);
}

// The comparison must stay a strict ">", since the sort requires that equal elements are not
// ordered before each other. Sizes 5, 9, 5 become 9, 5, 5 with the two fives in their old order.
void sortByBytes(std::vector<InstalledApp>& apps) {
  std::stable_sort(apps.begin(), apps.end(),
                   [](const InstalledApp& a, const InstalledApp& b) { return a.bytes > b.bytes; });
}

void sortByBytes(std::vector<FindingItem>& items) {
  sortByBytesDescending(items);
}

}  // namespace AppInventory
}  // namespace quillbay

// Mixes in the fields that equality compares, so equal records get equal hashes. A field that
// equality ignores must not be added here, or equal records could hash differently.
std::size_t std::hash<quillbay::InstalledApp>::operator()(
    const quillbay::InstalledApp& app) const noexcept {
  std::size_t seed = 0;
  quillbay::platform::hashCombine(seed, std::filesystem::hash_value(app.url));
  quillbay::platform::hashCombine(seed, std::hash<std::string>{}(app.name));
  quillbay::platform::hashCombine(seed, std::hash<std::string>{}(app.bundleID));
  quillbay::platform::hashCombine(seed, std::hash<std::string>{}(app.version));
  quillbay::platform::hashCombine(seed, std::hash<std::int64_t>{}(app.bytes));
  // A missing date counts as 0 and may collide with the epoch itself; that is harmless, as
  // equality still tells them apart.
  quillbay::platform::hashCombine(seed, app.lastUsed ? std::hash<quillbay::Date::rep>{}(
                                                           app.lastUsed->time_since_epoch().count())
                                                     : 0);
  quillbay::platform::hashCombine(seed, std::hash<bool>{}(app.isAppStore));
  quillbay::platform::hashCombine(seed, std::hash<bool>{}(app.isApple));
  for (const quillbay::FindingItem& item : app.leftovers) {
    quillbay::platform::hashCombine(seed, std::hash<quillbay::FindingItem>{}(item));
  }
  return seed;
}
