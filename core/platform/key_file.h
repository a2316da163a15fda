// Key files: the "[Group]" and "Key=Value" text of desktop entries, Flatpak's metadata,
// systemd units and git's configuration. One reader for all of them, which keeps every
// line's bytes as written (no encoding check, no escapes undone: unescapedDesktopValue does
// a desktop entry's) and reads a file whole, bounded. Plain functions; thread-safe.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbay::platform {

// How the kinds of key file differ.
enum class KeyFileSyntax {
  desktopEntry,  // "#" begins a comment; a line without "=" says nothing
  systemdUnit,   // "#" and ";" begin a comment; a line ending in "\" goes on in the next
                 // one, joined with a space
  gitConfig,     // "#" and ";" begin a comment; a key alone on its line is "true", as git
                 // reads it
};

// One assignment, in the order the file has them (a key may come more than once: which one
// counts is the caller's rule).
struct KeyFileEntry {
  std::string group;  // the text between the brackets of the header above; "" before any
  std::string key;    // as written: a translation keeps its locale ("Name[de]")
  std::string value;

  bool operator==(const KeyFileEntry&) const = default;
};

// The assignments of a key file. Lines are trimmed of white space, also around "=" (the
// first "=" parts key from value); blank lines and comments are skipped. A line beginning
// with "[" is a header, which must end in "]": the lines under a broken header belong to no
// group and are skipped until the next good one.
std::vector<KeyFileEntry> parseKeyFile(std::string_view text,
                                       KeyFileSyntax syntax = KeyFileSyntax::desktopEntry);

// A desktop entry's string value with its escapes undone: \s \n \t \r and \\. Any other
// backslash stays as written.
std::string unescapedDesktopValue(std::string_view value);

// The file at `path` read whole with platform::readFile and parsed; nothing when it cannot
// be read, is not a regular file or holds more than `cap` bytes (`error` says why).
std::optional<std::vector<KeyFileEntry>> readKeyFile(
    const std::filesystem::path& path, std::size_t cap,
    KeyFileSyntax syntax = KeyFileSyntax::desktopEntry, int* error = nullptr);

}  // namespace quillbay::platform
