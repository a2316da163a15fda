// OrphanAppDataProvider: what applications that are no longer installed left in the user's
// Library (settings, caches, saved state, cookies, web storage, logs, containers). Its scan
// groups the Library entries named by a bundle identifier by that identifier and offers the
// identifiers no installed or running application accounts for; its clean moves an item's
// entries to the Trash through the trash log. A value without state: thread-safe.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/scan/item_labels.h"
#include "core/scan/scan_context.h"
#include "core/vocabulary/cleanup_provider.h"

namespace quillbay {

class OrphanAppDataProvider final : public CleanupProvider {
 public:
  // The folders of home's Library that are searched, in this order.
  static constexpr std::array<std::string_view, 10> libraryFolders{
      "Application Support", "Caches", "Preferences", "Saved Application State",
      "HTTPStorages",        "WebKit", "Logs",        "Containers",
      "Application Scripts", "Cookies"};

  // The first parts a bundle identifier may start with (compared in lower case).
  static constexpr std::array<std::string_view, 19> knownTopLevelDomains{
      "com", "org", "net", "io", "app", "dev",  "co", "de", "jp", "me",
      "ai",  "us",  "uk",  "cn", "fr",  "info", "so", "tv", "ru"};

  // One item per orphaned identifier whose places together take more than 65,535 bytes and
  // of which nothing changed in the 30 days before context.now; largest first. Containers
  // are searched only with context.fullDiskAccess. After the Library folders, the Flatpak
  // data folders "~/.var/app/<id>" count as one more, searched only when every Flatpak
  // installation could be read. Unreadable folders add nothing. Never throws.
  Finding scan(const Recipe& recipe, const ScanContext& context) const override;

  // For each item, moves the paths of its token (one per line) to the Trash through
  // TrashLog::shared(), each record labelled trashLabel(item), after the safety guard
  // allowed the path. A refused or link-reached path maps to "Protected" under its own
  // path; a failed move maps the item's id to the error's text, while the item's other
  // paths still move. An empty map means everything went. Never throws.
  std::map<std::string, std::string> clean(
      const std::vector<FindingItem>& items, const ScanContext& context,
      const std::function<void(const std::string&)>& progress) const override;

  // The bundle identifier a Library entry name stands for ("com.example.app.plist" gives
  // "com.example.app", case kept), or nothing: at least three dot-separated parts of letters,
  // digits, "-" (and "_" after the first), the first one a known top-level domain.
  static std::optional<std::string> bundleID(std::string_view fileName);

  // The first two dot-separated parts of the identifier, lowercased ("com.example"); fewer
  // parts give fewer, an empty identifier the empty text.
  static std::string developerKey(std::string_view bundleID);

  // Whether the identifier's data may be offered: not Apple's, a group container's or the
  // Swift toolchain's; no running identifier is a text prefix of it or has it as one (in
  // lower case); no installed application shares its developer key; and isInstalled is
  // false (asked through locate).
  static bool isOrphan(std::string_view bundleID, const std::set<std::string>& runningBundleIDs,
                       const std::set<std::string>& installedDeveloperKeys,
                       const AppLocator& locate = locateApplication);

  // True when an application with this bundle identifier is known to the system (an
  // application folder holds its bundle); false otherwise, also when nothing can be read.
  static bool isInstalled(std::string_view bundleID, const AppLocator& locate = locateApplication);

  // The item's label followed by " leftovers": the label of the item's trash log records.
  static std::string trashLabel(const FindingItem& item);
};

}  // namespace quillbay
