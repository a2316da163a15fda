/*
 * Gathers the models of Ollama, the Hugging Face cache and LM Studio into one list and marks those
 * that hold the same weights. The order in scan() matters: the first two stores supply digests
 * whose file sizes fill a map, and that map decides which LM Studio files are hashed at all.
 * linkSharedWeights() then works on the joined list, before empty models are dropped and the rest
 * sorted.
 */
#include "core/providers/model_inventory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "core/platform/file_ops.h"
#include "core/platform/file_status.h"
#include "core/platform/sha256.h"
#include "core/platform/shell.h"
#include "core/platform/text.h"
#include "core/providers/hugging_face_store.h"
#include "core/providers/lm_studio_store.h"
#include "core/providers/ollama_store.h"
#include "core/scan/disk_usage.h"

namespace quillbay::ModelInventory {
namespace {

using platform::trimmed;

// 8 MiB, or 8,388,608 bytes, bounds the memory one digest needs, whatever the file's size.
constexpr size_t kDigestPiece = 8 * 1024 * 1024;

// Adds every weight digest of `model` to the size map, by the size of the file at
// `fileOf(digest)` (a final link not followed); files that cannot be examined add nothing.
template <typename FileOf>
void addSizes(const LocalModel& model, FileOf fileOf, LMStudioStore::SizeMap& sizes) {
  for (const std::string& digest : model.weightDigests) {
    struct stat st {};
    // Several digests may share a size, so each key holds a set: two different 4,000,000,000-byte
    // weights end up under one key.
    if (platform::linkStatus(fileOf(digest), st)) sizes[st.st_size].insert(digest);
  }
}

}  // namespace

std::optional<std::string> environmentValue(const std::string& name) {
  // A variable set to an empty string counts as unset and falls through to the runner.
  if (const char* value = std::getenv(name.c_str()); value && *value) return std::string(value);
  // launchctl is absent on this platform: the runner answers 127 with empty output.
  Shell::Output output = Shell::run("/bin/launchctl", {"getenv", name}, 5);
  std::string value = trimmed(output.out);
  if (value.empty()) return std::nullopt;
  return value;
}

std::optional<std::string> fileDigest(const std::string& path) {
  const platform::UniqueFd file = platform::openForReading(path);
  if (!file.valid()) return std::nullopt;
  const int fd = file.get();
  platform::Sha256 hasher;
  // Kept on the heap, as a buffer this large could exhaust a thread's stack.
  std::vector<std::uint8_t> buffer(kDigestPiece);
  for (;;) {
    // Raw read in pieces: weights run to gigabytes and are hashed as they stream.
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    // A read interrupted by a signal has consumed nothing, so it is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    hasher.update(std::span<const std::uint8_t>(buffer.data(), static_cast<size_t>(n)));
  }
  platform::Sha256Digest digest = hasher.finish();
  return hexString(digest);
}

std::vector<LocalModel> scan(const std::string& home, const std::string& systemRoot) {
  const std::string ollamaFolder = OllamaStore::modelsFolder(home);
  const std::string cache = HuggingFaceStore::cacheFolder(home);
  std::vector<LocalModel> ollama = OllamaStore::models(ollamaFolder);
  std::vector<LocalModel> hub = HuggingFaceStore::models(cache);

  LMStudioStore::SizeMap sizes;
  // The folder is a parameter because the user's and the system's store keep their blobs in
  // different places.
  const auto addOllamaSizes = [&sizes](const std::vector<LocalModel>& models,
                                       const std::string& folder) {
    for (const LocalModel& model : models) {
      addSizes(
          model, [&](const std::string& digest) { return folder + "/blobs/sha256-" + digest; },
          sizes);
    }
  };
  addOllamaSizes(ollama, ollamaFolder);
  // OLLAMA_MODELS moves the service's store as well; without it the service keeps its own.
  const std::string systemFolder = OllamaStore::systemModelsFolder(systemRoot);
  // If both names lead to the same folder, reading it again would list each model twice.
  if (!environmentValue("OLLAMA_MODELS") && systemFolder != ollamaFolder) {
    std::vector<LocalModel> system = OllamaStore::models(systemFolder);
    // The prefix makes clean() send these models to `ollama rm` only, and keeps their ids apart
    // from the same names in the user's store.
    for (LocalModel& model : system)
      model.id = std::string(OllamaStore::kSystemIDPrefix) + model.name;
    addOllamaSizes(system, systemFolder);
    ollama.insert(ollama.end(), std::make_move_iterator(system.begin()),
                  std::make_move_iterator(system.end()));
  }
  for (const LocalModel& model : hub) {
    if (!model.path) continue;
    addSizes(
        model, [&](const std::string& digest) { return *model.path + "/blobs/" + digest; }, sizes);
  }
  // Runs after every addSizes() call: a size not yet in the map would leave a matching file
  // unhashed and its twin unmarked.
  std::vector<LocalModel> lmStudio =
      LMStudioStore::matchWeights(LMStudioStore::models(LMStudioStore::defaultRoots(home)), sizes);

  std::vector<LocalModel> all = std::move(ollama);
  all.insert(all.end(), std::make_move_iterator(hub.begin()), std::make_move_iterator(hub.end()));
  all.insert(all.end(), std::make_move_iterator(lmStudio.begin()),
             std::make_move_iterator(lmStudio.end()));
  // Linking comes before the filter, so a model without bytes can still be named in another's
  // sameAs.
  all = linkSharedWeights(std::move(all));
  std::erase_if(all, [](const LocalModel& model) { return model.totalBytes < 1; });
  // Being stable, the sort leaves models with equal reclaimable bytes in store order: Ollama, then
  // Hugging Face, then LM Studio.
  std::stable_sort(all.begin(), all.end(), [](const LocalModel& a, const LocalModel& b) {
    return a.reclaimable > b.reclaimable;
  });
  return all;
}

std::vector<LocalModel> linkSharedWeights(std::vector<LocalModel> models) {
  std::map<std::string, std::vector<std::string>> holders;  // digest -> model ids
  std::map<std::string, std::string> labels;                // model id -> label
  // The first pass must finish before the second, because a model's twin may come later in the
  // list.
  for (const LocalModel& model : models) {
    for (const std::string& digest : model.weightDigests) holders[digest].push_back(model.id);
    // Two Ollama manifests can share a display name, hence an id: the first label stays.
    labels.emplace(model.id, model.name + " (" + std::string(toString(model.tool)) + ")");
  }
  // Only direct sharing counts: if A holds d1, B holds d1 and d2, and C holds d2, then A names B,
  // B names A and C, and C names B but not A.
  for (LocalModel& model : models) {
    // A set, so that a model sharing several digests is named once.
    std::set<std::string> others;
    for (const std::string& digest : model.weightDigests) {
      for (const std::string& id : holders[digest]) {
        if (id != model.id) others.insert(id);
      }
    }
    std::vector<std::string> sameAs;
    for (const std::string& id : others) {
      if (auto label = labels.find(id); label != labels.end()) sameAs.push_back(label->second);
    }
    // `others` is ordered by id, so the labels need a sort of their own.
    std::sort(sameAs.begin(), sameAs.end());
    model.sameAs = std::move(sameAs);
  }
  return models;
}

}  // namespace quillbay::ModelInventory
