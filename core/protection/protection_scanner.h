// ProtectionScanner: the read-only protection check. Reads what a program's signature says,
// lists the startup items and judges each, and puts these together with the browser sources
// into one sorted list of findings (scan). No state; every function is thread-safe and
// nothing here changes anything on disk.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/dates.h"
#include "core/platform/package_database.h"
#include "core/protection/protection_types.h"
#include "core/scan/installed_apps.h"

namespace quillbay::ProtectionScanner {

// --- Code signatures -------------------------------------------------------------------

// What is known of the signature of the program or bundle at `path`, from the package
// database below "/" (see the overload). Blocking file reads; never fails.
CodeSignature codeSignature(const std::filesystem::path& path);

// A file that `packages` verifiably installed (PackageDatabase::verifiedOwner) is signed by
// an identified developer: signed, not ad hoc, no authority, team = the package. A Flatpak
// application's folder (platform::flatpakInstallationOf) is signed alike with team = the
// remote it was installed from (none when its deploy record cannot be read). Nothing
// exists at `path`: not signed. Anything else (unpackaged, changed, writable by others, a
// folder) reads like a program whose signature cannot be read: signed, not ad hoc, no
// authority, no team. Never "trusted".
CodeSignature codeSignature(const std::filesystem::path& path,
                            const platform::PackageDatabase& packages);

// The signature told by a `codesign -dv --verbose=2` report (standard error followed by
// standard output). `fileExists` says whether anything is at the examined path.
CodeSignature parseCodesignReport(std::string_view text, bool fileExists);

// True when the authority is present and is "Software Signing" or begins with "Apple ".
bool isAppleAuthority(const std::optional<std::string>& authority);

// --- Startup items ---------------------------------------------------------------------

// Prefixes of program paths that run from a temporary or shared folder.
inline constexpr std::array<std::string_view, 5> temporaryFolders{
    "/tmp/", "/private/tmp/", "/Users/Shared/", "/private/var/tmp/", "/var/tmp/"};

// The startup items of the user (home without a trailing "/") and of the system below "/",
// folder by folder in this order, entries in listing order, nothing merged:
//   launch property lists (*.plist): ~/Library/LaunchAgents (User agent),
//     /Library/LaunchAgents (System agent), /Library/LaunchDaemons (System daemon);
//   autostart entries (*.desktop) and service units (*.service): autostart and systemd/user
//     in $XDG_CONFIG_HOME, else ~/.config (User agent); autostart in each folder of
//     $XDG_CONFIG_DIRS, else /etc/xdg, and /etc/systemd/user (System agent);
//     /etc/systemd/system (System daemon).
// A user's autostart entry with Hidden=true turns off the system autostart entries of its
// name: those do not run at load, and the override itself is no item.
// Entries and units are labelled with their file name without the extension; their program
// is the first word of Exec= / the first ExecStart= (a bare name looked up on the search
// path); Restart= other than "no" or X-GNOME-AutoRestart=true keeps them alive. Only regular
// files are read, without blocking. Never fails: what cannot be listed, read or parsed is
// left out.
std::vector<StartupItem> startupItems(const std::string& home);

// The same with the system folders taken below `systemRoot` (a fake tree in tests).
std::vector<StartupItem> startupItems(const std::string& home,
                                      const std::filesystem::path& systemRoot);

// The risk of one startup item and why. `signature` is absent when the item has no program
// or its program is missing. Blocking (one file-exists test); never fails.
Assessment assess(const StartupItem& item, const std::optional<CodeSignature>& signature, Date now);

// True when a dotted label or file name looks machine-generated.
bool looksRandom(std::string_view text);

// Bits per character of the lower-cased text; 0 for the empty text.
double entropy(std::string_view text);

// --- Scan ------------------------------------------------------------------------------

// Names of applications known for scare-tactic warnings and aggressive upselling.
inline constexpr std::array<std::string_view, 16> knownUnwantedApps{
    "MacKeeper",       "Advanced Mac Cleaner", "Mac Auto Fixer",        "Smart Mac Booster",
    "Mac Tonic",       "Mac Mechanic",         "Similar Photo Cleaner", "MacBooster",
    "Mac Cleanup Pro", "Mac Speedup Pro",      "Mac Adware Cleaner",    "Disk Clean Pro",
    "Search Baron",    "Search Marquis",       "MyShopcoupon",          "Advanced Mac Tuneup"};

// The findings of the startup items, browser extensions, configuration profiles and the
// given applications, most worrying first (see sortFindings). `home` has no trailing "/".
// Blocking; never fails: a source that cannot be read contributes nothing.
std::vector<SecurityFinding> scan(const std::string& home, const std::vector<InstalledApp>& apps);

// The same with the system's files taken below `systemRoot` (a fake tree in tests).
std::vector<SecurityFinding> scan(const std::string& home, const std::vector<InstalledApp>& apps,
                                  const std::filesystem::path& systemRoot);

// Stable sort: higher risk first, then titles in descending order of their NFC form's code
// points; equal risk and title keep their order.
void sortFindings(std::vector<SecurityFinding>& findings);

}  // namespace quillbay::ProtectionScanner
