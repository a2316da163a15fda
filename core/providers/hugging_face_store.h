// HuggingFaceStore: reads the Hugging Face hub cache — one folder per cached model, dataset
// or space repository, and possibly a shared blob folder at the top of the cache into which
// repositories link — into LocalModel records, and finds shared blobs no repository links
// to any more. Read only; stateless functions, safe to call from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "core/platform/dates.h"
#include "core/providers/local_model.h"

namespace quillbay::HuggingFaceStore {

// Blob files larger than this are weights, known by their file names.
inline constexpr std::int64_t kWeightThreshold = 50'000'000;

// One cached repository.
struct Repo {
  std::string dir;                  // the repository folder
  std::string name;                 // "meta-llama/Llama-3.2-3B"
  std::string kind;                 // "model", "dataset" or "space"
  std::int64_t own = 0;             // allocated bytes of the regular files inside dir
  std::int64_t ownReclaimable = 0;  // the part of own in files with at most one hard link
  std::set<std::string> links;      // real paths in the shared blob folder linked from blobs/
  int unresolved = 0;               // blobs/ links whose target cannot be told
  std::optional<Date> date;         // newest modification inside dir, whole seconds
  std::set<std::string> digests;    // names of weight blobs

  bool operator==(const Repo&) const = default;
};

// Where a symbolic link leads.
struct Resolved {
  std::string path;  // the target's real path
  bool operator==(const Resolved&) const = default;
};
struct Missing {
  bool operator==(const Missing&) const = default;
};
struct Failed {
  bool operator==(const Failed&) const = default;
};
using LinkTarget = std::variant<Resolved, Missing, Failed>;

// HF_HUB_CACHE, else HF_HOME + "/hub" (both through ModelInventory::environmentValue),
// else "huggingface/hub" in the cache folder ($XDG_CACHE_HOME when absolute, else
// home + "/.cache"). Never fails.
std::string cacheFolder(const std::string& home);

// The real path of the cache folder (trailing "/" dropped; kept as written when it cannot
// be resolved) followed by "/blobs/".
std::string blobStore(const std::string& cache);

// The repositories among the cache folder's entries, in listing order. Empty when the
// folder is missing or cannot be listed.
std::vector<Repo> repos(const std::string& cache);

// The repository of one entry of the cache folder; nothing for a name without the
// "models--", "datasets--" or "spaces--" prefix. Unreadable parts only count for less.
std::optional<Repo> repo(const std::string& entry, const std::string& cache,
                         const std::string& blobStore);

// The target of the link at `link`: Resolved with its real path, Missing when something
// along the way does not exist, Failed when the link cannot be read or resolved otherwise.
LinkTarget resolveLink(const std::string& link);

// Full paths of the regular files in the shared blob folder, leaving out names that begin
// with "." or end in ".lock" or ".incomplete". Empty when the folder is missing.
std::vector<std::string> blobFiles(const std::string& cache);

// One model per repository in repository order, then the pseudo model "Files no model uses
// any more" when shared blobs no repository links to hold at least one byte and every
// repository's links could be followed.
std::vector<LocalModel> models(const std::string& cache);

// The shared blob files no repository links to, with fewer than two hard links, in listing
// order. Empty when any repository has a link that cannot be followed.
std::vector<std::string> unreferencedBlobs(const std::string& cache);

// Whether removing the one repository that links to `path` frees it: exactly one reference,
// the file can be examined and it has fewer than two hard links.
bool isExclusive(const std::string& path, const std::map<std::string, int>& references);

}  // namespace quillbay::HuggingFaceStore
