/*
 * Walks each repository folder of the hub cache, adding up its own files and noting which shared
 * blobs its links reach. Counting those links across repositories then separates the bytes that
 * one removal would free from the bytes another repository still needs, and blobs with no link
 * become leftovers. Blobs are matched by comparing path strings, so blobStore, resolveLink and
 * blobFiles must all spell a path in its resolved form. One link that cannot be followed withholds
 * the leftovers of the whole cache.
 */
#include "core/providers/hugging_face_store.h"

#include <dirent.h>
#include <fts.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <string_view>
#include <utility>

#include "core/platform/file_status.h"
#include "core/platform/folder_listing.h"
#include "core/platform/linux_locations.h"
#include "core/platform/path_text.h"
#include "core/platform/paths.h"
#include "core/providers/model_inventory.h"
#include "core/scan/disk_usage.h"

namespace quillbay::HuggingFaceStore {
namespace {

using platform::listNames;

constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kPrefixes{{
    {"models--", "model"},
    {"datasets--", "dataset"},
    {"spaces--", "space"},
}};

// The path of an entry relative to the walk's starting folder.
std::string_view relativeTo(std::string_view path, std::string_view folder) {
  // "/c/models--a/blobs/x" under "/c/models--a" gives "blobs/x". The leading slashes must go,
  // since callers test for a prefix of "blobs/"; a path outside the folder gives an empty text.
  if (!path.starts_with(folder)) return {};
  path.remove_prefix(folder.size());
  while (path.starts_with('/')) path.remove_prefix(1);
  return path;
}

}  // namespace

std::string cacheFolder(const std::string& home) {
  if (auto value = ModelInventory::environmentValue("HF_HUB_CACHE")) return *value;
  if (auto value = ModelInventory::environmentValue("HF_HOME")) return *value + "/hub";
  // The hub's default follows XDG_CACHE_HOME, as the cache folder's twins do.
  return platform::expandXdgFolders(
      std::string(platform::kCacheHomePlaceholder) + "/huggingface/hub", home);
}

std::string blobStore(const std::string& cache) {
  std::string folder = cache;
  while (folder.size() > 1 && folder.ends_with('/')) folder.pop_back();
  // resolveLink returns real paths, and repo keeps only those that begin with this text. If the
  // cache is reached through a symbolic link, the unresolved spelling would match none of them.
  if (std::optional<std::string> real = platform::resolvedPath(folder)) folder = *real;
  return folder + "/blobs/";
}

std::vector<Repo> repos(const std::string& cache) {
  const std::string store = blobStore(cache);
  std::vector<Repo> result;
  for (const std::string& name : listNames(cache)) {
    if (std::optional<Repo> found = repo(name, cache, store)) result.push_back(std::move(*found));
  }
  return result;
}

std::optional<Repo> repo(const std::string& entry, const std::string& cache,
                         const std::string& blobStore) {
  Repo result;
  std::string_view rest;
  for (const auto& [prefix, kind] : kPrefixes) {
    if (entry.starts_with(prefix)) {
      result.kind = kind;
      rest = std::string_view(entry).substr(prefix.size());
      break;
    }
  }
  if (result.kind.empty()) return std::nullopt;
  result.dir = cache.ends_with('/') ? cache + entry : cache + "/" + entry;

  std::optional<std::int64_t> newest;
  // FTS_PHYSICAL reports links as links instead of following them, so shared blobs are not counted
  // as the repository's own. FTS_COMFOLLOW makes an exception for the starting folder, and
  // FTS_NOCHDIR leaves the process's working directory alone, which other threads share.
  DiskUsage::walk(
      result.dir, FTS_PHYSICAL | FTS_NOCHDIR | FTS_COMFOLLOW, [&](const DiskUsage::WalkEntry& e) {
        // Folders are visited twice, and FTS_DP is the second visit, after their contents. Entries
        // that could not be examined are passed over, so they lower the totals without ending the
        // walk.
        if (e.level == 0 || e.kind == FTS_DP || e.kind == FTS_NS || e.kind == FTS_ERR || !e.status)
          return DiskUsage::WalkAction::next;
        const struct stat& st = *e.status;
        const std::string_view relative = relativeTo(e.path, result.dir);
        // This stands before the type checks, so folders and links count towards the date as well
        // as files.
        if (!newest || st.st_mtim.tv_sec > *newest) newest = st.st_mtim.tv_sec;
        const bool inBlobs = relative.starts_with("blobs/");
        if (S_ISREG(st.st_mode)) {
          const std::int64_t allocated = platform::allocatedBytes(st);
          result.own += allocated;
          // A file with another hard link keeps its blocks when this name is deleted, so it counts
          // in own but not here.
          if (st.st_nlink <= 1) result.ownReclaimable += allocated;
          if (inBlobs && st.st_size > kWeightThreshold)
            result.digests.emplace(platform::lastComponent(relative));
        } else if (S_ISLNK(st.st_mode) && inBlobs) {
          LinkTarget target = resolveLink(std::string(e.path));
          if (std::holds_alternative<Failed>(target)) {
            // Only a failed resolution is counted. A missing target matches neither branch,
            // because a dangling link cannot be holding a shared blob.
            ++result.unresolved;
          } else if (const auto* resolved = std::get_if<Resolved>(&target)) {
            // Targets outside the shared store are ignored. Those inside go into a set, so two
            // links to one blob count once for this repository.
            if (resolved->path.starts_with(blobStore)) {
              result.links.insert(resolved->path);
              struct stat linked {};
              // The size tested is that of the target, while the digest recorded is the name of
              // the link inside blobs/.
              if (platform::fileStatus(resolved->path, linked) && linked.st_size > kWeightThreshold)
                result.digests.emplace(platform::lastComponent(relative));
            }
          }
        }
        return DiskUsage::WalkAction::next;
      });
  if (newest) result.date = Date(std::chrono::seconds(*newest));

  // "org--name" is the repository "org/name".
  for (size_t at = 0;;) {
    // Each "--" becomes "/" and single dashes stay: "meta-llama--Llama-3.2-3B" gives
    // "meta-llama/Llama-3.2-3B". A name without "--" is taken whole in the first round.
    size_t dash = rest.find("--", at);
    result.name +=
        rest.substr(at, dash == std::string_view::npos ? std::string_view::npos : dash - at);
    if (dash == std::string_view::npos) break;
    result.name += "/";
    at = dash + 2;
  }
  return result;
}

LinkTarget resolveLink(const std::string& link) {
  std::array<char, PATH_MAX + 1> buffer{};
  // Raw readlink: the link's own text is wanted, relative targets included.
  ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
  // readlink cuts a long target short without reporting it, so a completely filled buffer may hold
  // only part of the path and is treated as a failure.
  if (length < 0 || static_cast<size_t>(length) >= buffer.size()) return Failed{};
  std::string destination(buffer.data(), static_cast<size_t>(length));
  if (!destination.starts_with('/')) {
    // A relative target counts from the folder that holds the link, not from the process's working
    // directory.
    destination = platform::joined(platform::parentOf(link), destination);
  }
  if (std::optional<std::string> real = platform::resolvedPath(destination)) return Resolved{*real};
  // errno has to be read directly after resolvedPath, as any call in between could overwrite it.
  // The distinction matters to repo, where Failed blocks the leftovers and Missing does not.
  return errno == ENOENT ? LinkTarget(Missing{}) : LinkTarget(Failed{});
}

std::vector<std::string> blobFiles(const std::string& cache) {
  std::string folder = blobStore(cache);
  // blobStore ends in "/", which is dropped here because the slash is added again when each path
  // is rebuilt.
  folder.pop_back();
  std::vector<std::string> files;
  DiskUsage::walk(
      folder, FTS_PHYSICAL | FTS_NOCHDIR | FTS_COMFOLLOW, [&](const DiskUsage::WalkEntry& e) {
        if (e.level == 0 || e.kind == FTS_DP) return DiskUsage::WalkAction::next;
        const std::string_view relative = relativeTo(e.path, folder);
        const std::string name(platform::lastComponent(relative));
        // Downloads in progress and their lock files.
        if (name.starts_with('.') || name.ends_with(".lock") || name.ends_with(".incomplete"))
          return DiskUsage::WalkAction::next;
        // Rebuilding the path on the resolved folder gives the same spelling as the links in Repo,
        // which the lookups in models and unreferencedBlobs depend on. The link's own status is
        // read, so a symbolic link inside the store is not listed.
        const std::string path = folder + "/" + std::string(relative);
        struct stat st {};
        if (platform::linkStatus(path, st) && S_ISREG(st.st_mode)) files.push_back(path);
        return DiskUsage::WalkAction::next;
      });
  return files;
}

bool isExclusive(const std::string& path, const std::map<std::string, int>& references) {
  auto count = references.find(path);
  if (count == references.end() || count->second != 1) return false;
  struct stat st {};
  return platform::linkStatus(path, st) && st.st_nlink < 2;
}

std::vector<LocalModel> models(const std::string& cache) {
  const std::vector<Repo> all = repos(cache);
  std::map<std::string, int> references;
  for (const Repo& each : all) {
    // Since links is a set, a repository adds at most one per blob, and the count is the number of
    // repositories that use it.
    for (const std::string& path : each.links) ++references[path];
  }
  auto regularBytes = [](const std::string& path) -> std::int64_t {
    struct stat st {};
    if (!platform::linkStatus(path, st) || !S_ISREG(st.st_mode)) return 0;
    return platform::allocatedBytes(st);
  };

  std::vector<LocalModel> result;
  bool anyUnresolved = false;
  for (const Repo& each : all) {
    std::int64_t linked = 0, exclusive = 0;
    for (const std::string& path : each.links) {
      const std::int64_t bytes = regularBytes(path);
      linked += bytes;
      if (isExclusive(path, references)) exclusive += bytes;
    }
    // With 10 bytes of its own in singly linked files, 40 in blobs only it uses and 60 in blobs
    // another repository links too, a repository shows 110 in total and 50 reclaimable. Shared
    // blobs appear in full in the total of each repository that links them, so totals can add up
    // to more than the disk holds.
    LocalModel model(each.dir, LocalModel::Tool::huggingFace, each.name, each.kind,
                     each.own + linked, each.ownReclaimable + exclusive, each.date, each.dir, {});
    model.weightDigests = each.digests;
    model.linkedFiles.assign(each.links.begin(), each.links.end());
    result.push_back(std::move(model));
    if (each.unresolved > 0) anyUnresolved = true;
  }

  // A link that cannot be followed might point at any shared blob: offer none then.
  if (!anyUnresolved) {
    std::int64_t unused = 0;
    for (const std::string& path : blobFiles(cache)) {
      // These tests must agree with those in unreferencedBlobs, or the size shown would differ
      // from the files that function lists.
      if (references.contains(path)) continue;
      struct stat st {};
      if (!platform::linkStatus(path, st) || st.st_nlink >= 2) continue;
      if (S_ISREG(st.st_mode)) unused += platform::allocatedBytes(st);
    }
    if (unused >= 1) {
      // The "#unreferenced" ending keeps this id distinct from the blob folder's path. The entry
      // has neither a date nor a folder, as it belongs to no single repository.
      result.emplace_back(cache + "/blobs#unreferenced", LocalModel::Tool::huggingFace,
                          "Files no model uses any more", "download", unused, unused, std::nullopt,
                          std::nullopt, std::vector<std::string>{});
    }
  }
  return result;
}

// The cache is read afresh here instead of relying on an earlier models call, so a blob that a
// repository has linked since then is left out.
std::vector<std::string> unreferencedBlobs(const std::string& cache) {
  std::set<std::string> linked;
  for (const Repo& each : repos(cache)) {
    // The links are gathered from all repositories before any blob is judged, and a single
    // unresolved one discards everything, since its target could be any blob in the store.
    if (each.unresolved > 0) return {};
    linked.insert(each.links.begin(), each.links.end());
  }
  std::vector<std::string> result;
  for (const std::string& path : blobFiles(cache)) {
    if (linked.contains(path)) continue;
    struct stat st {};
    if (platform::linkStatus(path, st) && st.st_nlink < 2) result.push_back(path);
  }
  return result;
}

}  // namespace quillbay::HuggingFaceStore
