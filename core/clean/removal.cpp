#include "core/clean/removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <fts.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

#include "core/clean/trash_log.h"
#include "core/platform/paths.h"
#include "core/scan/disk_usage.h"

namespace quillbay::Removal {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& what, const fs::path& path, int error) {
  throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// The names in a folder, hidden ones included, sorted. A final symbolic link is not
// followed: listing through it would empty a folder outside the item.
std::vector<std::string> listNames(const fs::path& folder) {
  const std::string what = "cannot list the folder";
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) fail(what, folder, errno);
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    int error = errno;
    ::close(fd);
    fail(what, folder, error);
  }
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    struct dirent* entry = ::readdir(dir);
    if (!entry) break;
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    names.emplace_back(name);
  }
  int error = errno;
  ::closedir(dir);
  if (error != 0) fail(what, folder, error);
  std::sort(names.begin(), names.end());
  return names;
}

bool hasPrefix(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

}  // namespace

Outcome remove(const fs::path& item, RemovalMethod method, const std::set<std::string>& keep,
               std::optional<FileIdentity>) {
  const std::string base = platform::normalized(item).string();
  std::vector<std::string> inside;
  for (const auto& kept : keep)
    if (hasPrefix(kept, base)) inside.push_back(kept);
  if (inside.empty()) return removeItem(item, method);
  for (const auto& name : listNames(item)) {
    const std::string child = base + "/" + name;
    if (std::find(inside.begin(), inside.end(), child) != inside.end()) continue;
    bool leadsToKept = std::any_of(inside.begin(), inside.end(),
                                   [&](const std::string& kept) { return hasPrefix(kept, child); });
    if (leadsToKept)
      remove(child, method, keep);
    else
      removeItem(child, method);
  }
  return {};
}

Outcome removeItem(const fs::path& item, RemovalMethod method) {
  if (method == RemovalMethod::delete_) return deleteItem(item);
  std::shared_ptr<TrashLog> log = TrashLog::shared();
  try {
    log->trash(item);
    return {};
  } catch (const std::exception&) {
    // The second way to the Trash decides; its error is the one reported.
  }
  log->moveToTrash({item});
  return {};
}

Outcome deleteItem(const fs::path& item) {
  try {
    fs::remove_all(item);
    return {};
  } catch (const fs::filesystem_error&) {
    struct stat st {};
    if (::lstat(item.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) throw;  // links are never repaired
  }
  makeWritable(item.string());
  // A folder is opened up when the walk reaches it, so the walk can then go inside.
  DiskUsage::walk(item.string(), FTS_PHYSICAL | FTS_NOCHDIR, [](const DiskUsage::WalkEntry& e) {
    if (e.level > 0 && e.kind == FTS_D && e.status)
      ::chmod(std::string(e.path).c_str(), (e.status->st_mode & 07777) | S_IRWXU);
    return DiskUsage::WalkAction::next;
  });
  std::error_code ec;
  if (!fs::exists(item, ec)) return {};
  fs::remove_all(item);
  return {};
}

void makeWritable(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  ::chmod(path.c_str(), (st.st_mode & 07777) | S_IRWXU);
}

}  // namespace quillbay::Removal
