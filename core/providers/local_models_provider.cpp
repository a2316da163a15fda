/*
 * Offers local AI models for removal and deletes the chosen ones. scan() takes the inventory and
 * lets items() split it into listed and kept entries; each entry carries the model's id as its
 * token. clean() picks a removal route from the token's prefix or suffix: Ollama, unreferenced
 * shared blobs, or a folder. Since the disk may have changed after the scan, clean() takes its own
 * in-use snapshot and the routes look their targets up again. A route returns nothing on success,
 * or a reason that clean() stores under the item's id.
 */
#include "core/providers/local_models_provider.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "core/clean/removal.h"
#include "core/platform/anchored_path.h"
#include "core/platform/shell.h"
#include "core/platform/text.h"
#include "core/providers/hugging_face_store.h"
#include "core/providers/lm_studio_store.h"
#include "core/providers/model_inventory.h"
#include "core/providers/ollama_store.h"
#include "core/scan/safety_guard.h"

namespace quillbay {
namespace {

using platform::trimmed;

// These must match the ids the stores give their models, because clean() chooses the route by
// them.
constexpr std::string_view kOllamaPrefix = "ollama:";
constexpr std::string_view kUnreferencedSuffix = "/blobs#unreferenced";

// The words of an error for the user.
std::string describe(const std::exception& error) {
  // what() of a filesystem_error also carries the operation and the paths; the code's message is
  // just the reason, such as "Permission denied".
  if (const auto* failure = dynamic_cast<const std::filesystem::filesystem_error*>(&error))
    return failure->code().message();
  return error.what();
}

// The token is the model's id and is all that clean() uses to find the model again. The item's
// bytes are the reclaimable ones, not the total, so shared weights are not promised as freed
// space.
FindingItem itemOf(const LocalModel& model) {
  FindingItem item;
  item.id = model.id;
  if (model.path) item.url = std::filesystem::path(*model.path);
  item.label = model.name;
  item.detail = model.detail();
  item.bytes = model.reclaimable;
  item.modified = model.downloaded;
  item.token = model.id;
  return item;
}

// Removes every ":latest", so "llama3:latest" becomes "llama3" and "llama3:8b" stays. The search
// restarts at the front after each cut, and the name shrinks each time, so the loop ends.
std::string withoutLatest(std::string name) {
  constexpr std::string_view latest = ":latest";
  for (size_t at; (at = name.find(latest)) != std::string::npos;) name.erase(at, latest.size());
  return name;
}

// What the clean learns about Ollama once, before the first Ollama item.
struct OllamaState {
  std::set<std::string> loaded;
  // Unset when the command is missing or `ollama list` fails. That differs from an empty map,
  // which means the list was read and names no model; cleanOllama() treats the two cases
  // differently.
  std::optional<std::map<std::string, std::string>> identifiers;
  bool running = false;
  std::map<std::string, std::string> manifestFiles;  // display name -> manifest file
};

OllamaState readOllamaState(const std::string& folder) {
  OllamaState state;
  state.loaded = OllamaStore::loadedModels();
  if (Shell::resolve("ollama")) {
    Shell::Output list = Shell::run("ollama", {"list"}, 8);
    if (list.succeeded()) state.identifiers = OllamaStore::parseList(list.out);
  }
  state.running = Shell::isRunning("ollama");
  // emplace keeps the first manifest when two entries have the same display name.
  for (const OllamaStore::ManifestEntry& entry : OllamaStore::manifests(folder))
    state.manifestFiles.emplace(entry.name, entry.file);
  return state;
}

// `ownFiles`: the folder's files are the user's, so without the tool they may be removed by
// hand; the system service's never are.
std::optional<std::string> cleanOllama(const std::string& name, const OllamaState& state,
                                       const std::string& folder, const SafetyGuard& guard,
                                       bool ownFiles) {
  std::optional<std::string> expected;
  // Hashes the manifest in the measured folder and keeps the first 12 hexadecimal digits for
  // comparison with the list. `expected` stays unset when the name has no manifest or the file
  // gives no digest, and then `ollama rm` is not run.
  if (auto file = state.manifestFiles.find(name); file != state.manifestFiles.end()) {
    if (auto digest = ModelInventory::fileDigest(file->second)) expected = digest->substr(0, 12);
  }
  // Comes before both ways of removal, so a loaded model is left alone with or without the
  // command-line tool.
  if (state.loaded.contains(name)) return std::string(LocalModelsProvider::kLoaded);
  if (!state.identifiers) {
    if (!ownFiles) return std::string(LocalModelsProvider::kSystemStore);
    // Files are removed by hand only while Ollama is not running, since a running server may be
    // using the same store.
    if (state.running) return std::string(LocalModelsProvider::kNoCommand);
    try {
      OllamaStore::remove(name, folder, guard);
    } catch (const std::exception& error) {
      return describe(error);
    }
    return std::nullopt;
  }
  // The list's identifier column starts the SHA-256 of the manifest the running Ollama
  // reads: a mismatch means it uses another models folder than the one measured.
  auto listed = state.identifiers->find(name);
  // Tested in both directions because the listed identifier may be shorter or longer than 12
  // digits: "0123456789" and "0123456789abcdef" both fit an expected "0123456789ab".
  if (listed != state.identifiers->end() && expected &&
      (listed->second.starts_with(*expected) || expected->starts_with(listed->second))) {
    Shell::Output removed = Shell::run("ollama", {"rm", name}, 120);
    if (!removed.succeeded()) return trimmed(removed.err);
    return std::nullopt;
  }
  // Reached when the list lacks the name, the manifest gave no digest, or the identifiers differ.
  return std::string(LocalModelsProvider::kOtherFolder);
}

// Deletes the shared blobs nothing links to. Reports a reason only when none was deleted.
std::optional<std::string> cleanUnreferenced(const std::string& cache,
                                             const InUseSnapshot& snapshot,
                                             const SafetyGuard& guard) {
  // When it is not known which files are open, no blob is touched.
  if (snapshot.unknown) return std::string(LocalModelsProvider::kOpened);
  // Computed afresh, so a blob that was linked again after the scan is no longer in the list.
  const std::vector<std::string> paths = HuggingFaceStore::unreferencedBlobs(cache);
  std::optional<std::string> firstReason;
  int deleted = 0;
  for (const std::string& path : paths) {
    std::optional<std::string> reason;
    if (snapshot.isInUse(path)) {
      reason = LocalModelsProvider::kOpened;
    } else if (SafetyGuard::Verdict verdict = guard.check(path); !verdict.allowed()) {
      reason = verdict.reason();
    } else {
      try {
        Removal::deleteItem(path);
        ++deleted;
      } catch (const std::exception& error) {
        reason = describe(error);
      }
    }
    // One blob's failure does not stop the loop; only the first reason is kept, as the item has
    // room for one.
    if (reason && !firstReason) firstReason = std::move(reason);
  }
  if (deleted > 0) return std::nullopt;
  // Without a reason here the list was empty: the blobs have gone or are linked again.
  return firstReason.value_or(std::string(LocalModelsProvider::kGone));
}

// Deletes a repository or model folder that the stores list now, then the shared blobs
// only it linked to.
std::optional<std::string> cleanFolder(const std::string& folder, const std::string& home,
                                       const std::string& cache, const InUseSnapshot& snapshot,
                                       const SafetyGuard& guard) {
  // The token is only trusted when it names a folder the stores list at this moment.
  std::optional<std::set<std::string>> links;
  // The links are copied out now because they cannot be read from the repository once its folder
  // is deleted.
  for (HuggingFaceStore::Repo& repo : HuggingFaceStore::repos(cache)) {
    if (repo.dir == folder) {
      links = std::move(repo.links);
      break;
    }
  }
  if (!links) {
    const std::vector<std::string> models =
        LMStudioStore::modelFolders(LMStudioStore::defaultRoots(home));
    if (std::find(models.begin(), models.end(), folder) == models.end())
      return std::string(LocalModelsProvider::kGone);
    // An LM Studio folder has no shared blobs; the empty set lets the steps below run unchanged.
    links.emplace();
  }

  // The folder and all its links are tested before anything is deleted, so an open blob cannot
  // leave the repository half removed.
  if (snapshot.isInUse(folder)) return std::string(LocalModelsProvider::kOpened);
  for (const std::string& link : *links) {
    if (snapshot.isInUse(link)) return std::string(LocalModelsProvider::kOpened);
  }
  if (SafetyGuard::Verdict verdict = guard.check(folder); !verdict.allowed())
    return verdict.reason();
  try {
    Removal::deleteItem(folder);
  } catch (const std::exception& error) {
    return describe(error);
  }
  if (!links->empty()) {
    // Shared blobs this repository was the last to link; others' blobs stay.
    for (const std::string& path : HuggingFaceStore::unreferencedBlobs(cache)) {
      if (!links->contains(path) || !guard.check(path).allowed()) continue;
      try {
        platform::AnchoredPath(path).removeEntry();
      } catch (const std::filesystem::filesystem_error&) {
        // A blob that cannot go now stays for the next clean, as before.
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::pair<std::vector<FindingItem>, std::vector<FindingItem>> LocalModelsProvider::items(
    const std::vector<LocalModel>& models, const InUseSnapshot& snapshot,
    const std::set<std::string>& loaded) {
  std::vector<FindingItem> listed, kept;
  for (const LocalModel& model : models) {
    FindingItem item = itemOf(model);
    // The loaded set may hold a name with or without its default tag, so "llama3:latest" is looked
    // up as it is and as "llama3".
    if (model.tool == LocalModel::Tool::ollama &&
        (loaded.contains(model.name) || loaded.contains(withoutLatest(model.name)))) {
      item.detail = "Loaded in Ollama right now";
      kept.push_back(std::move(item));
      continue;
    }
    if (model.path) {
      bool inUse = snapshot.isInUse(*model.path);
      // Weights can lie outside the folder, so the linked files are tested as well, up to the
      // first one in use.
      for (size_t i = 0; !inUse && i < model.linkedFiles.size(); ++i)
        inUse = snapshot.isInUse(model.linkedFiles[i]);
      if (inUse) {
        item.detail = std::string(toString(model.tool)) + " · open in a running app right now";
        kept.push_back(std::move(item));
        continue;
      }
    }
    // Only this branch applies the minimum: a model in use is kept whatever its size, while an
    // idle one freeing 999,999 bytes is dropped and one freeing 1,000,000 is listed.
    if (model.reclaimable >= kMinimumBytes) listed.push_back(std::move(item));
  }
  return {std::move(listed), std::move(kept)};
}

Finding LocalModelsProvider::scan(const Recipe& recipe, const ScanContext& context) const {
  const std::vector<LocalModel> models = ModelInventory::scan(context.home, systemRoot_);
  if (models.empty()) return Finding(recipe, {});
  const InUseSnapshot snapshot = context.inUse();
  const std::set<std::string> loaded = OllamaStore::loadedModels();
  auto [listed, kept] = items(models, snapshot, loaded);
  return Finding(recipe, std::move(listed), {}, std::nullopt, std::nullopt, std::move(kept));
}

std::map<std::string, std::string> LocalModelsProvider::clean(
    const std::vector<FindingItem>& items, const ScanContext& context,
    const std::function<void(const std::string&)>& progress) const {
  std::map<std::string, std::string> failures;
  const std::string& home = context.home;
  const SafetyGuard guard(home);
  const std::string cache = HuggingFaceStore::cacheFolder(home);
  const std::string ollamaFolder = OllamaStore::modelsFolder(home);
  // Taken once for the whole run, so a file opened while earlier items are being removed does not
  // show in it.
  const InUseSnapshot snapshot = context.inUse();

  const auto anyWith = [&items](std::string_view prefix) {
    return std::any_of(items.begin(), items.end(), [prefix](const FindingItem& item) {
      return item.token && item.token->starts_with(prefix);
    });
  };
  // Reading the state runs commands and hashes nothing yet, so it is done only if some token needs
  // it, and once for all items. The user's and the system's store get separate states because
  // their manifest folders differ.
  const OllamaState ollama = anyWith(kOllamaPrefix) ? readOllamaState(ollamaFolder) : OllamaState{};
  const std::string systemFolder = OllamaStore::systemModelsFolder(systemRoot_);
  const OllamaState systemOllama =
      anyWith(OllamaStore::kSystemIDPrefix) ? readOllamaState(systemFolder) : OllamaState{};

  for (const FindingItem& item : items) {
    if (!item.token) continue;
    if (progress) progress("Removing " + item.label);
    const std::string& token = *item.token;
    std::optional<std::string> failure;
    if (token.starts_with(kOllamaPrefix)) {
      failure = cleanOllama(token.substr(kOllamaPrefix.size()), ollama, ollamaFolder, guard, true);
    } else if (token.starts_with(OllamaStore::kSystemIDPrefix)) {
      failure = cleanOllama(token.substr(OllamaStore::kSystemIDPrefix.size()), systemOllama,
                            systemFolder, guard, false);
    } else if (token.ends_with(kUnreferencedSuffix)) {
      failure = cleanUnreferenced(cache, snapshot, guard);
    } else {
      // Any other token is taken as a folder path; cleanFolder() refuses it unless a store lists
      // exactly that path.
      failure = cleanFolder(token, home, cache, snapshot, guard);
    }
    // Should two items share an id, the later failure replaces the earlier one.
    if (failure) failures[item.id] = std::move(*failure);
  }
  return failures;
}

}  // namespace quillbay
