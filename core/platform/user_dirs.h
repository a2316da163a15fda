// The user's personal folders as xdg-user-dirs names them in "user-dirs.dirs" of the
// configuration folder (XDG_DESKTOP_DIR="$HOME/Desktop" and so on). Reads the file afresh on
// every call; thread-safe as long as nobody writes the environment at the same time.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillbay::platform {

// The folder the key (for example "XDG_VIDEOS_DIR") names, with "$HOME" written out as
// `home`, lexically normalised. Nothing when the file or the key is missing, the value is
// neither "$HOME/…" nor absolute, or the folder is not strictly below `home` (xdg-user-dirs
// writes "$HOME/" for a folder the user turned off). The last line with the key wins.
std::optional<std::string> userDirectory(std::string_view key, std::string_view home);

}  // namespace quillbay::platform
