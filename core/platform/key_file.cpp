/*
 * Splits key files into a flat list of assignments, each carrying the name of its group. The
 * parser makes one pass over the text, and the syntax only switches line joining, the ";" comment
 * and the treatment of keys without "=". Values come out with their escapes intact, so a caller
 * reading a desktop entry passes them on to unescapedDesktopValue.
 */
#include "core/platform/key_file.h"

#include "core/platform/atomic_file.h"
#include "core/platform/text.h"

namespace quillbay::platform {

std::vector<KeyFileEntry> parseKeyFile(std::string_view text, KeyFileSyntax syntax) {
  const bool continued = syntax == KeyFileSyntax::systemdUnit;
  const bool semicolonComments = syntax != KeyFileSyntax::desktopEntry;
  std::vector<KeyFileEntry> entries;
  std::string group;
  // Starts true so that assignments before the first header are kept, with an empty group.
  bool inGroup = true;  // false under a broken header
  std::string pending;  // a unit's line so far, while it goes on
  std::string joined;   // a unit's line put together
  for (std::string_view rest = text; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // The check for npos matters: npos + 1 wraps to 0, so a last line without a newline would be
    // read again forever.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // The carriage return goes first, or a backslash before a CRLF line end would not be seen as a
    // continuation.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (continued) {
      if (!line.empty() && line.back() == '\\') {
        pending.append(line.substr(0, line.size() - 1)).push_back(' ');
        continue;
      }
      if (!pending.empty()) {
        pending.append(line);
        // `line` becomes a view into `joined`, which lives outside the loop, so `pending` can be
        // emptied for the next continuation without touching the text being parsed.
        joined.swap(pending);
        pending.clear();
        line = joined;
      }
    }
    const std::string_view trimmed = trimmedView(line);
    if (trimmed.empty() || trimmed.front() == '#' || (semicolonComments && trimmed.front() == ';'))
      continue;
    if (trimmed.front() == '[') {
      inGroup = trimmed.back() == ']' && trimmed.size() > 1;
      group = inGroup ? std::string(trimmed.substr(1, trimmed.size() - 2)) : std::string();
    } else if (const std::size_t equals = trimmed.find('=');
               inGroup && equals != std::string_view::npos) {
      // Only the first "=" splits, so "a=b=c" gives key "a" and value "b=c". A "#" later in the
      // line is part of the value.
      entries.push_back({group, std::string(trimmedView(trimmed.substr(0, equals))),
                         std::string(trimmedView(trimmed.substr(equals + 1)))});
    } else if (inGroup && syntax == KeyFileSyntax::gitConfig) {
      entries.push_back({group, std::string(trimmed), "true"});
    }
  }
  return entries;
}

std::string unescapedDesktopValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept. Consuming both characters of
    // a pair at once makes an escaped backslash followed by "n" come out as a backslash and an
    // "n", not as a newline.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    switch (value[++i]) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        out += '\\';
        out += value[i];
    }
  }
  return out;
}

std::optional<std::vector<KeyFileEntry>> readKeyFile(const std::filesystem::path& path,
                                                     std::size_t cap, KeyFileSyntax syntax,
                                                     int* error) {
  const std::optional<std::string> text = readFile(path, error, cap);
  if (!text) return std::nullopt;
  return parseKeyFile(*text, syntax);
}

}  // namespace quillbay::platform
