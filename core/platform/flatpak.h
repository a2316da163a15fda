// Flatpak applications, the one kind of Linux application with a reverse-DNS identifier, a
// folder of its own and its data in one place (~/.var/app/<id>). This reads what an
// installation keeps on disk (no `flatpak` run needed): its application folders, their
// exported desktop entry, AppStream metainfo and origin remote, and tells a sandboxed
// process's application from its /.flatpak-info or cgroup scope. Files another program
// wrote are read bounded. Plain functions; thread-safe (the installations read the
// environment).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbay::platform {

// One installation's "app" folder, which holds a folder per installed application id.
struct FlatpakInstallation {
  std::filesystem::path apps;
  bool system = false;

  bool operator==(const FlatpakInstallation&) const = default;
};

// The user installation, then the system one, as the flatpak tool finds them:
// $FLATPAK_USER_DIR, else $XDG_DATA_HOME/flatpak, else home's ".local/share/flatpak"; and
// $FLATPAK_SYSTEM_DIR, else "/var/lib/flatpak" (relative values are ignored).
std::vector<FlatpakInstallation> flatpakInstallations(const std::filesystem::path& home);

// Whether the text is a Flatpak application id: at most 255 bytes, three or more
// dot-separated elements of ASCII letters, digits, "_" and "-", none beginning with a digit
// or "-" (so an id can never pass for a path or an option).
bool isFlatpakAppID(std::string_view id);

// The ids deployed in the installation, sorted: folders named by a valid id whose
// "current/active" deployment exists. An empty list when the installation does not exist;
// nothing when it exists but cannot be listed, so a caller can tell "nothing installed" from
// "cannot tell".
std::optional<std::vector<std::string>> flatpakAppIDs(const FlatpakInstallation& installation);

// What an application's active deployment says about it; each part is empty when its file
// is missing, unreadable, larger than 1 MiB or does not say.
struct FlatpakAppDetails {
  std::string name;     // Name= of the exported <id>.desktop's [Desktop Entry]
  std::string version;  // the newest <release version=…> of the AppStream metainfo
  std::string origin;   // the remote it was installed from (its "deploy" record)

  bool operator==(const FlatpakAppDetails&) const = default;
};
FlatpakAppDetails flatpakAppDetails(const std::filesystem::path& appFolder, const std::string& id);

// The installation whose application folder `path` is ("<installation>/app/<id>" with a
// valid id), or nothing for any other path.
std::optional<FlatpakInstallation> flatpakInstallationOf(const std::filesystem::path& path,
                                                         const std::filesystem::path& home);

// Name= of a desktop entry's [Desktop Entry] group (the untranslated one, with \s \n \t \r
// and \\ unescaped); nothing when there is none.
std::optional<std::string> desktopEntryName(std::string_view text);

// The version of the newest <release> in AppStream metainfo text: the greatest "timestamp"
// (or "date") among releases that carry a version; without dates, the first one listed.
// Nothing when no release has a version. Comments are skipped; entities are decoded.
std::optional<std::string> newestReleaseVersion(std::string_view xml);

// The origin remote at the start of a deployment's "deploy" record (a serialised
// "(ssasta{sv})" whose first string is the origin); nothing when it is not a plain name.
std::optional<std::string> deployOrigin(std::string_view record);

// The application id of a sandboxed process: "name" in the [Application] group of its
// /.flatpak-info; nothing when there is none or it is no valid id.
std::optional<std::string> flatpakInfoAppID(std::string_view text);

// The application id named by an "app-flatpak-<id>-<number>.scope" unit among the lines of a
// /proc/<pid>/cgroup file; nothing when no line names one with a valid id.
std::optional<std::string> cgroupFlatpakAppID(std::string_view text);

}  // namespace quillbay::platform
