/*
 * Walks a two-level directory tree, measures each model directory and pairs its large files with
 * known weights by content. models() lists one root at a time and takes the sizes from usage().
 * matchWeights() then goes through the same folders again with weightCandidates() and hashes only
 * files whose size is a key of the given map. Nothing is cached between calls, so each step sees
 * the disk as it is then.
 */
#include "core/providers/lm_studio_store.h"

#include <dirent.h>
#include <fts.h>
#include <sys/stat.h>

#include <chrono>
#include <string_view>
#include <utility>

#include "core/platform/file_status.h"
#include "core/platform/folder_listing.h"
#include "core/providers/model_inventory.h"
#include "core/scan/disk_usage.h"

namespace quillbay::LMStudioStore {
namespace {

using platform::listNames;

// Calls `visit` with the lstat of every entry below `folder` (the folder itself, reached
// through a link at the top when it is one, left out).
template <typename Visit>
void forEachEntry(const std::string& folder, Visit visit) {
  // FTS_NOCHDIR leaves the process's working directory alone, which other threads share.
  DiskUsage::walk(
      folder, FTS_PHYSICAL | FTS_NOCHDIR | FTS_COMFOLLOW, [&](const DiskUsage::WalkEntry& e) {
        // FTS_DP is the second visit to a directory, after its contents; without this test it
        // would be reported twice.
        if (e.level > 0 && e.kind != FTS_DP && e.kind != FTS_NS && e.kind != FTS_ERR && e.status)
          visit(e.path, *e.status);
        return DiskUsage::WalkAction::next;
      });
}

}  // namespace

std::vector<std::string> defaultRoots(const std::string& home) {
  return {home + "/.lmstudio/models", home + "/.cache/lm-studio/models"};
}

std::vector<std::string> modelFolders(const std::vector<std::string>& roots) {
  std::vector<std::string> folders;
  for (const std::string& root : roots) {
    for (const std::string& publisher : listNames(root)) {
      if (publisher.starts_with('.')) continue;
      for (const std::string& model : listNames(root + "/" + publisher)) {
        if (model.starts_with('.')) continue;
        std::string folder = root + "/" + publisher + "/" + model;
        struct stat st {};
        if (platform::fileStatus(folder, st) && S_ISDIR(st.st_mode))
          folders.push_back(std::move(folder));
      }
    }
  }
  return folders;
}

std::vector<LocalModel> models(const std::vector<std::string>& roots) {
  std::vector<LocalModel> result;
  for (const std::string& root : roots) {
    // Passing one root at a time keeps `root` at hand, so its length can be cut off below: with
    // root "/m", "/m/pub/llama" loses 3 characters and becomes "pub/llama".
    for (const std::string& folder : modelFolders({root})) {
      Usage used = usage(folder);
      if (used.allocated < 1) continue;
      // "publisher/model": the two components after the root.
      std::string name = folder.substr(root.size() + 1);
      // The folder path serves as id and as path; the clean later looks the id up among
      // modelFolders().
      result.emplace_back(folder, LocalModel::Tool::lmStudio, std::move(name), "model",
                          used.allocated, used.reclaimable, used.newest, folder,
                          std::vector<std::string>{});
    }
  }
  return result;
}

Usage usage(const std::string& folder) {
  Usage result;
  std::set<std::pair<dev_t, ino_t>> seen;
  std::optional<std::int64_t> newest;
  forEachEntry(folder, [&](std::string_view, const struct stat& st) {
    if (!S_ISREG(st.st_mode)) return;
    // Hard links inside one model folder count once.
    if (!seen.emplace(st.st_dev, st.st_ino).second) return;
    const std::int64_t allocated = platform::allocatedBytes(st);
    result.allocated += allocated;
    // Removing one name of a file with several frees no blocks, so such bytes count only as
    // allocated and later show up in sharedBytes().
    if (st.st_nlink <= 1) result.reclaimable += allocated;
    if (!newest || st.st_mtim.tv_sec > *newest) newest = st.st_mtim.tv_sec;
  });
  if (newest) result.newest = Date(std::chrono::seconds(*newest));
  return result;
}

std::vector<WeightCandidate> weightCandidates(const std::string& folder) {
  std::vector<WeightCandidate> candidates;
  forEachEntry(folder, [&](std::string_view path, const struct stat& st) {
    // The logical length is compared, not the allocated bytes, because the size map is keyed by
    // st_size too.
    if (st.st_size > kWeightThreshold) candidates.push_back({std::string(path), st.st_size});
  });
  return candidates;
}

std::vector<LocalModel> matchWeights(std::vector<LocalModel> models, const SizeMap& sizes) {
  for (LocalModel& model : models) {
    if (!model.path) continue;
    for (const WeightCandidate& candidate : weightCandidates(*model.path)) {
      auto known = sizes.find(candidate.size);
      if (known == sizes.end()) continue;
      // Hashing is the expensive step: only files whose size matches a known weight.
      std::optional<std::string> digest = ModelInventory::fileDigest(candidate.path);
      // Different weights can have equal sizes, so the digest must be among those known for this
      // very size.
      if (digest && known->second.contains(*digest)) model.weightDigests.insert(*digest);
    }
  }
  return models;
}

}  // namespace quillbay::LMStudioStore
