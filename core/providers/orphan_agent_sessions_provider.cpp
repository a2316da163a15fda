#include "core/providers/orphan_agent_sessions_provider.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <exception>

#include "core/clean/removal.h"
#include "core/platform/anchored_path.h"
#include "core/platform/file_ops.h"
#include "core/platform/file_status.h"
#include "core/platform/folder_listing.h"
#include "core/platform/path_text.h"
#include "core/platform/volumes.h"
#include "core/scan/access.h"
#include "core/scan/disk_usage.h"
#include "core/scan/item_labels.h"
#include "core/scan/path_standardize.h"
#include "core/scan/safety_guard.h"

namespace quillbay {

namespace {

using platform::listNames;
using platform::tryListNames;

namespace fs = std::filesystem;

constexpr size_t kHeadBytes = 262144;
constexpr size_t kTranscriptsRead = 3;
constexpr std::string_view kMemory = "memory";
constexpr std::string_view kCwdKey = "\"cwd\":\"";
constexpr auto kRecentUse = std::chrono::seconds(86400);

// Up to `limit` bytes from the start of the file; unopenable gives nothing, a failed read
// counts as no bytes. A fifo named like a transcript does not hang the scan.
std::optional<std::string> readHead(const std::string& path, size_t limit) {
  const platform::UniqueFd file = platform::openForReading(path);
  if (!file.valid()) return std::nullopt;
  const int fd = file.get();
  std::string bytes(limit, '\0');
  size_t filled = 0;
  while (filled < limit) {
    const ssize_t got = ::read(fd, bytes.data() + filled, limit - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      filled = 0;
      break;
    }
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

// UTF-8 with every ill-formed sequence (each maximal invalid part) replaced by U+FFFD.
std::string decodeLossy(std::string_view bytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  const auto at = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
  size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char b = at(i);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    }
    size_t valid = 1;
    if (length > 0) {
      while (valid < length && i + valid < bytes.size()) {
        const unsigned char c = at(i + valid);
        const bool ok = valid == 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
        if (!ok) break;
        ++valid;
      }
    }
    if (length > 0 && valid == length) {
      out.append(bytes.substr(i, length));
    } else {
      out.append(kReplacement);
    }
    i += valid;
  }
  return out;
}

// The text of the first match of "cwd":"([^"]+)" without the key and the quotes.
std::optional<std::string> firstCwd(std::string_view text) {
  for (size_t at = text.find(kCwdKey); at != std::string_view::npos;
       at = text.find(kCwdKey, at + 1)) {
    const size_t start = at + kCwdKey.size();
    const size_t close = text.find('"', start);
    if (close == std::string_view::npos) return std::nullopt;  // no later match can close
    if (close > start) return std::string(text.substr(start, close - start));
  }
  return std::nullopt;
}

std::string unescapeSlashes(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '/') {
      out += '/';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool isAtOrBelow(std::string_view path, std::string_view folder) {
  return path == folder ||
         (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/');
}

// Outcome of a stat: exists, missing (ENOENT), or unknown (any other error).
enum class Presence { exists, missing, unknown };

Presence presence(const std::string& path) {
  struct stat status {};
  if (platform::fileStatus(path, status)) return Presence::exists;
  return errno == ENOENT ? Presence::missing : Presence::unknown;
}

std::string sessionDetail(size_t count) {
  return std::to_string(count) + " session file" + (count == 1 ? "" : "s") +
         " · folder no longer exists";
}

}  // namespace

std::optional<std::string> OrphanAgentSessionsProvider::projectFolder(const fs::path& folder) {
  std::vector<std::string> transcripts;
  for (const std::string& name : listNames(folder.string())) {
    if (fs::path(name).extension() != ".jsonl") continue;
    transcripts.push_back(name);
    if (transcripts.size() == kTranscriptsRead) break;
  }
  for (const std::string& name : transcripts) {
    const std::optional<std::string> head =
        readHead(platform::joined(folder.string(), name), kHeadBytes);
    if (!head) continue;
    if (auto cwd = firstCwd(decodeLossy(*head))) return unescapeSlashes(std::move(*cwd));
  }
  return std::nullopt;
}

bool Providers::folderIsGone(std::string_view path, std::string_view home, bool noPrompts) {
  const std::string standardized = standardizePath(path);
  if (!standardized.starts_with('/')) return false;

  if (noPrompts) {
    for (const std::string& folder : Access::promptingFolders(home)) {
      if (isAtOrBelow(standardized, folder)) return false;
    }
  }
  for (const std::string& folder : Access::cloudFolders(home)) {
    if (isAtOrBelow(standardized, folder)) return false;
  }

  if (presence(standardized) != Presence::missing) return false;

  // A drive that is not plugged in makes its folders look missing.
  if (platform::isOnUnmountedVolume(standardized)) return false;

  std::string candidate = platform::parentOf(standardized);
  while (candidate != "/") {
    const Presence found = presence(candidate);
    if (found == Presence::exists) break;
    if (found == Presence::unknown) return false;
    candidate = platform::parentOf(candidate);
  }

  // Only a parent we can read proves the folder is not merely hidden from us.
  DIR* dir = ::opendir(candidate.c_str());
  if (dir == nullptr) return false;
  ::closedir(dir);
  return true;
}

Finding OrphanAgentSessionsProvider::scan(const Recipe& recipe, const ScanContext& context) const {
  const std::string projects = platform::joined(context.home, ".claude/projects");
  const bool noPrompts = Access::noPrompts();
  std::vector<FindingItem> items;
  for (const std::string& name : listNames(projects)) {
    const std::string folder = platform::joined(projects, name);
    const std::optional<std::string> cwd = projectFolder(folder);
    if (!cwd) continue;
    if (!Providers::folderIsGone(*cwd, context.home, noPrompts)) continue;

    std::vector<fs::path> entries;
    for (const std::string& entry : listNames(folder)) {
      if (entry != kMemory) entries.emplace_back(platform::joined(folder, entry));
    }
    const DiskUsage::Measure total = DiskUsage::combined(DiskUsage::measureAll(entries));
    const std::int64_t bytes = total.allocated;
    const std::optional<Date> newest = total.newestModification;
    if (bytes < 1) continue;
    if (newest && context.now - *newest < kRecentUse) continue;

    items.push_back(FindingItem::make(folder, std::nullopt, tildePath(*cwd, context.home),
                                      sessionDetail(entries.size()), bytes, newest, folder));
  }
  return Finding(recipe, std::move(items));
}

std::map<std::string, std::string> OrphanAgentSessionsProvider::clean(
    const std::vector<FindingItem>& items, const ScanContext& context,
    const std::function<void(const std::string&)>& progress) const {
  std::map<std::string, std::string> failures;
  const SafetyGuard guard(standardizePath(context.home));
  for (const FindingItem& item : items) {
    if (!item.token) continue;
    const std::string& folder = *item.token;
    if (progress) progress("Removing sessions for " + item.label);

    for (const std::string& name : listNames(folder)) {
      if (name == kMemory) continue;
      const std::string entry = platform::joined(folder, name);
      // The path rules first, then the symbolic-link rule, each with its own reason.
      const SafetyGuard::Verdict verdict = guard.check(entry);
      if (!verdict.allowed()) {
        failures[entry] = verdict.reason();
        continue;
      }
      try {
        Removal::deleteItem(entry);
      } catch (const std::exception& error) {
        failures[entry] = error.what();
      }
    }

    // The project folder goes too once nothing (not even "memory") is left in it.
    const std::optional<std::vector<std::string>> left = tryListNames(folder);
    if (left && left->empty() && guard.check(folder).allowed()) {
      try {
        platform::AnchoredPath(folder).removeEmptyFolder();
      } catch (const std::exception&) {
        // An empty folder left behind costs nothing; the sessions in it are gone.
      }
    }
  }
  return failures;
}

}  // namespace quillbay
