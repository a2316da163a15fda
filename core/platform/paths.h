// Where the user's folders are on this machine: home, XDG data and config folders,
// and the temporary folder. Every answer is computed afresh from the environment on each
// call (tests change HOME and XDG_* freely). Thread-safe as long as nobody writes the
// environment at the same time.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillbay::platform {

// $HOME when set and non-empty, else the password database's entry for the current
// user, else "/"; taken physically (its symbolic links resolved) when that folder exists,
// as given when it does not. Scan, safety guard and cleaner all ask here, so a home reached
// through a link yields the same paths everywhere. Never has a trailing slash (except "/").
std::filesystem::path homeFolder();

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::filesystem::path dataHome();

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::filesystem::path configHome();

// The per-user temporary folder "{T}": $TMPDIR when set and non-empty, else "/tmp".
// Returned without a trailing slash.
std::filesystem::path tempFolder();

// "~" and a leading "~/" written out with homeFolder() ("~/x" gives "/home/me/x", and "/x"
// when home is "/"); any other path as it is ("~other/x" too).
std::string expandTilde(std::string_view path);

// The path with every symbolic link, "." and ".." resolved (realpath(3)). Nothing when a
// component is missing or cannot be read; errno then says why.
std::optional<std::string> resolvedPath(const std::string& path);

// Lexically normalised absolute form of a path without a trailing slash ("/a/b/" -> "/a/b").
// Relative paths are taken against the current working folder.
std::filesystem::path normalized(const std::filesystem::path& p);

}  // namespace quillbay::platform
