#include "core/clean/removal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

#include "core/clean/trash_log.h"
#include "core/platform/anchored_path.h"
#include "core/platform/freedesktop_trash.h"
#include "core/platform/paths.h"
#include "core/platform/system_error.h"

namespace quillbay::Removal {
namespace fs = std::filesystem;
using platform::AnchoredPath;

namespace {

bool hasPrefix(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

// A folder on the way that is missing or no longer a folder: the item is gone.
bool isGone(const fs::filesystem_error& error) {
  return error.code() == std::errc::no_such_file_or_directory ||
         error.code() == std::errc::not_a_directory;
}

// deleteItem into `done`.
void deleteInto(const fs::path& item, const Judged& judged, Outcome& done) {
  std::optional<AnchoredPath> anchored;
  try {
    anchored.emplace(item);
  } catch (const fs::filesystem_error& error) {
    if (isGone(error)) return;
    throw;
  }
  if (!anchored->status()) return;
  // Known before the item goes: a Trash folder is told by its "files" folder's neighbours.
  std::optional<fs::path> trashInfo = platform::trashInfoFileFor(anchored->path());
  const std::size_t keptBefore = done.keptMounts.size() + done.keptChanged.size();
  platform::deleteTree(*anchored, judged.entry, judged.newestSecond, done);
  const bool keptAny = done.keptMounts.size() + done.keptChanged.size() != keptBefore;
  // Emptying the Trash drops the item's .trashinfo too, once the item itself is gone.
  if (trashInfo && !keptAny && !anchored->status()) {
    try {
      AnchoredPath(*trashInfo).removeEntry();
    } catch (const fs::filesystem_error&) {
      // A .trashinfo without its item is only clutter; the item is what was asked for.
    }
  }
}

// removeItem into `done`.
void removeItemInto(const fs::path& item, RemovalMethod method, const Judged& judged,
                    Outcome& done) {
  if (method == RemovalMethod::delete_) return deleteInto(item, judged, done);
  // The move itself is anchored too; this only refuses an item that was replaced.
  if (judged.entry) AnchoredPath(item).requireIdentity(judged.entry);
  std::shared_ptr<TrashLog> log = TrashLog::shared();
  try {
    log->trash(item);
    return;
  } catch (const std::exception&) {
    // The second way to the Trash decides; its error is the one reported.
  }
  log->moveToTrash({item});
}

}  // namespace

void removeJudged(const fs::path& item, RemovalMethod method, const std::set<std::string>& keep,
                  const Judged& judged, Outcome& done) {
  const std::string base = platform::normalized(item).string();
  std::vector<std::string> inside;
  for (const auto& kept : keep)
    if (hasPrefix(kept, base)) inside.push_back(kept);
  if (inside.empty()) return removeItemInto(item, method, judged, done);

  // Listed through the descriptor the checks were made on; each entry then goes only while
  // it is still the one listed here.
  AnchoredPath anchored(base);
  platform::UniqueFd folder = anchored.openFolder(judged.entry);
  std::vector<std::string> names = platform::namesIn(folder.get(), anchored.path());
  std::sort(names.begin(), names.end());
  struct stat folderStatus {};
  // Raw fstat/fstatat: by descriptor, so a folder swapped for a link cannot redirect them.
  if (::fstat(folder.get(), &folderStatus) != 0)
    platform::throwFileError("cannot read the status of", base);
  for (const auto& name : names) {
    const std::string child = base + "/" + name;
    if (std::find(inside.begin(), inside.end(), child) != inside.end()) continue;
    struct stat st {};
    if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;
      platform::throwFileError("cannot read the status of", child);
    }
    if (platform::isMountPointInside(folder.get(), name, st, folderStatus.st_dev)) {
      done.keptMounts.push_back(child);
      continue;
    }
    const Judged entry{platform::identityOf(st), judged.newestSecond};
    bool leadsToKept = std::any_of(inside.begin(), inside.end(),
                                   [&](const std::string& kept) { return hasPrefix(kept, child); });
    if (leadsToKept)
      removeJudged(child, method, keep, entry, done);
    else
      removeItemInto(child, method, entry, done);
  }
}

Outcome remove(const fs::path& item, RemovalMethod method, const std::set<std::string>& keep,
               std::optional<FileIdentity> expected) {
  Outcome done;
  removeJudged(item, method, keep, {expected, std::nullopt}, done);
  return done;
}

bool keepsInside(const fs::path& item, const std::set<std::string>& keep) {
  const std::string base = platform::normalized(item).string();
  return std::any_of(keep.begin(), keep.end(),
                     [&](const std::string& kept) { return hasPrefix(kept, base); });
}

Outcome removeItem(const fs::path& item, RemovalMethod method,
                   std::optional<FileIdentity> expected) {
  Outcome done;
  removeItemInto(item, method, {expected, std::nullopt}, done);
  return done;
}

Outcome deleteItem(const fs::path& item, std::optional<FileIdentity> expected) {
  Outcome done;
  deleteInto(item, {expected, std::nullopt}, done);
  return done;
}

void makeWritable(const std::string& path) {
  try {
    AnchoredPath anchored(path);
    platform::UniqueFd folder(
        platform::openInside(anchored.parent(), anchored.name(), O_PATH | O_DIRECTORY, false));
    if (!folder.valid()) return;
    struct stat st {};
    if (::fstat(folder.get(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    // An O_PATH descriptor cannot be changed itself; its /proc link names exactly this folder.
    const std::string self = "/proc/self/fd/" + std::to_string(folder.get());
    // Raw chmod through /proc/self/fd: the only way to change a folder held by O_PATH.
    ::chmod(self.c_str(), (st.st_mode & 07777) | S_IRWXU);
  } catch (const fs::filesystem_error&) {
    // Never fails: a path that cannot be opened is left alone.
  }
}

}  // namespace quillbay::Removal
