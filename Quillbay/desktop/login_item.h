// The login item: the desktop session's autostart entry
// "$XDG_CONFIG_HOME/autostart/quillbay.desktop", which starts this program with
// "--launched-at-login" when the user logs in. Registering writes the entry whole and
// atomically, unregistering removes it, and the status reads it back. Not thread-safe for
// one entry; the settings form calls it on the main thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillbay {

// The service-management states the settings form tells apart. An autostart entry needs no
// approval, so requiresApproval is never reported here; the form keeps its branch.
enum class LoginItemStatus { notRegistered, enabled, requiresApproval };

class LoginItem {
 public:
  // `entry` is the autostart file, `program` the absolute path the entry starts.
  LoginItem(std::filesystem::path entry, std::string program);

  // The entry of this user ($XDG_CONFIG_HOME, else ~/.config) for `program`.
  static LoginItem forUser(std::string program);
  // The entry "autostart/quillbay.desktop" in `configFolder`, standing in for the user's.
  static LoginItem inConfigFolder(const std::filesystem::path& configFolder, std::string program);

  const std::filesystem::path& entryPath() const { return entry_; }

  // Writes the entry (its folder made when missing), replacing whatever was there. Nothing
  // on success, else why it failed; the old entry is then untouched.
  std::optional<std::string> registerItem() const;

  // Removes the entry. An entry already gone is fine. Nothing on success, else why it failed.
  std::optional<std::string> unregisterItem() const;

  // Enabled when the entry is there, readable, and neither hidden ("Hidden=true") nor turned
  // off ("X-GNOME-Autostart-enabled=false"); not registered otherwise.
  LoginItemStatus status() const;

 private:
  std::filesystem::path entry_;
  std::string program_;
};

// The entry's text for `program`: a [Desktop Entry] of type Application named Quillbay whose
// Exec= runs the program with "--launched-at-login".
std::string autostartEntryText(std::string_view program);

// `program` as one quoted argument of a desktop entry's Exec= value: in double quotes, with
// '"', '`', '$' and '\' escaped by a backslash, then the string escapes of the format applied
// ('\' doubled, line breaks and tabs written as \n, \r and \t) and '%' doubled.
std::string desktopExecArgument(std::string_view program);

}  // namespace quillbay
