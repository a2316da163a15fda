/*
 * Turns paths into names a person can read. A label comes from the last path component: fixed
 * prefixes are tried first, then the places where another component names the owning application,
 * and last the name itself as a bundle identifier. Identifiers become application names through an
 * AppLocator, which either walks the disk on each lookup or asks an ApplicationIndex filled once;
 * both search in the same order and give the same first match for the same disk contents. Apart
 * from this, paths are shortened with "~", using a process-wide home override that is guarded by a
 * mutex.
 */
#include "core/scan/item_labels.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "core/platform/flatpak.h"
#include "core/platform/path_text.h"
#include "core/platform/paths.h"
#include "core/platform/plist.h"
#include "core/platform/text.h"

namespace quillbay {
namespace {

using platform::splitDroppingEmpty;

// Both views point at string literals in the tables below, so they stay valid for the whole run.
struct PrefixLabel {
  std::string_view prefix;
  std::string_view label;
};

// Tried in order; the first prefix that begins the name gives the label.
constexpr std::array<PrefixLabel, 13> kScratchLabels{{
    {"remotion-webpack-bundle-", "Remotion render bundle"},
    {"remotion-v", "Remotion render assets"},
    {"playwright_chromiumdev_profile-", "Playwright Chromium profile"},
    {"playwright_firefoxdev_profile-", "Playwright Firefox profile"},
    {"playwright-artifacts-", "Playwright test artifacts"},
    {"puppeteer_dev_chrome_profile-", "Puppeteer Chrome profile"},
    {"puppeteer_dev_firefox_profile-", "Puppeteer Firefox profile"},
    {"puppeteer_dev_profile-", "Puppeteer profile"},
    {".org.chromium.Chromium.", "Chromium temp files"},
    {".com.google.Chrome.", "Chrome temp files"},
    {"com.google.chrome.for.testing.", "Chrome for Testing temp files"},
    {"chrome-devtools-mcp-", "Chrome DevTools MCP profile"},
    {"lighthouse.", "Lighthouse run"},
}};

// Here `label` is the kind written after the repository's name. No prefix begins another, so the
// order of the rows does not matter.
constexpr std::array<PrefixLabel, 3> kModelCacheKinds{{
    {"models--", "Hugging Face model"},
    {"datasets--", "Hugging Face dataset"},
    {"spaces--", "Hugging Face space"},
}};

// Path components as a file URL reports them: "/" first for an absolute path, then the
// non-empty pieces ("/a//b/" gives "/", "a", "b").
std::vector<std::string_view> urlComponents(std::string_view path) {
  // The pieces are views into `path`, whose text must outlive the result.
  std::vector<std::string_view> components;
  if (!path.empty() && path.front() == '/') components.push_back(path.substr(0, 1));
  for (std::string_view piece : splitDroppingEmpty(path, '/')) components.push_back(piece);
  return components;
}

// Falls back to the identifier itself, so a label is still given when no application is found.
std::string appNameOr(std::string_view bundleID, const AppLocator& locate) {
  auto name = appName(std::string(bundleID), locate);
  return name ? *name : std::string(bundleID);
}

// CFBundleIdentifier of an Info.plist (XML or binary), or nothing.
std::optional<std::string> bundleIdentifier(const std::filesystem::path& infoPlist) {
  auto plist = platform::readPlist(infoPlist);
  return plist ? plist->stringAt("CFBundleIdentifier") : std::nullopt;
}

// No value means no override: tildePathForDisplay then uses the platform's home folder.
std::mutex displayHomeMutex;
std::optional<std::string> displayHomeValue;  // guarded by displayHomeMutex

// The application bundles of the platform's folders in lookup order: the folders in turn,
// names sorted within each.
std::vector<std::filesystem::path> applicationBundles() {
  const std::filesystem::path roots[] = {"/Applications", "/Applications/Utilities",
                                         platform::homeFolder() / "Applications"};
  std::vector<std::filesystem::path> all;
  for (const auto& root : roots) {
    std::error_code ec;
    std::vector<std::filesystem::path> bundles;
    // The error-code forms keep a missing root from throwing. An error midway ends the walk of
    // that root, but the bundles found so far are kept.
    for (std::filesystem::directory_iterator it(root, ec), end; !ec && it != end;
         it.increment(ec)) {
      const std::string name = it->path().filename().string();
      // The length test leaves out a folder named just ".app".
      if (name.size() > 4 && name.ends_with(".app")) bundles.push_back(it->path());
    }
    // Directory order is unspecified; sorting makes the first match the same on each run when
    // several bundles share an identifier.
    std::sort(bundles.begin(), bundles.end());
    all.insert(all.end(), bundles.begin(), bundles.end());
  }
  return all;
}

// The Flatpak applications of the user installation, then of the system one, by id.
std::vector<std::pair<std::string, std::filesystem::path>> flatpakApplications() {
  std::vector<std::pair<std::string, std::filesystem::path>> all;
  for (const auto& installation : platform::flatpakInstallations(platform::homeFolder())) {
    for (std::string& id :
         platform::flatpakAppIDs(installation).value_or(std::vector<std::string>{})) {
      // Built before `id` is moved from in the next line.
      std::filesystem::path folder = installation.apps / id;
      all.emplace_back(std::move(id), std::move(folder));
    }
  }
  return all;
}

}  // namespace

// Reads Info.plist files until one matches, and repeats the walk on each call; ApplicationIndex
// suits many lookups better. A bundle without a readable identifier compares as nothing and is
// passed over. Bundles win over a Flatpak application with the same identifier.
std::optional<std::filesystem::path> locateApplication(const std::string& bundleID) {
  for (const auto& bundle : applicationBundles()) {
    if (bundleIdentifier(bundle / "Contents" / "Info.plist") == bundleID) return bundle;
  }
  for (auto& [id, folder] : flatpakApplications()) {
    if (id == bundleID) return folder;
  }
  return std::nullopt;
}

// The first lookup fills the map while other callers wait in call_once; afterwards it is only read
// here, so find needs no lock. Applications installed or removed after that first lookup are not
// noticed by this index.
std::optional<std::filesystem::path> ApplicationIndex::locate(const std::string& bundleID) const {
  std::call_once(built_, [this] {
    for (const auto& bundle : applicationBundles()) {
      // The first bundle with an identifier wins, as in locateApplication's walk.
      if (auto id = bundleIdentifier(bundle / "Contents" / "Info.plist")) {
        bundles_.try_emplace(std::move(*id), bundle);
      }
    }
    // try_emplace leaves an existing entry alone, so a Flatpak application does not displace a
    // bundle.
    for (auto& [id, folder] : flatpakApplications()) bundles_.try_emplace(id, std::move(folder));
  });
  auto it = bundles_.find(bundleID);
  if (it == bundles_.end()) return std::nullopt;
  return it->second;
}

// The returned function shares ownership of the index, so it stays usable after the caller lets go
// of its own pointer, and copies of it share one filled map.
AppLocator ApplicationIndex::locator(std::shared_ptr<const ApplicationIndex> index) {
  return
      [index = std::move(index)](const std::string& bundleID) { return index->locate(bundleID); };
}

// Takes the component after the first "Containers": "/h/Library/Containers/com.a.b/Data" gives
// "com.a.b". When there is none, or "Containers" comes last, the path's last component is the
// answer.
std::string owningBundleID(std::string_view path) {
  auto components = splitDroppingEmpty(path, '/');
  auto containers = std::find(components.begin(), components.end(), "Containers");
  if (containers != components.end() && containers + 1 != components.end()) {
    return std::string(*(containers + 1));
  }
  return std::string(platform::lastComponent(path));
}

std::optional<std::string> appName(const std::string& bundleID, const AppLocator& locate) {
  // An identifier needs at least two non-empty parts, so "Caches" or ".cache" is turned away
  // before a costly lookup.
  if (splitDroppingEmpty(bundleID, '.').size() < 2) return std::nullopt;
  // An empty locator is allowed and finds nothing; calling it would throw.
  auto bundle = locate ? locate(bundleID) : std::nullopt;
  if (!bundle) return std::nullopt;
  // A Flatpak folder is named by its id, so for "org.gnome.Maps" the id itself comes back.
  std::string name = std::string(platform::lastComponent(bundle->string()));
  // Only the extension goes: "My.application.app" is "My.application", not "Mylication".
  if (name.ends_with(".app")) name.resize(name.size() - 4);
  return name;
}

std::optional<std::string> appName(const std::string& bundleID) {
  return appName(bundleID, locateApplication);
}

// The order of the tests matters. Scratch names such as ".com.google.Chrome.x1" contain dots and
// would otherwise be looked up as bundle identifiers, so the prefix tables come first.
std::string itemLabel(const std::filesystem::path& url, const AppLocator& locate) {
  const std::string path = url.string();
  const auto components = urlComponents(path);
  // A view into the local `path`, so results built from it are copied into strings. A trailing "/"
  // makes no difference: "/a/b/" has the name "b".
  const std::string_view name = components.empty() ? std::string_view{} : components.back();

  if (auto label = huggingFaceLabel(name)) return *label;
  if (auto label = scratchLabel(name)) return *label;

  // Only the first "Containers" counts: the sandbox's Caches folder stands for its app.
  auto containers = std::find(components.begin(), components.end(), "Containers");
  if (containers != components.end() && containers + 1 != components.end() && name == "Caches") {
    return appNameOr(*(containers + 1), locate);
  }

  // This folder name is the same for different applications; the folder around it carries the
  // identifier, as in "com.a.b/org.sparkle-project.Sparkle". The size test guards the index.
  if (name == "org.sparkle-project.Sparkle" && components.size() >= 2) {
    return appNameOr(components[components.size() - 2], locate);
  }
  if (name.find('.') == std::string_view::npos) return std::string(name);
  // An archive name such as "Notes 1.2.xcarchive" has dots but is no identifier, so it is returned
  // without a search.
  if (name.ends_with(".xcarchive")) return std::string(name);
  // Other dotted names are tried as identifiers; "notes.txt" comes back unchanged when no
  // application has that identifier.
  return appNameOr(name, locate);
}

std::string itemLabel(const std::filesystem::path& url) {
  return itemLabel(url, locateApplication);
}

// Replaces each "--" after the prefix by "/". In "models--org--my-name" the rest is
// "org--my-name": the separator at 3 gives "org/", the search goes on at 5, and "my-name" keeps
// its single hyphen. With the kind added the label reads "org/my-name · Hugging Face model".
std::optional<std::string> huggingFaceLabel(std::string_view name) {
  for (const auto& [prefix, kind] : kModelCacheKinds) {
    if (!name.starts_with(prefix)) continue;
    std::string_view rest = name.substr(prefix.size());
    std::string label;
    for (std::size_t start = 0;;) {
      std::size_t end = rest.find("--", start);
      if (end == std::string_view::npos) {
        label.append(rest.substr(start));
        break;
      }
      label.append(rest.substr(start, end - start)).push_back('/');
      start = end + 2;
    }
    label.append(" \u00B7 ").append(kind);
    return label;
  }
  return std::nullopt;
}

std::optional<std::string> scratchLabel(std::string_view name) {
  for (const auto& [prefix, label] : kScratchLabels) {
    if (name.starts_with(prefix)) return std::string(label);
  }
  return std::nullopt;
}

// Trailing slashes of `home` are dropped first, so "/home/ann/" works like "/home/ann". A home of
// "/" becomes empty and leaves the path as it is; otherwise every absolute path would count as
// below it. With home "/home/ann", "/home/ann/docs" gives "~/docs" and the home itself gives "~".
std::string tildePath(std::string_view path, std::string_view home) {
  while (!home.empty() && home.back() == '/') home.remove_suffix(1);
  if (home.empty()) return std::string(path);
  // A whole-component test: "/home/annabel" is not below the home "/home/ann".
  if (path.starts_with(home) && (path.size() == home.size() || path[home.size()] == '/')) {
    return "~" + std::string(path.substr(home.size()));
  }
  return std::string(path);
}

// Returns a copy made under the lock, so a later setDisplayHome on another thread cannot change
// what the caller holds.
std::optional<std::string> displayHome() {
  std::lock_guard lock(displayHomeMutex);
  return displayHomeValue;
}

// Passing nothing removes the override.
void setDisplayHome(std::optional<std::string> home) {
  std::lock_guard lock(displayHomeMutex);
  displayHomeValue = std::move(home);
}

std::string tildePathForDisplay(std::string_view path) {
  auto home = displayHome();
  // The string chosen here is a temporary that lives until tildePath returns, which is long enough
  // because tildePath gives back its own string, not a view.
  return tildePath(path, home ? *home : platform::homeFolder().string());
}

}  // namespace quillbay
