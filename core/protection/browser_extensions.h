// Browser extensions: the extensions installed in the user's Chromium-family browsers (read
// from each version's manifest.json) and in Firefox (read from each profile's
// extensions.json), and how much each can see. An extension counts as coming from a web store
// only when its update or download address is an https address on a store's exact host.
// Stateless functions; blocking file reads; thread-safe.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/protection/protection_types.h"

namespace quillbay::ProtectionScanner {

// One installed extension; equal and hashed over every field.
struct BrowserExtension {
  std::string browser;                   // the browser's display name
  std::string id;                        // the extension's folder name (Firefox: add-on id)
  std::string name;                      // its name, localized when the manifest names a message
  std::vector<std::string> permissions;  // permissions and match patterns, unique, ascending
  bool fromStore = false;                // came from a browser maker's web store
  std::string path;                      // the version folder read (Firefox: the add-on file)

  bool operator==(const BrowserExtension&) const = default;
};

// A Chromium-family browser and its data folder below the user's configuration folder.
struct BrowserFolder {
  std::string_view name;
  std::string_view folder;
};

inline constexpr std::array<BrowserFolder, 6> browsers{{
    {"Chrome", "google-chrome"},
    {"Brave", "BraveSoftware/Brave-Browser"},
    {"Edge", "microsoft-edge"},
    {"Vivaldi", "vivaldi"},
    {"Opera", "opera"},
    {"Chromium", "chromium"},
}};

// Firefox's name, and its profile folders below the home folder and, in newer releases,
// below the configuration folder.
inline constexpr std::string_view kFirefox = "Firefox";
inline constexpr std::string_view kFirefoxHomeFolder = ".mozilla/firefox";
inline constexpr std::string_view kFirefoxConfigFolder = "mozilla/firefox";

// A permission that exposes something, with the words the reason uses for it.
struct SensitivePermission {
  std::string_view permission;
  std::string_view exposes;
};

inline constexpr std::array<SensitivePermission, 8> sensitivePermissions{{
    {"cookies", "your cookies"},
    {"history", "your browsing history"},
    {"webRequest", "your network requests"},
    {"proxy", "your proxy settings"},
    {"nativeMessaging", "programs on your computer"},
    {"management", "your other extensions"},
    {"debugger", "pages through the debugger"},
    {"clipboardRead", "your clipboard"},
}};

// The hosts of the stores' update services (Chrome Web Store, Edge add-ons) and of
// Firefox's add-on site.
inline constexpr std::array<std::string_view, 2> kChromiumStoreHosts{"clients2.google.com",
                                                                     "edge.microsoft.com"};
inline constexpr std::array<std::string_view, 1> kFirefoxStoreHosts{"addons.mozilla.org"};

// The extensions of the browsers in the user's configuration folder ($XDG_CONFIG_HOME, else
// ~/.config) when `home` is the user's home folder, else in home/.config; Firefox's below
// home too. `home` has no trailing "/". Never fails: what cannot be listed, read or parsed
// is left out.
std::vector<BrowserExtension> browserExtensions(const std::string& home);

// The same with the configuration folder given.
std::vector<BrowserExtension> browserExtensions(const std::string& home,
                                                const std::filesystem::path& configFolder);

// The message a "__MSG_<key>__" name stands for, from the version folder's
// _locales/<locale>/messages.json, trying the default locale (else "en"), "en" and "en_US";
// keys match ignoring case. A default locale that is empty or holds "/", "\", ".." or a
// control character is not used. Nothing when no locale has the message.
std::optional<std::string> localizedMessage(std::string_view name,
                                            const std::filesystem::path& versionFolder,
                                            const std::optional<std::string>& defaultLocale);

// How much the extension can see, and whether it came from a store: the risk and the reasons.
Assessment assessExtension(const BrowserExtension& extension);

// True when `url` is an https address whose host is exactly one of `hosts` (any case, an
// explicit port allowed). An address carrying a user name ("https://store@elsewhere/") never
// matches, nor does a host that only contains or ends with a store's name.
bool isHttpsAddressOn(std::string_view url, const std::vector<std::string_view>& hosts);

}  // namespace quillbay::ProtectionScanner

template <>
struct std::hash<quillbay::ProtectionScanner::BrowserExtension> {
  std::size_t operator()(
      const quillbay::ProtectionScanner::BrowserExtension& extension) const noexcept;
};
