#include "core/sessions/session_inference.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "core/platform/file_head.h"
#include "core/platform/file_ops.h"
#include "core/platform/file_times.h"
#include "core/platform/folder_listing.h"
#include "core/platform/folder_records.h"
#include "core/platform/linux_locations.h"
#include "core/platform/path_text.h"
#include "core/platform/text.h"
#include "core/platform/text_match.h"
#include "core/platform/unique_fd.h"
#include "core/sessions/project_attribution.h"
#include "core/sessions/session_store.h"

namespace quillbay::SessionInference {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::size_t kClaudeHeadBytes = 65536;
constexpr auto kRunningFor = 1800s;
constexpr std::string_view kExtension = ".jsonl";

struct Candidate {
  std::string path;
  std::string name;
  platform::FileDates dates;
};

bool hasTranscriptExtension(std::string_view name) {
  return fs::path(name).extension() == kExtension;
}

// Birth time where the file system keeps one, else the modification time: a session never
// seems to start in the distant past just because the birth time is missing.
Candidate candidate(std::string path, std::string name) {
  platform::FileDates dates = platform::fileDates(path);
  if (dates.created == platform::distantPast()) dates.created = dates.modified;
  return {std::move(path), std::move(name), dates};
}

// Newest modification first; equal dates keep their order. Then the first `limit`.
void keepNewest(std::vector<Candidate>& candidates, std::size_t limit) {
  std::stable_sort(
      candidates.begin(), candidates.end(),
      [](const Candidate& a, const Candidate& b) { return a.dates.modified > b.dates.modified; });
  if (candidates.size() > limit) candidates.resize(limit);
}

// True when `modified` lies more than kRunningFor before `now`. Compared without
// subtracting from the file's date, which may be the distant past.
bool hasEnded(Date modified, Date now) {
  if (modified >= now) return false;
  if (now < Date::min() + kRunningFor) return false;
  return modified < now - kRunningFor;
}

SessionRecord inferred(const Candidate& file, std::string tool, std::string cwd, Date now) {
  SessionRecord record;
  record.tool = std::move(tool);
  record.sessionID = fs::path(file.name).stem().string();
  record.cwd = std::move(cwd);
  record.started = file.dates.created;
  if (hasEnded(file.dates.modified, now)) record.ended = file.dates.modified;
  record.source = SessionRecord::Source::inferred;
  return record;
}

std::optional<std::string> claudeTranscriptCwd(const std::string& path) {
  const std::optional<std::string> head = platform::readTextHead(path, kClaudeHeadBytes);
  if (!head) return std::nullopt;
  const std::optional<std::string_view> cwd = platform::firstEnclosed(*head, "\"cwd\":\"", "\"");
  if (!cwd) return std::nullopt;
  return platform::replacingAll(std::string(*cwd), "\\/", "/");
}

// Collects the rollout files below the open folder `fd` (its path `path`), depth first in
// listing order, opening each subfolder relative to its parent without following a symbolic
// link. `ancestors` holds the folders being walked, so a bind mount of an ancestor cannot
// make the walk endless. What cannot be read is passed over.
void collectRollouts(int fd, const std::string& path,
                     std::vector<std::pair<dev_t, ino_t>>& ancestors,
                     std::vector<Candidate>& found) {
  std::vector<char> records;
  std::size_t used = 0;
  platform::readFolderRecords(fd, records, used);  // a failure keeps what was read
  for (std::size_t offset = 0; offset < used;) {
    const auto* record = reinterpret_cast<const struct dirent64*>(records.data() + offset);
    offset += record->d_reclen;
    const std::string name = record->d_name;
    if (name == "." || name == "..") continue;
    const std::string child = platform::joined(path, name);
    if (name.starts_with("rollout-") && hasTranscriptExtension(name))
      found.push_back(candidate(child, name));

    bool isFolder = record->d_type == DT_DIR;
    if (record->d_type == DT_UNKNOWN) {
      struct stat status {};
      isFolder =
          // Raw fstatat/open/fstat: the walk goes by descriptor, never through a swapped link.
          ::fstatat(fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
    }
    if (!isFolder) continue;
    const platform::UniqueFd sub = platform::openFolderIn(fd, name.c_str());
    struct stat status {};
    if (!sub.valid() || ::fstat(sub.get(), &status) != 0) continue;
    const std::pair<dev_t, ino_t> key{status.st_dev, status.st_ino};
    if (std::find(ancestors.begin(), ancestors.end(), key) != ancestors.end()) continue;
    ancestors.push_back(key);
    collectRollouts(sub.get(), child, ancestors, found);
    ancestors.pop_back();
  }
}

}  // namespace

std::vector<SessionRecord> claudeSessions(std::string_view home, Date now, std::size_t limit) {
  const std::string projects = platform::claudeFolder(home) + "/projects";
  const std::optional<std::vector<std::string>> folders = platform::tryListNames(projects);
  if (!folders) return {};
  std::vector<Candidate> candidates;
  for (const std::string& entry : *folders) {
    const std::string folder = platform::joined(projects, entry);
    // Only the folder's own entries: subagents' transcripts in subfolders are not sessions.
    for (const std::string& name : platform::listNames(folder))
      if (hasTranscriptExtension(name))
        candidates.push_back(candidate(platform::joined(folder, name), name));
  }
  keepNewest(candidates, limit);

  std::vector<SessionRecord> sessions;
  for (const Candidate& file : candidates)
    if (auto cwd = claudeTranscriptCwd(file.path))
      sessions.push_back(inferred(file, "claude-code", std::move(*cwd), now));
  return sessions;
}

std::vector<SessionRecord> codexSessions(std::string_view home, Date now, std::size_t limit) {
  const std::string root = platform::codexFolder(home) + "/sessions";
  // The root itself is followed when it is a link, as any folder given to start from.
  const platform::UniqueFd fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat status {};
  if (!fd.valid() || ::fstat(fd.get(), &status) != 0) return {};
  std::vector<std::pair<dev_t, ino_t>> ancestors{{status.st_dev, status.st_ino}};
  std::vector<Candidate> candidates;
  collectRollouts(fd.get(), root, ancestors, candidates);
  keepNewest(candidates, limit);

  std::vector<SessionRecord> sessions;
  for (const Candidate& file : candidates)
    if (auto cwd = ProjectAttribution::transcriptCwd(file.path))
      sessions.push_back(inferred(file, "codex", std::move(*cwd), now));
  return sessions;
}

std::vector<SessionRecord> merge(std::vector<SessionRecord> recorded,
                                 std::vector<SessionRecord> inferred) {
  std::unordered_set<std::string> known;
  for (const SessionRecord& record : recorded) known.insert(record.id());
  std::vector<SessionRecord> all = std::move(recorded);
  for (SessionRecord& record : inferred)
    if (!known.contains(record.id())) all.push_back(std::move(record));
  std::stable_sort(all.begin(), all.end(), [](const SessionRecord& a, const SessionRecord& b) {
    return a.started > b.started;
  });
  return all;
}

std::vector<SessionRecord> known(std::string_view home, Date now) {
  constexpr std::size_t kInferredPerAgent = 60;
  std::vector<SessionRecord> inferred = claudeSessions(home, now, kInferredPerAgent);
  for (SessionRecord& record : codexSessions(home, now, kInferredPerAgent))
    inferred.push_back(std::move(record));
  return merge(SessionStore::all(), std::move(inferred));
}

}  // namespace quillbay::SessionInference
