/*
 * Looks up one personal folder by scanning the configuration file line by line, unquoting the
 * value of the matching key and writing out the home folder in it. The result is normalised before
 * it is compared with home, so ".." parts cannot hide a folder outside it. A failed step gives
 * nothing.
 */
#include "core/platform/user_dirs.h"

#include "core/platform/atomic_file.h"
#include "core/platform/paths.h"
#include "core/platform/text.h"

namespace quillbay::platform {

namespace {

// The quoted value of a shell-style assignment, backslash escapes undone; nothing when the
// value is not one quoted string.
std::optional<std::string> quotedValue(std::string_view text) {
  text = trimmedView(text);
  if (text.size() < 2 || text.front() != '"') return std::nullopt;
  std::string value;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      if (!trimmedView(text.substr(i + 1)).empty()) return std::nullopt;
      return value;
    }
    if (c == '\\' && i + 1 < text.size()) {
      value += text[++i];
      continue;
    }
    value += c;
  }
  return std::nullopt;  // no closing quote
}

}  // namespace

std::optional<std::string> userDirectory(std::string_view key, std::string_view home) {
  const std::optional<std::string> file =
      readFile(configHome() / "user-dirs.dirs", nullptr, kSmallForeignFileCap);
  if (!file) return std::nullopt;
  std::optional<std::string> value;
  for (std::string_view line : splitDroppingEmpty(*file, '\n')) {
    std::string_view text = trimmedView(line);
    if (text.empty() || text.front() == '#') continue;
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos || trimmedView(text.substr(0, equals)) != key) continue;
    // A later line with the key replaces the earlier result even when its own value is malformed,
    // which then leaves nothing.
    value = quotedValue(text.substr(equals + 1));
  }
  if (!value) return std::nullopt;

  std::string path;
  if (value->starts_with("$HOME/") || *value == "$HOME") {
    // "$HOME" is five characters, so "$HOME/Videos" with home "/home/ann" becomes
    // "/home/ann/Videos".
    path = std::string(home) + value->substr(5);
  } else if (value->starts_with("/")) {
    path = *value;
  } else {
    return std::nullopt;
  }
  const std::string folder = normalized(path).string();
  const std::string base = normalized(std::string(home)).string();
  const std::string prefix = base == "/" ? base : base + "/";
  // The prefix ends in a slash, so "/home/anna/x" is not taken as below "/home/ann"; the size test
  // turns away home itself.
  if (folder.size() <= prefix.size() || !folder.starts_with(prefix)) return std::nullopt;
  return folder;
}

}  // namespace quillbay::platform
