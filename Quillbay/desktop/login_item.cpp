#include "Quillbay/desktop/login_item.h"

#include <cerrno>
#include <cstring>

#include "core/platform/atomic_file.h"
#include "core/platform/file_ops.h"
#include "core/platform/key_file.h"
#include "core/platform/paths.h"

namespace quillbay {

LoginItem::LoginItem(std::filesystem::path entry, std::string program)
    : entry_(std::move(entry)), program_(std::move(program)) {}

LoginItem LoginItem::forUser(std::string program) {
  return inConfigFolder(platform::configHome(), std::move(program));
}

LoginItem LoginItem::inConfigFolder(const std::filesystem::path& configFolder,
                                    std::string program) {
  return LoginItem(configFolder / "autostart" / "quillbay.desktop", std::move(program));
}

std::optional<std::string> LoginItem::registerItem() const {
  std::string error;
  if (platform::writeFileAtomically(entry_, autostartEntryText(program_), &error)) {
    return std::nullopt;
  }
  return error;
}

std::optional<std::string> LoginItem::unregisterItem() const {
  // The login item's own file, which this class writes: a plain unlink, never a recursive
  // remove, so a folder of that name is not ours to take.
  if (platform::removeFile(entry_) || errno == ENOENT) return std::nullopt;
  return std::string(std::strerror(errno));
}

LoginItemStatus LoginItem::status() const {
  const auto entries = platform::readKeyFile(entry_, platform::kSmallForeignFileCap);
  if (!entries) return LoginItemStatus::notRegistered;
  bool hidden = false;
  bool autostartEnabled = true;
  for (const platform::KeyFileEntry& entry : *entries) {
    if (entry.group != "Desktop Entry") continue;
    // The last assignment of a key wins, as the session reads it.
    if (entry.key == "Hidden") hidden = entry.value == "true";
    if (entry.key == "X-GNOME-Autostart-enabled") autostartEnabled = entry.value != "false";
  }
  return hidden || !autostartEnabled ? LoginItemStatus::notRegistered : LoginItemStatus::enabled;
}

std::string desktopExecArgument(std::string_view program) {
  std::string quoted = "\"";
  for (const char c : program) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted.push_back('\\');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  // The string escapes are undone before the quoting, so they go on last.
  std::string escaped;
  for (const char c : quoted) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        escaped += "\\r";
        break;
      case '\t':
        escaped += "\\t";
        break;
      case '%':
        escaped += "%%";
        break;
      default:
        escaped.push_back(c);
    }
  }
  return escaped;
}

std::string autostartEntryText(std::string_view program) {
  return "[Desktop Entry]\nType=Application\nName=Quillbay\nExec=" + desktopExecArgument(program) +
         " --launched-at-login\n";
}

}  // namespace quillbay
