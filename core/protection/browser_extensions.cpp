/*
 * Walks browser profile folders, turns extension records in JSON into BrowserExtension values, and
 * rates such a value by a score over its permissions and origin. browserExtensions settles the
 * configuration folder, then runs the Chromium walk for each browser and the Firefox walk over two
 * folders. All of them add to one result list and one set of seen keys, so the first accepted copy
 * of an extension wins. Missing or mistyped members drop an entry or fall back to another value
 * instead of failing the scan. assessExtension works on the finished value and reads no files.
 */
#include "core/protection/browser_extensions.h"

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "core/platform/atomic_file.h"
#include "core/platform/file_name.h"
#include "core/platform/folder_listing.h"
#include "core/platform/graphemes.h"
#include "core/platform/hash_combine.h"
#include "core/platform/json_util.h"
#include "core/platform/paths.h"
#include "core/platform/text.h"

namespace quillbay::ProtectionScanner {
namespace fs = std::filesystem;
using json::Json;

namespace {

constexpr std::string_view kMessagePrefix = "__MSG_";
constexpr size_t kExtensionIdLength = 32;

// The JSON object in a regular file; nothing for anything else. readFile refuses FIFOs and
// devices without blocking on them.
std::optional<Json> readJsonObject(const fs::path& path,
                                   size_t maxBytes = platform::kSmallForeignFileCap) {
  const std::optional<std::string> text = platform::readFile(path, nullptr, maxBytes);
  if (!text) return std::nullopt;
  std::optional<Json> value = json::parse(*text);
  // Valid JSON with an array or a number at the top counts as unreadable, so callers can look up
  // members without checking the type again.
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

std::optional<std::string> textMember(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// The text entries of an array member; other entries are passed over.
void appendTextEntries(const Json& object, const char* key, std::vector<std::string>& out) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_array()) return;
  for (const Json& entry : *found)
    if (entry.is_string()) out.push_back(entry.get<std::string>());
}

// An array member only when every entry is text.
std::optional<std::vector<std::string>> textArray(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_array()) return std::nullopt;
  std::vector<std::string> texts;
  for (const Json& entry : *found) {
    // One wrong entry rejects the whole list: ["a", 1] gives nothing here, while appendTextEntries
    // would still take "a".
    if (!entry.is_string()) return std::nullopt;
    texts.push_back(entry.get<std::string>());
  }
  return texts;
}

void makeUniqueAndSorted(std::vector<std::string>& texts) {
  // std::unique drops only neighbouring duplicates, so the sort must come first. The fixed order
  // also keeps equality and the hash independent of the order in the source file.
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
}

// A locale name that can only name a folder inside _locales.
bool isUsableLocale(std::string_view locale) {
  // The name becomes one folder in a path, so separators are refused, and so is ".." anywhere,
  // even inside a longer name such as "a..b".
  if (locale.empty() || locale.find_first_of("/\\") != std::string_view::npos ||
      locale.find("..") != std::string_view::npos)
    return false;
  for (size_t i = 0; i < locale.size(); ++i) {
    const auto byte = static_cast<unsigned char>(locale[i]);
    if (byte < 0x20 || byte == 0x7F) return false;
    // C1 controls, U+0080 to U+009F, are 0xC2 0x80 to 0xC2 0x9F in UTF-8.
    if (byte == 0xC2 && i + 1 < locale.size() && static_cast<unsigned char>(locale[i + 1]) <= 0x9F)
      return false;
  }
  return true;
}

// Changes A to Z only, whatever the process locale, and leaves bytes of other characters alone, so
// no non-ASCII letter can fold into a letter of a store's host name.
std::string asciiLowercased(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

std::vector<std::string_view> hostsOf(const auto& table) {
  return std::vector<std::string_view>(table.begin(), table.end());
}

// --- Chromium family -------------------------------------------------------------------

std::vector<std::string> chromiumPermissions(const Json& manifest) {
  // Match patterns can stand in three places: among the permissions themselves (older manifests),
  // in host_permissions, and in a content script's matches. They go into one list, which is where
  // assessExtension looks for broad access.
  std::vector<std::string> permissions;
  appendTextEntries(manifest, "permissions", permissions);
  if (auto hosts = textArray(manifest, "host_permissions"))
    permissions.insert(permissions.end(), hosts->begin(), hosts->end());
  const auto scripts = manifest.find("content_scripts");
  if (scripts != manifest.end() && scripts->is_array() &&
      std::all_of(scripts->begin(), scripts->end(), [](const Json& s) { return s.is_object(); })) {
    for (const Json& script : *scripts)
      if (auto matches = textArray(script, "matches"))
        permissions.insert(permissions.end(), matches->begin(), matches->end());
  }
  makeUniqueAndSorted(permissions);
  return permissions;
}

void addChromiumExtensions(const BrowserFolder& browser, const fs::path& base,
                           std::set<std::string>& seen, std::vector<BrowserExtension>& out) {
  // Opera keeps its one profile in the data folder itself: that one is looked at first.
  std::vector<fs::path> profiles{base};
  for (const std::string& profile : platform::listNames(base)) {
    if (profile == "Default" || profile.starts_with("Profile ")) profiles.push_back(base / profile);
  }
  for (const fs::path& profile : profiles) {
    const fs::path extensions = profile / "Extensions";
    for (const std::string& id : platform::listNames(extensions)) {
      if (platform::graphemes(id).size() != kExtensionIdLength) continue;
      const std::string key = std::string(browser.name) + "/" + id;
      // The key is tested here but added only once the manifest has been read, so a broken copy in
      // one profile does not hide a good one in the next. It includes the browser's name, so the
      // same extension in Chrome and Brave gives two entries.
      if (seen.contains(key)) continue;
      std::optional<std::vector<std::string>> versions = platform::tryListNames(extensions / id);
      // std::max_element on an empty list returns its end, which must not be dereferenced, so an
      // extension folder without versions stops here.
      if (!versions || versions->empty()) continue;
      // Plain text order, so "9.0" is read rather than "10.0".
      const fs::path versionFolder =
          extensions / id / *std::max_element(versions->begin(), versions->end());
      const std::optional<Json> manifest = readJsonObject(versionFolder / "manifest.json");
      if (!manifest) continue;
      seen.insert(key);

      std::string name = textMember(*manifest, "name").value_or(id);
      // A name such as "__MSG_appName__" refers to message files beside this manifest. When none
      // of the tried locales has the message, the raw reference stays as the name.
      if (name.starts_with(kMessagePrefix)) {
        if (auto message =
                localizedMessage(name, versionFolder, textMember(*manifest, "default_locale")))
          name = std::move(*message);
      }
      const std::optional<std::string> updateUrl = textMember(*manifest, "update_url");
      out.push_back({std::string(browser.name), id, std::move(name), chromiumPermissions(*manifest),
                     updateUrl && isHttpsAddressOn(*updateUrl, hostsOf(kChromiumStoreHosts)),
                     versionFolder.string()});
    }
  }
}

// --- Firefox ---------------------------------------------------------------------------

// Add-ons the user installed: from the add-on site or a file into the profile, or dropped
// into ~/.mozilla/extensions by another program. Built-in and system-wide ones are left out.
bool isUserInstalled(const Json& addon) {
  const std::optional<std::string> location = textMember(addon, "location");
  return textMember(addon, "type") == "extension" &&
         (location == "app-profile" || location == "app-system-user");
}

// The add-on file Firefox recorded, when it is a plain absolute path; the file is written by
// whatever can write the profile, so the path is not taken as it stands.
std::optional<std::string> addonFile(const Json& addon) {
  std::optional<std::string> path = textMember(addon, "path");
  if (!path || !path->starts_with("/")) return std::nullopt;
  for (std::string_view part : platform::splitDroppingEmpty(*path, '/'))
    if (!platform::isPlainFileName(part)) return std::nullopt;
  return path;
}

void addFirefoxExtensions(const fs::path& base, std::set<std::string>& seen,
                          std::vector<BrowserExtension>& out) {
  for (const std::string& profile : platform::listNames(base)) {
    const std::optional<Json> state =
        readJsonObject(base / profile / "extensions.json", platform::kLargeForeignFileCap);
    if (!state) continue;
    const auto addons = state->find("addons");
    if (addons == state->end() || !addons->is_array()) continue;
    for (const Json& addon : *addons) {
      if (!addon.is_object() || !isUserInstalled(addon)) continue;
      const std::optional<std::string> id = textMember(addon, "id");
      if (!id || id->empty()) continue;
      const std::string key = std::string(kFirefox) + "/" + *id;
      // Inserted at once, unlike in the Chromium walk, since the record is already parsed. Both
      // Firefox folders share the set, so an add-on found below the home folder takes precedence
      // over the same id below the configuration folder.
      if (!seen.insert(key).second) continue;

      std::string name = *id;
      const auto locale = addon.find("defaultLocale");
      if (locale != addon.end() && locale->is_object())
        name = textMember(*locale, "name").value_or(*id);
      std::vector<std::string> permissions;
      // Firefox keeps match patterns apart as origins; joined with the permissions they give
      // assessExtension the same kind of list as a Chromium manifest.
      const auto granted = addon.find("userPermissions");
      if (granted != addon.end() && granted->is_object()) {
        appendTextEntries(*granted, "permissions", permissions);
        appendTextEntries(*granted, "origins", permissions);
      }
      makeUniqueAndSorted(permissions);
      // Where the add-on was downloaded from; an add-on names no update address of its own
      // when the add-on site serves its updates.
      const std::optional<std::string> source = textMember(addon, "sourceURI");
      // Without an acceptable file path the entry points at the profile folder, so it still names
      // a place on disk.
      out.push_back({std::string(kFirefox), *id, std::move(name), std::move(permissions),
                     source && isHttpsAddressOn(*source, hostsOf(kFirefoxStoreHosts)),
                     addonFile(addon).value_or((base / profile).string())});
    }
  }
}

}  // namespace

std::vector<BrowserExtension> browserExtensions(const std::string& home) {
  // $XDG_CONFIG_HOME belongs to the current user, so it applies only when home is that user's
  // folder. Paths compare element by element and a trailing slash adds an empty element, so
  // "/home/ann/" would not equal "/home/ann".
  const fs::path configFolder = fs::path(home) == platform::homeFolder()
                                    ? platform::configHome()
                                    : fs::path(home) / ".config";
  return browserExtensions(home, configFolder);
}

std::vector<BrowserExtension> browserExtensions(const std::string& home,
                                                const fs::path& configFolder) {
  std::vector<BrowserExtension> extensions;
  std::set<std::string> seen;
  for (const BrowserFolder& browser : browsers)
    addChromiumExtensions(browser, configFolder / browser.folder, seen, extensions);
  addFirefoxExtensions(fs::path(home) / kFirefoxHomeFolder, seen, extensions);
  addFirefoxExtensions(configFolder / kFirefoxConfigFolder, seen, extensions);
  return extensions;
}

std::optional<std::string> localizedMessage(std::string_view name, const fs::path& versionFolder,
                                            const std::optional<std::string>& defaultLocale) {
  const std::vector<std::string_view> characters =
      platform::graphemes(name.substr(std::min(name.size(), kMessagePrefix.size())));
  std::string key;
  // Past the prefix, the last two characters are the closing underscores: "__MSG_appName__" leaves
  // "appName__", 9 characters, of which 7 are kept and then lowercased to "appname". Writing i + 2
  // < size instead of i < size - 2 keeps the unsigned subtraction from wrapping on shorter names.
  for (size_t i = 0; i + 2 < characters.size(); ++i) key += characters[i];
  key = platform::lowercased(key);

  const std::string first =
      defaultLocale && isUsableLocale(*defaultLocale) ? *defaultLocale : std::string("en");
  for (const std::string& locale : {first, std::string("en"), std::string("en_US")}) {
    const std::optional<std::string> text =
        platform::readFile(versionFolder / "_locales" / locale / "messages.json", nullptr,
                           platform::kSmallForeignFileCap);
    if (!text) continue;
    // File order decides which of two keys differing only in case is taken.
    const nlohmann::ordered_json messages = json::parseOrdered(*text).value_or(nullptr);
    if (!messages.is_object()) continue;
    for (const auto& [entryKey, entry] : messages.items()) {
      if (platform::lowercased(entryKey) != key) continue;
      if (entry.is_object()) {
        const auto message = entry.find("message");
        if (message != entry.end() && message->is_string()) return message->get<std::string>();
      }
      // The first matching key settles this locale even when its entry has no usable text; the
      // search goes on with the next locale.
      break;
    }
  }
  return std::nullopt;
}

Assessment assessExtension(const BrowserExtension& extension) {
  Assessment result;
  int score = 0;
  const auto& permissions = extension.permissions;
  const bool broad = std::any_of(permissions.begin(), permissions.end(), [](const auto& p) {
    return p == "<all_urls>" || p.starts_with("*://*/") || p.starts_with("http://*/") ||
           p.starts_with("https://*/");
  });
  if (broad) {
    result.reasons.push_back("Can read and change every website you visit");
    score = 2;
  }
  std::vector<std::string> exposed;
  for (const SensitivePermission& row : sensitivePermissions) {
    if (std::find(permissions.begin(), permissions.end(), row.permission) != permissions.end())
      exposed.emplace_back(row.exposes);
  }
  if (!exposed.empty()) {
    score += static_cast<int>(exposed.size());
    result.reasons.push_back("Can access " + platform::joinedWith(exposed, ", "));
  }
  if (extension.fromStore) {
    // A store extension never rates above low, however much it can see. With nothing broad or
    // sensitive the score is 0 and the risk is info.
    result.risk = score > 0 ? Risk::low : Risk::info;
    if (result.reasons.empty()) result.reasons.push_back("Basic permissions only");
    return result;
  }
  result.reasons.push_back("Not installed from a web store");
  score += 2;
  // Broad access counts 2, each sensitive permission 1 and a source outside the stores 2. Cookies
  // alone give 1 + 2 = 3, medium; broad access with cookies gives 2 + 1 + 2 = 5, high; neither
  // leaves 2, low.
  result.risk = score >= 5 ? Risk::high : score >= 3 ? Risk::medium : Risk::low;
  return result;
}

bool isHttpsAddressOn(std::string_view url, const std::vector<std::string_view>& hosts) {
  constexpr std::string_view kScheme = "https://";
  if (url.size() < kScheme.size() || asciiLowercased(url.substr(0, kScheme.size())) != kScheme)
    return false;
  const std::string_view rest = url.substr(kScheme.size());
  // Browsers end the authority at a backslash too.
  std::string_view host = rest.substr(0, rest.find_first_of("/?#\\"));
  if (host.find('@') != std::string_view::npos) return false;
  // In "Addons.Mozilla.org:443" the port is checked for digits and cut off, then the rest is
  // compared in lower case. The entries of hosts must be lower case themselves, or they never
  // match.
  if (const size_t colon = host.rfind(':'); colon != std::string_view::npos) {
    const std::string_view port = host.substr(colon + 1);
    if (port.find_first_not_of("0123456789") != std::string_view::npos) return false;
    host = host.substr(0, colon);
  }
  const std::string lowerHost = asciiLowercased(host);
  return std::find(hosts.begin(), hosts.end(), lowerHost) != hosts.end();
}

}  // namespace quillbay::ProtectionScanner

// Mixes in each field that operator== compares, so equal extensions hash equally. A field left out
// of equality must stay out of the hash too, or equal values could land in different buckets.
std::size_t std::hash<quillbay::ProtectionScanner::BrowserExtension>::operator()(
    const quillbay::ProtectionScanner::BrowserExtension& extension) const noexcept {
  using quillbay::platform::hashCombine;
  const std::hash<std::string> text;
  std::size_t seed = 0;
  hashCombine(seed, text(extension.browser));
  hashCombine(seed, text(extension.id));
  hashCombine(seed, text(extension.name));
  for (const std::string& permission : extension.permissions) hashCombine(seed, text(permission));
  hashCombine(seed, std::hash<bool>{}(extension.fromStore));
  hashCombine(seed, text(extension.path));
  return seed;
}
