/*
 * Finds Flatpak applications on disk and reads their name, version and origin.
 * flatpakInstallations() gives the places to look, flatpakAppIDs() lists the ids deployed in one
 * of them, and flatpakAppDetails() reads an application's files under a size cap and hands their
 * text to parsers that touch no disk. Two more parsers recover an id from a key file or from
 * cgroup paths. Ids taken from folder names or from text must pass isFlatpakAppID(), and nothing
 * is kept between calls.
 */
#include "core/platform/flatpak.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "core/platform/atomic_file.h"
#include "core/platform/file_head.h"
#include "core/platform/file_status.h"
#include "core/platform/folder_listing.h"
#include "core/platform/key_file.h"
#include "core/platform/text.h"

namespace quillbay::platform {
namespace {

namespace fs = std::filesystem;

// Desktop entries, metainfo and deploy records are small; anything larger is not one. The
// whole file as UTF-8 text (ill-formed parts replaced), or nothing when it is missing, not a
// regular file or over the cap.
std::optional<std::string> readCapped(const fs::path& path) {
  const std::optional<std::string> bytes = readFile(path, nullptr, kSmallForeignFileCap);
  if (!bytes) return std::nullopt;
  return decodeUtf8Lossy(*bytes);
}

std::optional<fs::path> absoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  // An empty or relative value counts as unset, so the caller's next choice applies.
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return fs::path(value).lexically_normal();
}

bool isAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

void appendUtf8(std::string& out, std::uint32_t code) {
  // Zero, surrogates and values past U+10FFFF become U+FFFD, which keeps the output well-formed.
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    // U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// An attribute value with XML's entities decoded; an unknown entity stays as written.
std::string decodeEntities(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t semicolon = text[i] == '&' ? text.find(';', i) : std::string_view::npos;
    // Longer runs are taken as plain text. The limit leaves room for the longest usual reference,
    // "&#x10FFFF;", whose semicolon is 9 places after the ampersand.
    if (semicolon == std::string_view::npos || semicolon - i > 10) {
      out += text[i];
      continue;
    }
    const std::string_view name = text.substr(i + 1, semicolon - i - 1);
    constexpr std::pair<std::string_view, char> kNamed[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    std::uint32_t code = 0;
    bool known = false;
    for (const auto& [entity, character] : kNamed) {
      if (name == entity) {
        code = static_cast<unsigned char>(character);
        known = true;
      }
    }
    if (!known && name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      auto [end, ec] =
          std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
      // The digits must be used up without overflow, so "&#12a;" stays as written.
      known = ec == std::errc() && end == digits.data() + digits.size() && !digits.empty();
    }
    if (!known) {
      // Only the ampersand is copied here; the following rounds copy the rest of the unknown
      // entity.
      out += text[i];
      continue;
    }
    appendUtf8(out, code);
    // Decoded text is not scanned again: "&amp;lt;" gives "&lt;", not "<".
    i = semicolon;
  }
  return out;
}

struct Release {
  std::optional<std::string> version;
  std::optional<std::int64_t> when;  // seconds since 1970
};

std::optional<std::int64_t> parseInteger(std::string_view text) {
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number. Empty text, trailing characters and values outside 64 bits
  // give nothing.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "YYYY-MM-DD", possibly followed by a time, as seconds since 1970 at that day's start.
std::optional<std::int64_t> parseDay(std::string_view text) {
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto year = parseInteger(text.substr(0, 4));
  const auto month = parseInteger(text.substr(5, 2));
  const auto day = parseInteger(text.substr(8, 2));
  if (!year || !month || !day) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(static_cast<int>(*year)),
                                         std::chrono::month(static_cast<unsigned>(*month)),
                                         std::chrono::day(static_cast<unsigned>(*day))};
  // Rejects days the calendar lacks, such as 30 February, before the conversion below.
  if (!date.ok()) return std::nullopt;
  // The day count is from 1970-01-01 in UTC, so "1970-01-02" gives 1 * 86400.
  return std::chrono::sys_days(date).time_since_epoch().count() * std::int64_t{86400};
}

// The attributes of one start tag, from just after its name to its ">".
Release releaseFrom(std::string_view attributes) {
  Release release;
  std::optional<std::int64_t> timestamp, day;
  std::size_t i = 0;
  while (i < attributes.size()) {
    while (i < attributes.size() && !isAsciiLetter(attributes[i])) ++i;
    const std::size_t nameStart = i;
    while (i < attributes.size() && attributes[i] != '=' && attributes[i] != ' ' &&
           attributes[i] != '\t' && attributes[i] != '\n' && attributes[i] != '\r')
      ++i;
    const std::string_view name = attributes.substr(nameStart, i - nameStart);
    while (i < attributes.size() && attributes[i] != '=' && !isAsciiLetter(attributes[i])) ++i;
    // A name without "=" is dropped. The scan then stands at the next name or at the end, so the
    // loop goes on from there.
    if (i >= attributes.size() || attributes[i] != '=') continue;
    ++i;
    while (i < attributes.size() && (attributes[i] == ' ' || attributes[i] == '\t')) ++i;
    if (i >= attributes.size() || (attributes[i] != '"' && attributes[i] != '\'')) continue;
    const char quote = attributes[i++];
    const std::size_t close = attributes.find(quote, i);
    // Without a closing quote the rest cannot be split into attributes; those already read are
    // kept.
    if (close == std::string_view::npos) break;
    const std::string value = decodeEntities(attributes.substr(i, close - i));
    i = close + 1;
    if (name == "version") {
      release.version = trimmed(value);
    } else if (name == "timestamp") {
      timestamp = parseInteger(trimmed(value));
    } else if (name == "date") {
      day = parseDay(trimmed(value));
    }
  }
  // A readable timestamp wins over a date; one that does not parse leaves the date to decide.
  release.when = timestamp ? timestamp : day;
  // An empty version counts as absent, which makes newestReleaseVersion() pass over the release.
  if (release.version && release.version->empty()) release.version.reset();
  return release;
}

}  // namespace

std::vector<FlatpakInstallation> flatpakInstallations(const fs::path& home) {
  fs::path user;
  // FLATPAK_USER_DIR names the installation itself, whereas XDG_DATA_HOME names its parent and
  // gets "flatpak" added.
  if (auto folder = absoluteFromEnvironment("FLATPAK_USER_DIR")) {
    user = *folder;
  } else if (auto data = absoluteFromEnvironment("XDG_DATA_HOME")) {
    user = *data / "flatpak";
  } else {
    user = home / ".local" / "share" / "flatpak";
  }
  const fs::path system =
      absoluteFromEnvironment("FLATPAK_SYSTEM_DIR").value_or(fs::path("/var/lib/flatpak"));
  // The user's installation comes first, so flatpakInstallationOf() picks it if both settings lead
  // to the same folder.
  return {{user / "app", false}, {system / "app", true}};
}

bool isFlatpakAppID(std::string_view id) {
  if (id.empty() || id.size() > 255) return false;
  std::size_t elements = 0;
  for (std::string_view element : splitDroppingEmpty(id, '.')) {
    ++elements;
    // front() needs a non-empty element, which the split guarantees by dropping empty ones.
    if (isDigit(element.front()) || element.front() == '-') return false;
    for (char c : element) {
      if (!(isAsciiLetter(c) || isDigit(c) || c == '_' || c == '-')) return false;
    }
  }
  // Empty elements were dropped above; a count of dots tells them apart.
  const auto dots = static_cast<std::size_t>(std::count(id.begin(), id.end(), '.'));
  // "org.example.App" has 3 elements and 2 dots and passes; "org..example.App" has 3 elements but
  // 3 dots and fails.
  return elements >= 3 && dots + 1 == elements;
}

std::optional<std::vector<std::string>> flatpakAppIDs(const FlatpakInstallation& installation) {
  int error = 0;
  std::optional<std::vector<std::string>> names = tryListNames(installation.apps, &error);
  if (!names) {
    // No folder means no applications, an empty list. Other errors give nothing, so a caller can
    // tell "none installed" from "could not look".
    if (error == ENOENT || error == ENOTDIR) return std::vector<std::string>{};
    return std::nullopt;
  }
  std::vector<std::string> ids;
  for (std::string& name : *names) {
    if (!isFlatpakAppID(name)) continue;
    // Symbolic links are followed, so an application whose "active" leads nowhere or to something
    // other than a folder is left out.
    const std::optional<struct stat> active =
        fileStatus(installation.apps / name / "current" / "active");
    if (active && S_ISDIR(active->st_mode)) ids.push_back(std::move(name));
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

FlatpakAppDetails flatpakAppDetails(const fs::path& appFolder, const std::string& id) {
  FlatpakAppDetails details;
  const fs::path active = appFolder / "current" / "active";
  if (auto entry = readCapped(active / "export" / "share" / "applications" / (id + ".desktop"))) {
    details.name = desktopEntryName(*entry).value_or("");
  }
  // Newer applications install metainfo, older ones appdata; the first one found counts.
  for (const fs::path& metainfo :
       {active / "files" / "share" / "metainfo" / (id + ".metainfo.xml"),
        active / "files" / "share" / "metainfo" / (id + ".appdata.xml"),
        active / "files" / "share" / "appdata" / (id + ".appdata.xml")}) {
    if (auto xml = readCapped(metainfo)) {
      // The search ends with the first file that can be read, even if it names no release; the
      // version is then empty.
      details.version = newestReleaseVersion(*xml).value_or("");
      break;
    }
  }
  if (auto record = readCapped(active / "deploy"))
    details.origin = deployOrigin(*record).value_or("");
  return details;
}

std::optional<FlatpakInstallation> flatpakInstallationOf(const fs::path& path,
                                                         const fs::path& home) {
  const fs::path normal = path.lexically_normal();
  // The path must end in the id itself: a trailing slash leaves an empty last component, which is
  // refused.
  if (!isFlatpakAppID(normal.filename().string())) return std::nullopt;
  for (const FlatpakInstallation& installation : flatpakInstallations(home)) {
    // Only a direct child of the installation's folder matches, not something deeper inside an
    // application.
    if (normal.parent_path() == installation.apps) return installation;
  }
  return std::nullopt;
}

std::optional<std::string> desktopEntryName(std::string_view text) {
  for (const KeyFileEntry& entry : parseKeyFile(text)) {
    if (entry.group != "Desktop Entry" || entry.key != "Name") continue;
    std::string name = unescapedDesktopValue(entry.value);
    // The first matching entry decides; if its name is empty, later ones are not tried.
    if (name.empty()) return std::nullopt;
    return name;
  }
  return std::nullopt;
}

std::optional<std::string> newestReleaseVersion(std::string_view xml) {
  std::optional<Release> newest;
  std::optional<std::string> firstListed;
  std::size_t i = 0;
  while (i < xml.size()) {
    const std::size_t open = xml.find('<', i);
    if (open == std::string_view::npos) break;
    const std::string_view rest = xml.substr(open);
    if (rest.starts_with("<!--")) {
      // Comments are skipped whole, so a release inside one does not count. If the comment never
      // ends, the scan stops and what was found before it stands.
      const std::size_t end = xml.find("-->", open + 4);
      if (end == std::string_view::npos) break;
      i = end + 3;
      continue;
    }
    if (rest.starts_with("<![CDATA[")) {
      const std::size_t end = xml.find("]]>", open + 9);
      if (end == std::string_view::npos) break;
      i = end + 3;
      continue;
    }
    constexpr std::string_view kTag = "<release";
    // The character after the tag name is checked so that "<releases>" does not match. The size
    // test comes first because that character is then indexed.
    const bool isRelease =
        rest.starts_with(kTag) && rest.size() > kTag.size() &&
        (rest[kTag.size()] == ' ' || rest[kTag.size()] == '\t' || rest[kTag.size()] == '\n' ||
         rest[kTag.size()] == '\r' || rest[kTag.size()] == '/' || rest[kTag.size()] == '>');
    if (!isRelease) {
      i = open + 1;
      continue;
    }
    // Quoted values may hold ">", so the tag ends at the first ">" outside quotes.
    std::size_t end = open + kTag.size();
    // Holds the quote character that is open, or 0 outside quotes, so an apostrophe inside a
    // double-quoted value does not end it.
    char quote = 0;
    while (end < xml.size() && (quote != 0 || xml[end] != '>')) {
      if (quote == 0 && (xml[end] == '"' || xml[end] == '\''))
        quote = xml[end];
      else if (xml[end] == quote)
        quote = 0;
      ++end;
    }
    // For a tag that is never closed, `end` is the end of the text and the attributes run up to
    // there.
    Release release = releaseFrom(xml.substr(open + kTag.size(), end - open - kTag.size()));
    i = end;
    if (!release.version) continue;
    if (!firstListed) firstListed = release.version;
    // Strictly later, so the first listed of two equal dates stays. With 1.2 undated, 1.1 from
    // 2024-01-05 and 1.3 from 2024-03-01, `firstListed` is 1.2 and `newest` ends as 1.3, which is
    // returned.
    if (release.when && (!newest || *release.when > *newest->when)) newest = std::move(release);
  }
  if (newest) return newest->version;
  // Reached only when no release with a version had a usable date.
  return firstListed;
}

std::optional<std::string> deployOrigin(std::string_view record) {
  const std::size_t end = record.find('\0');
  // The origin is the text before the first NUL; a record without one, or with nothing before it,
  // has no origin to give.
  if (end == std::string_view::npos || end == 0 || end > 255) return std::nullopt;
  const std::string_view origin = record.substr(0, end);
  if (!isValidUtf8(origin)) return std::nullopt;
  for (const char c : origin) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '/') return std::nullopt;
  }
  return std::string(origin);
}

std::optional<std::string> flatpakInfoAppID(std::string_view text) {
  for (const KeyFileEntry& entry : parseKeyFile(text)) {
    if (entry.group != "Application" || entry.key != "name") continue;
    // The first matching entry decides here too: a malformed id gives nothing and the search does
    // not go on.
    if (!isFlatpakAppID(entry.value)) return std::nullopt;
    return entry.value;
  }
  return std::nullopt;
}

std::optional<std::string> cgroupFlatpakAppID(std::string_view text) {
  constexpr std::string_view kPrefix = "app-flatpak-";
  constexpr std::string_view kSuffix = ".scope";
  for (std::string_view line : splitDroppingEmpty(text, '\n')) {
    for (std::string_view unit : splitDroppingEmpty(line, '/')) {
      if (!unit.starts_with(kPrefix) || !unit.ends_with(kSuffix)) continue;
      // The prefix ends in "-" and the suffix starts with ".", so they cannot overlap and the
      // length cannot wrap below zero. "app-flatpak-org.example.My-App-1234.scope" leaves
      // "org.example.My-App-1234", which splits into the id "org.example.My-App" and the number
      // 1234.
      std::string_view middle =
          unit.substr(kPrefix.size(), unit.size() - kPrefix.size() - kSuffix.size());
      // The id may hold "-" itself; the number after the last one tells the instance.
      const std::size_t dash = middle.rfind('-');
      if (dash == std::string_view::npos || dash + 1 == middle.size()) continue;
      const std::string_view number = middle.substr(dash + 1);
      if (!std::all_of(number.begin(), number.end(), isDigit)) continue;
      const std::string_view id = middle.substr(0, dash);
      // A unit whose id is refused does not end the search; later units and lines are still tried.
      if (isFlatpakAppID(id)) return std::string(id);
    }
  }
  return std::nullopt;
}

}  // namespace quillbay::platform
