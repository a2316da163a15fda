/*
 * Finds build-output folders below a set of roots, sizes them, and later deletes one after looking
 * at it again. scan() sends one Walker through the roots, which collects Found records, then
 * measures them, takes off what a clean would spare, drops small ones and sorts by size. matches()
 * is the rule shared by the walk and by recheckAndDelete(), so a folder must still pass the test
 * that found it. The Walker keeps its current path, ancestors and device between calls, and
 * walkRoot() has to set these before descend() runs.
 */
#include "core/sessions/artifact_scanner.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <system_error>

#include "core/clean/removal.h"
#include "core/platform/file_ops.h"
#include "core/platform/file_status.h"
#include "core/platform/folder_listing.h"
#include "core/platform/folder_records.h"
#include "core/platform/path_text.h"
#include "core/platform/paths.h"
#include "core/platform/unique_fd.h"
#include "core/scan/access.h"
#include "core/scan/disk_usage.h"

namespace quillbay::ArtifactScanner {
namespace {

// Deeper folders give up their descriptor once listed, so a huge depth cannot run out.
constexpr int kMaxOpenDepth = 32;
// Levels count from 0 at the root. Artifacts are reported down to level 3, ordinary folders at
// level 2 exactly, which keeps the number of progress calls low.
constexpr int kLastProgressLevelOfArtifacts = 3;
constexpr int kProgressLevelOfFolders = 2;

// The length is tested first because the subtraction would wrap round for a text shorter than the
// suffix.
bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool matchesAnyPattern(const std::vector<std::string>& patterns, const std::string& name) {
  // With no flags the match is case-sensitive and "*" also takes a leading dot, so "*.log" covers
  // both "build.log" and ".log".
  return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
    return ::fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
  });
}

bool isXcodeProduct(std::string_view name) {
  // Short prefixes and suffixes cast a wide net ("ddMac" and "Debug-iphoneos" both pass), so
  // matchesXcode() also wants a project file beside the folder.
  return startsWith(name, "dd") || endsWith(name, "DD") || name == "DerivedData" ||
         endsWith(name, "-iphoneos") || endsWith(name, "-iphonesimulator") ||
         endsWith(name, "-macosx");
}

bool isXcodeProjectFile(std::string_view name) {
  return endsWith(name, ".xcodeproj") || endsWith(name, ".xcworkspace") || name == "project.yml";
}

// One inner marker is proof enough. Without one, two weaker signs are needed together: a "build"
// folder holding "Debug-iphoneos" passes next to "App.xcodeproj", but not in a folder without a
// project file.
bool matchesXcode(const ArtifactKind& kind, const std::string& folder, const std::string& parent) {
  const std::vector<std::string> inside = platform::listNames(folder);
  for (const std::string& name : inside)
    if (std::find(kind.innerMarkers.begin(), kind.innerMarkers.end(), name) !=
        kind.innerMarkers.end())
      return true;
  const std::vector<std::string> beside = platform::listNames(parent);
  if (std::none_of(beside.begin(), beside.end(),
                   [](const std::string& n) { return isXcodeProjectFile(n); }))
    return false;
  return std::any_of(inside.begin(), inside.end(),
                     [](const std::string& n) { return isXcodeProduct(n); });
}

using platform::UniqueFd;

// A recognised folder, until it is measured.
struct Found {
  std::string path;
  // Points into the static table, so it stays valid for as long as the record is used.
  const ArtifactKind* kind;
  std::string parent;
  std::vector<std::string> kept;
};

// Inode numbers are unique only within one file system, so a folder is identified by device and
// inode together.
struct FolderKey {
  dev_t dev;
  ino_t ino;
};

// One scan's walk. It reads folders with openat/getdents64 relative to open descriptors
// and looks only at folder entries (by d_type, with a status call only where the file
// system gives no type), in directory order, each folder's contents right after it: the
// order of a physical, unsorted fts walk that stays on one file system. Entries on
// another file system are passed over, mount points included.
class Walker {
 public:
  // The callbacks and the result list are held by reference and must outlive the walker.
  Walker(int depth, const Progress& progress, const IsCancelled& isCancelled,
         std::vector<std::string> skippedAreas, std::vector<Found>& found)
      : depth_(depth),
        progress_(progress),
        isCancelled_(isCancelled),
        skippedAreas_(std::move(skippedAreas)),
        found_(found) {}

