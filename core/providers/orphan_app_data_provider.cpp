/*
 * Finds data left behind by applications that are no longer installed and moves it to the Trash.
 * scan() groups folder entries by the identifier in their names, puts each identifier through
 * isOrphan, and only then measures the places and filters them by age and size. The paths of one
 * identifier travel in the item's token, joined by line breaks; clean() splits them again, puts
 * each to the safety guard and hands the allowed ones to the trash log.
 */
#include "core/providers/orphan_app_data_provider.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "core/clean/trash_log.h"
#include "core/platform/flatpak.h"
#include "core/platform/folder_listing.h"
#include "core/platform/text.h"
#include "core/scan/disk_usage.h"
#include "core/scan/installed_apps.h"
#include "core/scan/item_labels.h"
#include "core/scan/path_standardize.h"
#include "core/scan/safety_guard.h"

namespace quillbay {

namespace {

using platform::listNames;

namespace fs = std::filesystem;

// bundleID tries these in this order, once each and case-sensitively, so
// "com.a.b.savedState.plist" loses both endings, but "com.a.b.plist.savedState" only the last.
constexpr std::array<std::string_view, 3> kSuffixes = {".plist", ".savedState", ".binarycookies"};
// Compared with a lowercased identifier, so entries here must be lowercase. The closing dot
// matters: "com.apple.mail" matches, "com.applets.x" does not.
constexpr std::array<std::string_view, 3> kNeverOffered = {"com.apple.", "group.", "org.swift."};
// 30 days of 86,400 seconds.
constexpr auto kUntouchedFor = std::chrono::seconds(2592000);
// 64 KiB; a total of exactly this size is still offered.
constexpr std::int64_t kSmallestOffered = 65536;

// Changes only A to Z, whatever the locale, and leaves the bytes of non-ASCII characters as they
// are.
std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : static_cast<char>(c);
  });
  return out;
}

bool isAsciiAlnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// ^[A-Za-z0-9-]+(\.[A-Za-z0-9_-]+)+$
bool hasIdentifierShape(std::string_view name) {
  // part counts the dots passed and length the characters since the last one. "com.my_app" passes;
  // "my_org.app" fails because an underscore needs a dot before it, "com..x" fails at the second
  // dot, and "com.x." fails at the end with length 0.
  size_t part = 0, length = 0;
  for (const char c : name) {
    if (c == '.') {
      if (length == 0) return false;
      ++part;
      length = 0;
      continue;
    }
    if (!(isAsciiAlnum(c) || c == '-' || (c == '_' && part > 0))) return false;
    ++length;
  }
  return part > 0 && length > 0;
}

// Each place by its Library folder's name; a Flatpak application's data folder, whose parent
// says only "app", by its own path, which names the application's id.
std::string placesDetail(const std::vector<std::string>& paths, const std::string& home) {
  // "/h/Library/Caches/com.a.b" shows as "Caches", while the same name below ~/.var/app shows as
  // "~/.var/app/com.a.b".
  const std::string flatpakData = home + "/.var/app/";
  std::string detail =
      std::to_string(paths.size()) + " place" + (paths.size() == 1 ? "" : "s") + " · ";
  for (size_t i = 0; i < paths.size(); ++i) {
    if (i > 0) detail += ", ";
    if (paths[i].starts_with(flatpakData)) {
      detail += "~/.var/app/" + paths[i].substr(flatpakData.size());
    } else {
      detail += fs::path(paths[i]).parent_path().filename().string();
    }
  }
  return detail;
}

