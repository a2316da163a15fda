// Reading the startup items: launch property lists, XDG autostart entries and systemd
// service units, each mapped onto one StartupItem.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/atomic_file.h"
#include "core/platform/file_status.h"
#include "core/platform/folder_listing.h"
#include "core/platform/key_file.h"
#include "core/platform/linux_locations.h"
#include "core/platform/paths.h"
#include "core/platform/plist.h"
#include "core/platform/shell.h"
#include "core/platform/text.h"
#include "core/protection/protection_scanner.h"

namespace quillbay::ProtectionScanner {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUserAgent = "User agent";
constexpr std::string_view kSystemAgent = "System agent";
constexpr std::string_view kSystemDaemon = "System daemon";

enum class Format { launchPlist, desktopEntry, serviceUnit };

struct Folder {
  fs::path path;
  std::string_view domain;
  Format format;
  std::string userHome = {};   // for user units' "%h"
  bool userAutostart = false;  // the user's autostart folder, whose entries override the system's
};

// Desktop entries read, with what the autostart rules need beside the item.
struct DesktopEntry {
  StartupItem item;
  bool hidden = false;  // Hidden=true
};

std::optional<Date> modificationTime(const fs::path& path) {
  const auto status = platform::fileStatus(path);
  if (!status) return std::nullopt;
  return Date(std::chrono::duration_cast<Date::duration>(
      std::chrono::seconds(status->st_mtim.tv_sec) +
      std::chrono::nanoseconds(status->st_mtim.tv_nsec)));
}

std::optional<StartupItem> fromLaunchPlist(const std::string& name, std::string_view bytes) {
  const auto plist = platform::parsePlist(bytes);
  if (!plist || !plist->dict()) return std::nullopt;
  StartupItem item;
  if (auto program = plist->stringAt("Program")) {
    item.program = *program;
  } else if (const auto* arguments = plist->find("ProgramArguments");
             arguments && arguments->array() && !arguments->array()->empty()) {
    // Only a list made entirely of texts names a program.
    bool allText = true;
    for (const auto& argument : *arguments->array()) allText = allText && argument.string();
    if (allText) item.program = *arguments->array()->front().string();
  }
  if (const auto* keepAlive = plist->find("KeepAlive")) {
    item.keepAlive = keepAlive->boolean().value_or(true);
  }
  item.label = plist->stringAt("Label").value_or(name);
  if (const auto* runAtLoad = plist->find("RunAtLoad")) {
    item.runAtLoad = runAtLoad->boolean().value_or(false);
  }
  return item;
}

// The first word of a command line, with double or single quotes and backslash escapes
// removed; nothing for a blank line.
std::optional<std::string> firstWord(std::string_view command) {
  command = platform::trimmedView(command, " \t");
  if (command.empty()) return std::nullopt;
  size_t i = 0;
  std::string word;
  char quote = 0;
  for (; i < command.size(); ++i) {
    const char c = command[i];
    if (quote == 0 && (c == ' ' || c == '\t')) break;
    if (c == '\\' && i + 1 < command.size()) {
      word.push_back(command[++i]);
    } else if (quote == 0 && (c == '"' || c == '\'')) {
      quote = c;
    } else if (c == quote) {
      quote = 0;
    } else {
      word.push_back(c);
    }
  }
  return word;
}

// The first word of a desktop entry's command line, quoted as the shell quotes: a backslash
// outside quotes keeps the next character; inside double quotes it escapes only $ ` " \ and
// a line feed; inside single quotes nothing. An unclosed quote makes the line unusable, as
// it does for the desktop's own launcher.
std::optional<std::string> firstShellWord(std::string_view command) {
  command = platform::trimmedView(command, " \t");
  if (command.empty()) return std::nullopt;
  std::string word;
  char quote = 0;
  for (size_t i = 0; i < command.size(); ++i) {
    const char c = command[i];
    if (quote == '\'') {
      if (c == '\'') {
        quote = 0;
      } else {
        word.push_back(c);
      }
    } else if (quote == '"') {
      if (c == '"') {
        quote = 0;
      } else if (c == '\\' && i + 1 < command.size() &&
                 std::string_view("$`\"\\\n").find(command[i + 1]) != std::string_view::npos) {
        if (command[++i] != '\n') word.push_back(command[i]);
      } else {
        word.push_back(c);
      }
    } else if (c == ' ' || c == '\t') {
      break;
    } else if (c == '\\') {
      if (i + 1 < command.size() && command[++i] != '\n') word.push_back(command[i]);
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else {
      word.push_back(c);
    }
  }
  if (quote != 0) return std::nullopt;
  return word;
}

// A bare program name is looked up the way the session starts it: on the search path.
std::string located(std::string program) {
  if (program.empty() || program.find('/') != std::string::npos) return program;
  return Shell::resolve(program).value_or(program);
}

std::optional<DesktopEntry> fromDesktopEntry(std::string_view text) {
  StartupItem item;
  bool isEntry = false;
  bool hidden = false;
  bool enabled = true;
  for (const platform::KeyFileEntry& entry : platform::parseKeyFile(text)) {
    if (entry.group != "Desktop Entry") continue;
    isEntry = true;
    if (entry.key == "Exec") {
      // The value's string escapes go first; the command line's own quoting comes after.
      if (auto word = firstShellWord(platform::unescapedDesktopValue(entry.value))) {
        item.program = located(*word);
      } else {
        item.program.reset();
      }
    } else if (entry.key == "Hidden") {
      hidden = entry.value == "true";
    } else if (entry.key == "X-GNOME-Autostart-enabled") {
      enabled = entry.value != "false";
    } else if (entry.key == "X-GNOME-AutoRestart") {
      item.keepAlive = entry.value == "true";
    }
  }
  if (!isEntry) return std::nullopt;
  item.runAtLoad = !hidden && enabled;
  return DesktopEntry{std::move(item), hidden};
}

// `userHome` stands in for the "%h" specifier of a user unit; empty for system units.
std::optional<StartupItem> fromServiceUnit(std::string_view text, const std::string& userHome) {
  StartupItem item;
  bool seenStart = false;
  for (const platform::KeyFileEntry& entry :
       platform::parseKeyFile(text, platform::KeyFileSyntax::systemdUnit)) {
    const std::string_view key = entry.key;
    std::string_view value = entry.value;
    if (entry.group == "Service" && key == "ExecStart") {
      if (value.empty()) {  // an empty assignment resets the list
        seenStart = false;
        item.program.reset();
        continue;
      }
      if (seenStart) continue;
      seenStart = true;
      // Prefixes such as "-" (failure ignored) or "+" (full privileges) are not the path.
      value.remove_prefix(std::min(value.find_first_not_of("@-:+!"), value.size()));
      auto word = firstWord(value);
      if (!word) continue;
      // User units name their own programs as "%h/.local/bin/x".
      if (!userHome.empty() && word->starts_with("%h/")) word = userHome + word->substr(2);
      item.program = located(*word);
    } else if (entry.group == "Service" && key == "Restart") {
      item.keepAlive = !value.empty() && value != "no";
    } else if (entry.group == "Install" &&
               (key == "WantedBy" || key == "RequiredBy" || key == "UpheldBy")) {
      item.runAtLoad = !value.empty();
    }
  }
  return item;
}

std::string_view suffixOf(Format format) {
  switch (format) {
    case Format::launchPlist:
      return ".plist";
    case Format::desktopEntry:
      return ".desktop";
    case Format::serviceUnit:
      return ".service";
  }
  return {};
}

// Reads the folder's items into `items`; `hidden` gets the index of each desktop entry with
// Hidden=true.
void readFolder(const Folder& folder, std::vector<StartupItem>& items,
                std::vector<size_t>& hidden) {
  const std::string_view suffix = suffixOf(folder.format);
  for (const std::string& name : platform::listNames(folder.path)) {
    if (!name.ends_with(suffix)) continue;
    const std::string path = folder.path.string() + "/" + name;
    // Regular files only, opened without blocking: a FIFO named like an item cannot hang us.
    const std::optional<std::string> bytes =
        platform::readFile(path, nullptr, platform::kSmallForeignFileCap);
    if (!bytes) continue;
    std::optional<StartupItem> item;
    bool isHidden = false;
    switch (folder.format) {
      case Format::launchPlist:
        item = fromLaunchPlist(name, *bytes);
        break;
      case Format::desktopEntry:
        if (std::optional<DesktopEntry> entry = fromDesktopEntry(*bytes)) {
          item = std::move(entry->item);
          isHidden = entry->hidden;
        }
        break;
      case Format::serviceUnit:
        item = fromServiceUnit(*bytes, folder.userHome);
        break;
    }
    if (!item) continue;
    if (folder.format != Format::launchPlist) {
      item->label = name.substr(0, name.size() - suffix.size());
    }
    item->plist = path;
    item->modified = modificationTime(path);
    item->domain = std::string(folder.domain);
    if (isHidden) hidden.push_back(items.size());
    items.push_back(std::move(*item));
  }
}

// $XDG_CONFIG_DIRS's absolute folders in order, else "/etc/xdg".
std::vector<fs::path> systemConfigFolders() {
  std::vector<fs::path> folders;
  if (const char* dirs = std::getenv("XDG_CONFIG_DIRS")) {
    for (std::string_view folder : platform::splitDroppingEmpty(dirs, ':'))
      if (folder.starts_with('/')) folders.emplace_back(platform::normalized(std::string(folder)));
  }
  if (folders.empty()) folders.emplace_back("/etc/xdg");
  return folders;
}

}  // namespace

std::vector<StartupItem> startupItems(const std::string& home) {
  return startupItems(home, "/");
}

std::vector<StartupItem> startupItems(const std::string& home, const fs::path& systemRoot) {
  const fs::path root = systemRoot.empty() ? fs::path("/") : systemRoot;
  const fs::path config = platform::expandXdgFolders(platform::kConfigHomePlaceholder, home);
  std::vector<Folder> folders = {
      {home + "/Library/LaunchAgents", kUserAgent, Format::launchPlist},
      {root / "Library/LaunchAgents", kSystemAgent, Format::launchPlist},
      {root / "Library/LaunchDaemons", kSystemDaemon, Format::launchPlist},
      {config / "autostart", kUserAgent, Format::desktopEntry, {}, true},
      {config / "systemd/user", kUserAgent, Format::serviceUnit, home},
  };
  const size_t systemAutostart = folders.size();
  for (const fs::path& folder : systemConfigFolders())
    folders.push_back(
        {root / folder.relative_path() / "autostart", kSystemAgent, Format::desktopEntry});
  const size_t systemAutostartEnd = folders.size();
  folders.push_back({root / "etc/systemd/user", kSystemAgent, Format::serviceUnit});
  folders.push_back({root / "etc/systemd/system", kSystemDaemon, Format::serviceUnit});

  std::vector<StartupItem> items;
  std::vector<size_t> hidden;
  size_t userBegin = 0, userEnd = 0, systemBegin = 0, systemEnd = 0;
  for (size_t i = 0; i < folders.size(); ++i) {
    if (folders[i].userAutostart) userBegin = items.size();
    if (i == systemAutostart) systemBegin = items.size();
    readFolder(folders[i], items, hidden);
    if (folders[i].userAutostart) userEnd = items.size();
    if (i + 1 == systemAutostartEnd) systemEnd = items.size();
  }
  // The user's entry with Hidden=true is how a system entry of its name is turned off: that
  // entry does not start, and the override is no item (removing it would turn it back on).
  std::vector<bool> overrides(items.size(), false);
  for (size_t user : hidden) {
    if (user < userBegin || user >= userEnd) continue;
    for (size_t system = systemBegin; system < systemEnd; ++system) {
      if (items[system].label != items[user].label) continue;
      items[system].runAtLoad = false;
      overrides[user] = true;
    }
  }
  std::vector<StartupItem> kept;
  for (size_t i = 0; i < items.size(); ++i)
    if (!overrides[i]) kept.push_back(std::move(items[i]));
  return kept;
}

}  // namespace quillbay::ProtectionScanner