  void walkRoot(const std::string& root) {
    if (root.empty() || inSkippedArea(root)) return;
    struct stat st;
    // The status is that of the entry itself, so a root that is a link is passed over.
    if (!platform::linkStatus(root, st) || !S_ISDIR(st.st_mode)) return;
    stopped_ = false;
    // A negative depth examines nothing; depth 0 tries the root itself and goes no further.
    if (askCancelled() || depth_ < 0) return;
    rootDev_ = st.st_dev;
    path_ = std::string(platform::withoutTrailingSlashes(root));
    // The root may be build output itself. It is then recorded whole and its contents are not
    // walked.
    if (recognise(root, platform::lastComponent(root), platform::parentOf(root), 0) || depth_ == 0)
      return;
    UniqueFd fd = platform::openFolder(root);
    // The root may have been swapped since its status was taken.
    struct stat opened;
    // Raw fstat/fstatat: the walk is hot and goes by descriptor, never through a swapped link.
    if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || opened.st_dev != st.st_dev ||
        opened.st_ino != st.st_ino)
      return;
    if (path_ == "/") path_.clear();  // children are joined with "/" below
    // Replaces whatever an earlier root left behind and starts the chain that isAncestor()
    // searches.
    ancestors_.assign(1, {st.st_dev, st.st_ino});
    descend(fd, 0);
  }

 private:
  bool askCancelled() {
    // After the first yes the callback is not asked again for this root. An empty callback means
    // the walk cannot be cancelled.
    if (!stopped_ && isCancelled_ && isCancelled_()) stopped_ = true;
    return stopped_;
  }

  bool inSkippedArea(std::string_view path) const {
    // The character after the prefix has to be "/" or the end, so an area "/a/Library" covers
    // "/a/Library/x" but not "/a/LibraryOld".
    for (const std::string& area : skippedAreas_)
      if (startsWith(path, area) && (path.size() == area.size() || path[area.size()] == '/'))
        return true;
    return false;
  }

  static bool hasSkippedName(std::string_view name) {
    return skippedNames().contains(std::string(name)) || endsWith(name, ".app") ||
           endsWith(name, ".xcarchive") || endsWith(name, ".photoslibrary");
  }

  // A test by name alone, so that most folders need no status call and no marker lookup.
  static bool isCandidateName(std::string_view name) {
    for (const ArtifactKind& kind : ArtifactKinds::all())
      for (const std::string& folderName : kind.folderNames)
        if (folderName == name) return true;
    return false;
  }

  // Tries the kinds on one folder; records it and reports progress when one wins.
  bool recognise(const std::string& path, std::string_view name, const std::string& parent,
                 int level) {
    for (const ArtifactKind& kind : ArtifactKinds::all()) {
      if (std::find(kind.folderNames.begin(), kind.folderNames.end(), name) ==
          kind.folderNames.end())
        continue;
      // A name may belong to several kinds: a "build" folder that fails the Xcode test goes on to
      // the Gradle one.
      if (!matches(kind, path, parent)) continue;
      Found record{path, &kind, parent, {}};
      // The folder is listed only for kinds that spare something.
      if (!kind.keep.empty())
        for (std::string& entry : platform::listNames(path))
          if (matchesAnyPattern(kind.keep, entry)) record.kept.push_back(std::move(entry));
      found_.push_back(std::move(record));
      if (level <= kLastProgressLevelOfArtifacts && progress_) progress_(path);
      return true;
    }
    return false;
  }

  bool isAncestor(const struct stat& st) const {
    // A folder that turns up again below itself would make the descent endless.
    for (const FolderKey& key : ancestors_)
      if (key.dev == st.st_dev && key.ino == st.st_ino) return true;
    return false;
  }

  void reportFolder(int level) {
    if (level == kProgressLevelOfFolders && progress_) progress_(path_);
  }

  // Examines the subfolders of the open folder at `level` (its path in path_); takes the
  // descriptor over. Only called when its subfolders are within the depth.
  void descend(UniqueFd& fd, int level) {
    if (static_cast<std::size_t>(level) >= levels_.size()) levels_.emplace_back();
    // This reference stays in use while deeper calls add buffers. A deque keeps references to its
    // elements valid when it grows at the end; a vector would not.
    std::vector<char>& names = levels_[level];
    // A read error keeps what was read before it.
    std::size_t used = 0;
    // All entries are read into the buffer before the loop, which is what allows the descriptor to
    // be closed while they are still being examined.
    platform::readFolderRecords(fd.get(), names, used);
    // Levels 0 to 30 keep their descriptor. From level 31 on it is closed here, and entries are
    // reached by full path instead.
    if (level + 1 >= kMaxOpenDepth) fd.reset();
    const int childLevel = level + 1;
    const std::size_t pathLength = path_.size();

    for (std::size_t offset = 0; offset < used;) {
      const auto* record = reinterpret_cast<const struct dirent64*>(names.data() + offset);
      // Records vary in length. The step is taken before any `continue`, or a skipped entry would
      // be read for ever.
      offset += record->d_reclen;
      const char* name = record->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      path_.resize(pathLength);
      path_ += '/';
      path_ += name;
      // With the folder still open, names are resolved against its descriptor; otherwise the full
      // path is used. In that case `relative` points into path_, so it must not be used once path_
      // changes.
      const int at = fd.get() >= 0 ? fd.get() : AT_FDCWD;
      const char* relative = fd.get() >= 0 ? name : path_.c_str();

      // Raw fstatat, as above: the hot walk, by descriptor.
      struct stat st;
      // Tells whether `st` is filled, so an entry costs at most one fstatat.
      bool haveStatus = false;
      if (record->d_type == DT_UNKNOWN) {
        if (::fstatat(at, relative, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        haveStatus = true;
        if (!S_ISDIR(st.st_mode)) continue;
      } else if (record->d_type != DT_DIR) {
        continue;
      }
      // Asked once for each subfolder rather than each file. Leaving by `break` still restores
      // path_ below.
      if (askCancelled()) break;
      const std::string_view nameView(name);
      if (hasSkippedName(nameView) || inSkippedArea(path_)) continue;

      if (isCandidateName(nameView)) {
        if (!haveStatus && ::fstatat(at, relative, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // The type came from the listing and may be out of date, so it is confirmed here along
        // with the device.
        if (!S_ISDIR(st.st_mode) || st.st_dev != rootDev_) continue;
        haveStatus = true;
        const std::string path = path_;
        // The parent is the path up to the folder's length: "/a/app/build" with length 6 gives
        // "/a/app". Length 0 means the root is "/", and one character is taken to give "/". A
        // recognised folder is not entered, so build output nested in it is not listed separately.
        if (recognise(path, nameView, path.substr(0, pathLength == 0 ? 1 : pathLength), childLevel))
          continue;
      }

      // Folders at the last level are still tried as artifacts above, but not opened.
      if (childLevel >= depth_) {
        // Nothing below is examined: only the progress report needs this folder.
        if (childLevel != kProgressLevelOfFolders || !progress_) continue;
        if (!haveStatus && ::fstatat(at, relative, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode) && st.st_dev == rootDev_) reportFolder(childLevel);
        continue;
      }
      UniqueFd sub = platform::openFolderIn(at, relative);
      if (sub.get() < 0) {
        // Unreadable: examined, not entered.
        if (!haveStatus && ::fstatat(at, relative, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode) && st.st_dev == rootDev_) reportFolder(childLevel);
        continue;
      }
      // Checks the folder that was actually opened, which may not be the one listed. This is also
      // where mount points and loops are turned away.
      if (::fstat(sub.get(), &st) != 0 || st.st_dev != rootDev_ || isAncestor(st)) continue;
      reportFolder(childLevel);
      // Pushed only for the time of the descent, so the list holds exactly the chain from the root
      // to the folder being read.
      ancestors_.push_back({st.st_dev, st.st_ino});
      descend(sub, childLevel);
      ancestors_.pop_back();
      // Lets each outer level end its loop too once a deeper one was stopped.
      if (stopped_) break;
    }
    // Gives the caller back the path it had, which its own next step relies on.
    path_.resize(pathLength);
  }

  const int depth_;
  const Progress& progress_;
  const IsCancelled& isCancelled_;
  const std::vector<std::string> skippedAreas_;
  std::vector<Found>& found_;
  bool stopped_ = false;
  dev_t rootDev_ = 0;
  std::string path_;  // the entry being looked at; the folder being read between entries
  std::vector<FolderKey> ancestors_;
  std::deque<std::vector<char>> levels_;  // names buffers, one per depth, reused
};

}  // namespace

const std::unordered_set<std::string>& skippedNames() {
  // These are compared as whole names, case included.
  static const std::unordered_set<std::string> names = {
      ".git",        "Library",        ".Trash", "Photos Library.photoslibrary", ".cache", ".npm",
      ".pnpm-store", "Pods.xcodeproj", "System"};
  return names;
}

std::vector<std::string> defaultRoots(std::string_view home) {
  static const char* const kCandidates[] = {"Desktop", "Developer", "Projects", "Code",
                                            "code",    "src",       "dev",      "Documents/GitHub",
                                            "GitHub",  "repos",     "work"};
  std::vector<std::string> roots;
  for (const char* name : kCandidates) {
    std::string path = std::string(home) + "/" + name;
    // Anything that exists is accepted here; walkRoot() later passes over what is not a folder.
    if (platform::fileStatus(path).has_value()) roots.push_back(std::move(path));
  }
  return roots;
}

// The folder's own name is not tested; recognise() has done that. Markers inside take precedence
// over markers beside, and a kind with neither would be accepted on its name alone.
bool matches(const ArtifactKind& kind, std::string_view folder, std::string_view parent) {
  const std::string folderPath(folder), parentPath(parent);
  if (kind.id == "xcode") return matchesXcode(kind, folderPath, parentPath);
  if (!kind.innerMarkers.empty())
    return std::any_of(kind.innerMarkers.begin(), kind.innerMarkers.end(),
                       [&](const std::string& name) {
                         return platform::fileStatus(folderPath + "/" + name).has_value();
                       });
  if (!kind.markers.empty())
    return std::any_of(kind.markers.begin(), kind.markers.end(), [&](const std::string& name) {
      return platform::fileStatus(parentPath + "/" + name).has_value();
    });
  return true;
}

// Looks at direct entries only and leaves out hidden ones and the build folder itself, so a mere
// rebuild does not make a project look recently used. Empty when no entry remains.
std::optional<Date> projectTouched(std::string_view project, std::string_view excluding) {
  const std::string folder(project);
  std::optional<Date> newest;
  for (const std::string& name : platform::listNames(folder)) {
    if (name == excluding || name[0] == '.') continue;
    struct stat st;
    if (!platform::linkStatus(platform::joined(folder, name), st)) continue;
    const Date modified(std::chrono::duration_cast<Date::duration>(
        std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
    if (!newest || modified > *newest) newest = modified;
  }
  return newest;
}

std::vector<Artifact> scan(const std::vector<std::string>& roots, int depth,
                           const Progress& progress, const IsCancelled& isCancelled) {
  std::vector<Found> found;
  Walker walker(depth, progress, isCancelled,
                Access::skippedFolders(platform::homeFolder().string()), found);
  for (const std::string& root : roots) walker.walkRoot(root);

  // Measuring always runs to its end, also after a stop: what was found is reported whole.
  std::vector<std::filesystem::path> folders;
  folders.reserve(found.size());
  for (const Found& record : found) folders.emplace_back(record.path);
  // Results are paired with `found` by index below, so neither list may be reordered or filtered
  // in between.
  const std::vector<DiskUsage::Measure> measures = DiskUsage::measureAll(folders);

  std::vector<Artifact> artifacts;
  for (std::size_t i = 0; i < found.size(); ++i) {
    Found& record = found[i];
    std::int64_t keptBytes = 0;
    for (const std::string& name : record.kept)
      keptBytes += DiskUsage::measure(record.path + "/" + name).allocated;
    // A folder of 500 MB holding a 120 MB archive to keep counts as 380 MB, and it is this figure
    // that has to reach the floor.
    const std::int64_t bytes = measures[i].allocated - keptBytes;
    if (bytes < kSizeFloor) continue;
    Artifact artifact;
    // Has to come before the moves below, which empty the record's path and parent.
    artifact.projectTouched = projectTouched(record.parent, platform::lastComponent(record.path));
    artifact.path = std::move(record.path);
    artifact.kind = *record.kind;
    artifact.project = std::move(record.parent);
    artifact.bytes = bytes;
    artifact.kept = std::move(record.kept);
    artifacts.push_back(std::move(artifact));
  }
  // Folders of equal size stay in the order the walk found them.
  std::stable_sort(artifacts.begin(), artifacts.end(),
                   [](const Artifact& a, const Artifact& b) { return a.bytes > b.bytes; });
  return artifacts;
}

// Maps each path that was not removed to the reason. An empty map means nothing went wrong,
// including when the folder was already gone.
std::map<std::string, std::string> recheckAndDelete(const Artifact& artifact,
                                                    const SafetyGuard& guard) {
  const std::string& path = artifact.path;
  std::map<std::string, std::string> failures;
  // The guard is asked first, so a refused path is not even looked at on disk.
  if (const SafetyGuard::Verdict verdict = guard.check(path); !verdict.allowed()) {
    failures[path] = verdict.reason();
    return failures;
  }
  // A link is never followed: a folder swapped for a link to elsewhere is left alone.
  struct stat st;
  if (!platform::linkStatus(path, st)) {
    // Already gone is done; a path that cannot be looked at is not.
    if (errno != ENOENT && errno != ENOTDIR) failures[path] = std::strerror(errno);
    return failures;
  }
  if (!S_ISDIR(st.st_mode)) {
    failures[path] = "No longer a folder — skipped";
    return failures;
  }
  // The same name may hold something else by now, so the kind's markers are looked for again.
  if (!matches(artifact.kind, path, platform::parentOf(path))) {
    failures[path] =
        "Changed since the scan and no longer looks like " + artifact.kind.title + " — skipped";
    return failures;
  }
  // A kind with keep patterns loses its entries one by one while the folder itself stays. A
  // failure on one entry is noted and the rest are still tried.
  if (!artifact.kind.keep.empty()) {
    int error = 0;
    const std::optional<std::vector<std::string>> names = platform::tryListNames(path, &error);
    // An unreadable folder must not pass for an empty one, which would report success with nothing
    // deleted.
    if (!names) {
      failures[path] = "Couldn't list contents: " + std::generic_category().message(error);
      return failures;
    }
    for (const std::string& name : *names) {
      // The patterns are applied to the names there now, not to artifact.kept, so an archive that
      // appeared after the scan is spared as well.
      if (matchesAnyPattern(artifact.kind.keep, name)) continue;
      const std::string entry = platform::joined(path, name);
      // The verdict on the folder says nothing about its entries, so each is put to the guard.
      if (const SafetyGuard::Verdict verdict = guard.check(entry); !verdict.allowed()) {
        failures[entry] = verdict.reason();
        continue;
      }
      try {
        Removal::deleteItem(entry);
      } catch (const std::filesystem::filesystem_error& e) {
        // Caught ahead of std::exception, its base, to give the plain system message instead of
        // the longer what() text.
        failures[entry] = e.code().message();
      } catch (const std::exception& e) {
        failures[entry] = e.what();
      }
    }
    return failures;
  }
  try {
    // Only the folder just looked at: one swapped in since is left alone.
    Removal::deleteItem(path, platform::identityOf(st));
  } catch (const std::filesystem::filesystem_error& e) {
    failures[path] = e.code().message();
  } catch (const std::exception& e) {
    failures[path] = e.what();
  }
  return failures;
}

}  // namespace quillbay::ArtifactScanner
