/*
 * Gathers the paths an application left behind and turns them into measured items; it removes
 * nothing itself. Separate rules (bundle identifier, application name, group container, Flatpak
 * id) feed one shared set of paths. The set is then measured in a single batch, and each result
 * becomes an item with a label and a shortened path.
 */
#include "core/scan/app_leftovers.h"

#include <algorithm>
#include <set>
#include <string>
#include <system_error>

#include "core/platform/file_name.h"
#include "core/platform/file_status.h"
#include "core/platform/flatpak.h"
#include "core/platform/folder_listing.h"
#include "core/platform/paths.h"
#include "core/platform/text.h"
#include "core/scan/disk_usage.h"
#include "core/scan/item_labels.h"

namespace quillbay::AppInventory {
namespace {

namespace fs = std::filesystem;

// Searching resumes at the cut, so "a.plist.plist" becomes "a". `part` must not be empty: an empty
// part is found again at the same place and the loop would not end.
void removeAll(std::string& text, std::string_view part) {
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) {
    text.erase(at, part.size());
  }
}

}  // namespace

bool matchesBundleID(std::string_view entryName, std::string_view bundleID) {
  std::string stripped(entryName);
  removeAll(stripped, ".plist");
  removeAll(stripped, ".savedState");
  removeAll(stripped, ".binarycookies");
  if (stripped == bundleID) return true;
  // The length test comes first so that the index below stays in range. For "com.foo.app", the
  // entry "com.foo.app.helper" matches, but "com.foo.application" does not, as its character 11 is
  // "l" and not a dot.
  return stripped.size() > bundleID.size() && stripped.starts_with(bundleID) &&
         stripped[bundleID.size()] == '.';
}

std::vector<FindingItem> leftovers(const InstalledApp& app, const fs::path& home) {
  const fs::path library = home / "Library";
  const std::string& bundleID = app.bundleID;
  // Ordered and unique: a path reached by two rules is measured once, in path order.
  std::set<std::string> paths;
  // An empty identifier would match every entry whose name starts with a dot, so applications
  // without one skip this rule.
  if (!bundleID.empty()) {
    for (std::string_view folder : leftoverFolders) {
      fs::path parent = library / folder;
      for (const std::string& name : platform::listNames(parent)) {
        if (matchesBundleID(name, bundleID)) paths.insert((parent / name).string());
      }
    }
  }
  // A name with a "/" could reach outside the Library; no folder can be named like that.
  if (platform::characterCount(app.name) > 3 && platform::isPlainFileName(app.name)) {
    for (std::string_view folder : nameFolders) {
      fs::path candidate = library / folder / app.name;
      std::error_code error;
      // The error code overload reports a failed lookup as false instead of throwing, so an
      // unreadable folder adds nothing.
      if (fs::exists(candidate, error)) paths.insert(candidate.string());
    }
  }
  if (!bundleID.empty()) {
    fs::path groups = library / "Group Containers";
    // The leading dot makes the match start at a name part: "AB12.com.foo.app" fits the identifier
    // "com.foo.app", while "AB12com.foo.app" does not.
    const std::string suffix = "." + bundleID;
    const std::string group = "group." + bundleID;
    for (const std::string& name : platform::listNames(groups)) {
      if (name.ends_with(suffix) || name == group) paths.insert((groups / name).string());
    }
  }

  if (platform::flatpakInstallationOf(app.url, home)) {
    // The folder's name, which flatpakInstallationOf checked to be an id (one plain name).
    const std::string id = app.url.lexically_normal().filename().string();
    const fs::path data = platform::dataHome();
    const fs::path config = platform::configHome();
    for (const fs::path& candidate :
         {home / ".var" / "app" / id, data / "applications" / (id + ".desktop"),
          config / "autostart" / (id + ".desktop")}) {
      if (platform::linkStatus(candidate)) paths.insert(candidate.string());
    }
  }

  std::vector<fs::path> urls(paths.begin(), paths.end());
  std::vector<DiskUsage::Measure> measures = DiskUsage::measureAll(urls, [] { return false; });
  const std::string homeText = home.string();
  std::vector<FindingItem> items;
  items.reserve(urls.size());
  // measures[i] belongs to urls[i], so neither list may be reordered before the items are built;
  // sorting has to wait until after this loop.
  for (size_t i = 0; i < urls.size(); ++i) {
    const fs::path& url = urls[i];
    std::string path = url.string();
    std::string label =
        url.parent_path().filename().string() + " \u203a " + url.filename().string();
    items.push_back(FindingItem{path, url, std::move(label), tildePath(path, homeText),
                                measures[i].allocated, measures[i].newestModification,
                                std::nullopt});
  }
  sortByBytes(items);
  return items;
}

}  // namespace quillbay::AppInventory