// One installation that cannot be listed makes the answer false; with no installation at all it is
// true.
bool flatpakInstallationsReadable(const std::string& home) {
  for (const platform::FlatpakInstallation& installation : platform::flatpakInstallations(home)) {
    if (!platform::flatpakAppIDs(installation)) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> OrphanAppDataProvider::bundleID(std::string_view fileName) {
  std::string_view name = fileName;
  for (const std::string_view suffix : kSuffixes) {
    if (name.ends_with(suffix)) name.remove_suffix(suffix.size());
  }
  // Empty pieces are dropped, so "com..a.b" still counts three parts here; hasIdentifierShape then
  // rejects it. "com.example" has only two and stops at the next line.
  const std::vector<std::string_view> parts = platform::splitDroppingEmpty(name, '.');
  if (parts.size() < 3) return std::nullopt;
  if (!hasIdentifierShape(name)) return std::nullopt;
  const std::string first = lowered(parts.front());
  if (std::find(knownTopLevelDomains.begin(), knownTopLevelDomains.end(), first) ==
      knownTopLevelDomains.end())
    return std::nullopt;
  // The spelling is kept as found: only the domain test ignores case, so names differing in case
  // become separate identifiers.
  return std::string(name);
}

// "com.Example.App" gives "com.example". Lowercasing lets installed applications and leftover data
// match whatever their spelling.
std::string OrphanAppDataProvider::developerKey(std::string_view bundleID) {
  const std::vector<std::string_view> parts = platform::splitDroppingEmpty(bundleID, '.');
  std::string key;
  for (size_t i = 0; i < parts.size() && i < 2; ++i) {
    if (i > 0) key += '.';
    key += parts[i];
  }
  return lowered(key);
}

bool OrphanAppDataProvider::isOrphan(std::string_view bundleID,
                                     const std::set<std::string>& runningBundleIDs,
                                     const std::set<std::string>& installedDeveloperKeys,
                                     const AppLocator& locate) {
  const std::string id = lowered(bundleID);
  for (const std::string_view prefix : kNeverOffered) {
    if (id.starts_with(prefix)) return false;
  }
  // Plain text prefixes both ways: a running helper or host keeps its family's data.
  for (const std::string& running : runningBundleIDs) {
    // No dot is needed at the boundary: a running "com.a.app.helper" keeps the data of
    // "com.a.app", and so does a running "com.a.application".
    const std::string other = lowered(running);
    if (other.starts_with(id) || id.starts_with(other)) return false;
  }
  // One installed application keeps the data of its whole developer: with "com.example.one"
  // installed, "com.example.two" is not offered.
  if (installedDeveloperKeys.contains(developerKey(bundleID))) return false;
  return !isInstalled(bundleID, locate);
}

// Without a locator the answer is false, and isOrphan then rests on its other tests.
bool OrphanAppDataProvider::isInstalled(std::string_view bundleID, const AppLocator& locate) {
  return locate && locate(std::string(bundleID)).has_value();
}

std::string OrphanAppDataProvider::trashLabel(const FindingItem& item) {
  return item.label + " leftovers";
}

Finding OrphanAppDataProvider::scan(const Recipe& recipe, const ScanContext& context) const {
  // Only names are listed here; nothing is measured before the orphan test.
  std::map<std::string, std::vector<std::string>> pathsByID;
  for (const std::string_view folderName : libraryFolders) {
    if (folderName == "Containers" && !context.fullDiskAccess) continue;
    const std::string folder = context.home + "/Library/" + std::string(folderName);
    for (const std::string& name : listNames(folder)) {
      // Keyed by the identifier, not the file name, so "com.a.b" in one folder and "com.a.b.plist"
      // in another end up in the same item.
      if (auto id = bundleID(name)) pathsByID[*id].push_back(folder + "/" + name);
    }
  }
  // Flatpak applications keep everything in ~/.var/app/<id>: one more folder to search, but
  // only when every installation could be read, so that one we cannot list never makes its
  // applications' data look orphaned.
  if (flatpakInstallationsReadable(context.home)) {
    const std::string folder = context.home + "/.var/app";
    for (const std::string& name : listNames(folder)) {
      if (auto id = bundleID(name)) pathsByID[*id].push_back(folder + "/" + name);
    }
  }

  std::set<std::string> installedKeys;
  for (const InstalledApp& app : AppInventory::installedApps(context.home, false))
    installedKeys.insert(developerKey(app.bundleID));

  const Date cutOff = context.now - kUntouchedFor;
  std::vector<FindingItem> items;
  const AppLocator locate = context.applications ? ApplicationIndex::locator(context.applications)
                                                 : AppLocator(locateApplication);
  // Asked once before the loop, so every identifier is judged against the same set of running
  // applications.
  const std::set<std::string> running = context.runningApps();
  // std::map already holds the identifiers in ascending order.
  for (const auto& [id, paths] : pathsByID) {
    if (!isOrphan(id, running, installedKeys, locate)) continue;
    const std::vector<fs::path> urls(paths.begin(), paths.end());
    const std::vector<DiskUsage::Measure> measures = DiskUsage::measureAll(urls);
    const DiskUsage::Measure total = DiskUsage::combined(measures);
    const std::int64_t bytes = total.allocated;
    const std::optional<Date> newest = total.newestModification;
    // newest is taken over all places of the identifier, so one recent change in any of them holds
    // back the whole item. A time equal to cutOff is still offered.
    if (newest && *newest > cutOff) continue;
    if (bytes < kSmallestOffered) continue;
    // The token carries the full paths, one to a line, in the form clean() splits.
    FindingItem item =
        FindingItem::make("orphan:" + id, std::nullopt, id, placesDetail(paths, context.home),
                          bytes, newest, platform::joinedWith(paths, "\n"));
    // The places let the claim pass keep these folders from showing under App caches too.
    for (std::size_t i = 0; i < urls.size(); ++i) {
      item.places.push_back({urls[i], measures[i].allocated});
    }
    items.push_back(std::move(item));
  }
  return Finding(recipe, std::move(items));
}

std::map<std::string, std::string> OrphanAppDataProvider::clean(
    const std::vector<FindingItem>& items, const ScanContext& context,
    const std::function<void(const std::string&)>& progress) const {
  std::map<std::string, std::string> failures;
  const SafetyGuard guard(standardizePath(context.home));
  const std::shared_ptr<TrashLog> log = TrashLog::shared();
  for (const FindingItem& item : items) {
    if (progress) progress("Moving " + item.label + " leftovers to the Trash");
    const std::string token = item.token.value_or("");
    std::vector<fs::path> kept;
    for (const std::string_view path : platform::splitDroppingEmpty(token, '\n')) {
      // Both the path rules and the symbolic-link rule answer with the same word here.
      if (!guard.check(fs::path(path)).allowed()) {
        // A refusal is keyed by path and the other paths of the item still go; a failure of the
        // move itself is keyed by the item's id.
        failures[std::string(path)] = "Protected";
        continue;
      }
      kept.emplace_back(path);
    }
    // All paths of one item are given the same label.
    const std::string label = trashLabel(item);
    try {
      log->moveToTrash(kept, [&label](const fs::path&) { return label; });
    } catch (const std::exception& error) {
      // The log moved and recorded every path it could before it gave up.
      failures[item.id] = error.what();
    }
  }
  return failures;
}

}  // namespace quillbay
