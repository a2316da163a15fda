/*
 * Turns the manifest files below a models folder into LocalModel records and deletes one model's
 * files without the tool. Listing goes from the walk of manifests/ through decodeManifest to
 * ManifestEntry values, then counts how many manifests name each digest, because removing a model
 * frees only the blobs that no other manifest uses. Listing leaves out a manifest it cannot
 * decode, while removal stops at one, since a missed reference there would cost another model its
 * blob. Digests become paths through blobPath, which checks their form first.
 */
#include "core/providers/ollama_store.h"

#include <fts.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <utility>

#include "core/clean/removal.h"
#include "core/platform/anchored_path.h"
#include "core/platform/atomic_file.h"
#include "core/platform/file_status.h"
#include "core/platform/json_util.h"
#include "core/platform/path_text.h"
#include "core/platform/shell.h"
#include "core/platform/text.h"
#include "core/providers/model_inventory.h"
#include "core/scan/disk_usage.h"

namespace quillbay::OllamaStore {
namespace {

using Json = nlohmann::json;

// Handed to the runtime_error base, so what() gives this one sentence whichever file failed; the
// path travels separately in file().
constexpr std::string_view kUnreadableText =
    "An Ollama model list file couldn't be read, so nothing was removed";

// An empty text passes too, so the caller has to check the length, as isValidDigest does.
bool isLowerHex(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Only this exact form can be turned into a blob file name inside blobs/.
bool isValidDigest(std::string_view digest) {
  // The length must be exactly 7 + 64 = 71, and since only hexadecimal digits may follow the
  // prefix, no slash or dot can reach the file name built from it.
  constexpr std::string_view prefix = "sha256:";
  if (!digest.starts_with(prefix) || digest.size() != prefix.size() + 64) return false;
  return isLowerHex(digest.substr(prefix.size()));
}

// Strict about every field it reads: a wrong type gives nothing, and decodeManifest then rejects
// the whole manifest instead of going on one layer short.
std::optional<Manifest::Layer> decodeLayer(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  auto digest = value.find("digest");
  const std::optional<std::int64_t> size = json::int64Field(value, "size");
  // get<std::string>() below throws on any other JSON type, so the type is tested first.
  if (digest == value.end() || !digest->is_string()) return std::nullopt;
  if (!size) return std::nullopt;
  Manifest::Layer layer;
  layer.digest = digest->get<std::string>();
  if (!isValidDigest(layer.digest)) return std::nullopt;
  layer.size = *size;
  // Absent and null both leave mediaType unset, and a layer without it never counts as weights in
  // model().
  if (auto mediaType = value.find("mediaType"); mediaType != value.end() && !mediaType->is_null()) {
    if (!mediaType->is_string()) return std::nullopt;
    layer.mediaType = mediaType->get<std::string>();
  }
  return layer;
}

// Relative paths of every entry below `folder` (the folder itself left out), in the walk's
// order. A folder reached through a link at the top is entered; links below are not.
std::vector<std::string> relativePaths(const std::string& folder) {
  std::vector<std::string> paths;
  // FTS_COMFOLLOW follows a link only at the starting folder and FTS_PHYSICAL keeps the others
  // unfollowed. FTS_NOCHDIR leaves the working directory alone, which is shared by the whole
  // process and so by other threads.
  DiskUsage::walk(folder, FTS_PHYSICAL | FTS_NOCHDIR | FTS_COMFOLLOW,
                  [&](const DiskUsage::WalkEntry& entry) {
                    // Level 0 is the folder itself. FTS_DP is the second visit to a folder, after
                    // its content; without this test each subfolder would be listed twice.
                    if (entry.level == 0 || entry.kind == FTS_DP)
                      return DiskUsage::WalkAction::next;
                    std::string_view path = entry.path;
                    if (!path.starts_with(folder)) return DiskUsage::WalkAction::next;
                    // With the folder "/m/manifests", the entry "/m/manifests/a/b" becomes "/a/b"
                    // here and "a/b" after the loop.
                    path.remove_prefix(folder.size());
                    while (path.starts_with('/')) path.remove_prefix(1);
                    if (!path.empty()) paths.emplace_back(path);
                    return DiskUsage::WalkAction::next;
                  });
  return paths;
}

// How many manifests use each digest.
std::map<std::string, int> referenceCounts(const std::vector<ManifestEntry>& entries) {
  std::map<std::string, int> references;
  for (const ManifestEntry& entry : entries) {
    // Going through distinctDigests counts a manifest once even if it names a digest in two
    // layers; counted twice, the blob would look shared and its bytes would not be reclaimable.
    for (const std::string& digest : entry.manifest.distinctDigests()) ++references[digest];
  }
  return references;
}

Date modificationDate(const struct stat& st) {
  return Date(std::chrono::duration_cast<Date::duration>(
      std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
}

}  // namespace

std::vector<std::string> Manifest::distinctDigests() const {
  std::vector<std::string> digests;
  // Searches the vector instead of using a set, so the order of first occurrence survives.
  auto add = [&](const Layer& layer) {
    if (std::find(digests.begin(), digests.end(), layer.digest) == digests.end())
      digests.push_back(layer.digest);
  };
  if (config) add(*config);
  for (const Layer& layer : layers) add(layer);
  return digests;
}

// Searches in the same order as distinctDigests, so a digest taken from there is always found and
// callers may use the result without a null test. The pointer leads into this manifest and holds
// only while its config and layers stay unchanged.
const Manifest::Layer* Manifest::firstLayer(std::string_view digest) const {
  if (config && config->digest == digest) return &*config;
  for (const Layer& layer : layers) {
    if (layer.digest == digest) return &layer;
  }
  return nullptr;
}

std::optional<Manifest> decodeManifest(std::string_view text) {
  std::optional<Json> parsed = json::parse(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  Manifest manifest;
  if (auto config = parsed->find("config"); config != parsed->end() && !config->is_null()) {
    // Absent and null were ruled out above, so nothing from decodeLayer means a malformed config,
    // which voids the manifest.
    manifest.config = decodeLayer(*config);
    if (!manifest.config) return std::nullopt;
  }
  auto layers = parsed->find("layers");
  if (layers == parsed->end() || !layers->is_array()) return std::nullopt;
  for (const Json& value : *layers) {
    std::optional<Manifest::Layer> layer = decodeLayer(value);
    // Skipping just the bad layer would hide its digest, and remove() could then take that layer's
    // blob for unused.
    if (!layer) return std::nullopt;
    manifest.layers.push_back(std::move(*layer));
  }
  return manifest;
}

std::optional<std::string> blobPath(const std::string& folder, std::string_view digest) {
  if (!isValidDigest(digest)) return std::nullopt;
  std::string name(digest);
  // A valid digest has a single colon, the one after "sha256", so only that character changes.
  std::replace(name.begin(), name.end(), ':', '-');
  return folder + "/blobs/" + name;
}

UnreadableManifest::UnreadableManifest(std::string file)
    : std::runtime_error(std::string(kUnreadableText)), file_(std::move(file)) {}

std::string modelsFolder(const std::string& home) {
  // When the process environment lacks the variable, this waits for environmentValue's launchctl
  // call.
  if (auto value = ModelInventory::environmentValue("OLLAMA_MODELS")) return *value;
  return home + "/.ollama/models";
}

std::string systemModelsFolder(const std::string& systemRoot) {
  // Trailing slashes go first, so "/" becomes an empty prefix and gives "/usr/share/...", and
  // "/mnt/" gives "/mnt/usr/share/...", without doubled slashes.
  std::string root = systemRoot;
  while (root.ends_with('/')) root.pop_back();
  return root + "/usr/share/ollama/.ollama/models";
}

// Pieces are counted from the end. "registry.ollama.ai/library/llama3.1/8b" gives "llama3.1:8b",
// "host/me/x/q4" gives "host/me/x:q4", and "host/library/x/q4" gives "host/x:q4".
std::string displayName(std::string_view relative) {
  const std::vector<std::string_view> parts = platform::splitDroppingEmpty(relative, '/');
  const std::vector<std::string> pieces(parts.begin(), parts.end());
  const size_t n = pieces.size();
  if (n < 3) return std::string(relative);
  const std::string& model = pieces[n - 2];
  const std::string& tag = pieces[n - 1];
  std::string registry(kDefaultRegistry);
  std::string space = "library";
  // With exactly three pieces the first one is ignored and the defaults stand, so "a/b/c" gives
  // "b:c".
  if (n >= 4) {
    registry = pieces[n - 4];
    space = pieces[n - 3];
  }
  std::string name = model + ":" + tag;
  // The namespace is put in front before the registry, which therefore ends up outermost.
  if (space != "library") name = space + "/" + name;
  if (registry != kDefaultRegistry) name = registry + "/" + name;
  return name;
}

std::vector<ManifestEntry> manifests(const std::string& folder) {
  std::vector<ManifestEntry> entries;
  const std::string root = folder + "/manifests";
  for (const std::string& relative : relativePaths(root)) {
    const std::string file = root + "/" + relative;
    struct stat st {};
    // relativePaths returns folders as well as files, so they are dropped here.
    if (!platform::fileStatus(file, st) || S_ISDIR(st.st_mode)) continue;
    std::optional<std::string> text =
        platform::readFile(file, nullptr, platform::kSmallForeignFileCap);
    if (!text) continue;
    std::optional<Manifest> manifest = decodeManifest(*text);
    if (!manifest) continue;
    ManifestEntry entry{displayName(relative), std::move(*manifest), std::nullopt, file};
    struct stat own {};
    // If this status call fails, the entry is kept without a date.
    if (platform::linkStatus(file, own)) entry.modified = modificationDate(own);
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Each distinct digest adds its size to totalBytes, but to reclaimable only when exactly one
// manifest uses it. With a layer of 4,000,000,000 bytes used here alone and one of 1,000 shared
// with a second manifest, totalBytes is 4,000,001,000 and reclaimable 4,000,000,000.
LocalModel model(const ManifestEntry& entry, const std::map<std::string, int>& references) {
  LocalModel result("ollama:" + entry.name, LocalModel::Tool::ollama, entry.name, "model", 0, 0,
                    entry.modified, std::nullopt, {});
  for (const std::string& digest : entry.manifest.distinctDigests()) {
    const std::int64_t size = entry.manifest.firstLayer(digest)->size;
    result.totalBytes += size;
    auto count = references.find(digest);
    if (count != references.end() && count->second == 1) result.reclaimable += size;
  }
  for (const Manifest::Layer& layer : entry.manifest.layers) {
    // Only layers are looked at, never config, and the limit is exclusive: a layer of exactly
    // 50,000,000 bytes is not weights.
    if (layer.mediaType && layer.mediaType->ends_with(".model") && layer.size > kWeightThreshold) {
      std::string bare = layer.digest;
      // Leaves the bare 64 digits, the form in which ModelInventory::fileDigest returns a digest.
      for (size_t at; (at = bare.find("sha256:")) != std::string::npos;) bare.erase(at, 7);
      result.weightDigests.insert(std::move(bare));
    }
  }
  return result;
}

std::vector<LocalModel> models(const std::vector<ManifestEntry>& entries) {
  // The counts have to cover all entries before the first model is built, because a later manifest
  // may share a digest with an earlier one.
  const std::map<std::string, int> references = referenceCounts(entries);
  std::vector<LocalModel> result;
  result.reserve(entries.size());
  for (const ManifestEntry& entry : entries) result.push_back(model(entry, references));
  return result;
}

std::vector<LocalModel> models(const std::string& folder) {
  const std::vector<ManifestEntry> entries = manifests(folder);
  // result[i] belongs to entries[i], since the overload keeps the order; the loop below relies on
  // that to correct the figures in place.
  std::vector<LocalModel> result = models(entries);
  std::map<std::string, int> references = referenceCounts(entries);
  for (size_t i = 0; i < entries.size(); ++i) {
    for (const std::string& digest : entries[i].manifest.distinctDigests()) {
      // model() added only digests with a count of 1 to reclaimable, so only those may be taken
      // off again.
      if (references[digest] != 1) continue;
      std::optional<std::string> blob = blobPath(folder, digest);
      if (!blob) continue;
      // Another hard link keeps the data, so removing this model frees nothing of it.
      struct stat own {};
      const bool shared = !platform::linkStatus(*blob, own) || own.st_nlink >= 2;
      struct stat target {};
      if (shared && platform::fileStatus(*blob, target))
        result[i].reclaimable -= entries[i].manifest.firstLayer(digest)->size;
    }
    result[i].reclaimable = std::max<std::int64_t>(result[i].reclaimable, 0);
  }
  return result;
}

// An empty set can also mean that the tool is missing or failed, so it is no proof that nothing is
// loaded.
std::set<std::string> loadedModels() {
  if (!Shell::resolve("ollama")) return {};
  Shell::Output output = Shell::run("ollama", {"ps"}, 8);
  if (!output.succeeded()) return {};
  const std::vector<std::string_view> lines = platform::splitDroppingEmpty(output.out, '\n');
  std::set<std::string> names;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string_view> pieces = platform::splitDroppingEmpty(lines[i], ' ');
    if (!pieces.empty()) names.emplace(pieces.front());
  }
  return names;
}

std::map<std::string, std::string> parseList(std::string_view output) {
  const std::vector<std::string_view> lines = platform::splitDroppingEmpty(output, '\n');
  std::map<std::string, std::string> identifiers;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string_view> pieces = platform::splitDroppingEmpty(lines[i], ' ');
    if (pieces.size() >= 2) identifiers[std::string(pieces[0])] = pieces[1];
  }
  return identifiers;
}

void checkManifests(const std::string& folder) {
  const std::string root = folder + "/manifests";
  for (const std::string& relative : relativePaths(root)) {
    // macOS's Finder writes this file into folders; it is not a manifest, and without the
    // exception it would block every removal.
    if (platform::lastComponent(relative) == ".DS_Store") continue;
    const std::string file = root + "/" + relative;
    struct stat st {};
    if (!platform::fileStatus(file, st) || S_ISDIR(st.st_mode)) continue;
    std::optional<std::string> text =
        platform::readFile(file, nullptr, platform::kSmallForeignFileCap);
    if (!text || !decodeManifest(*text)) throw UnreadableManifest(file);
  }
}

void remove(const std::string& name, const std::string& folder, const SafetyGuard& guard) {
  // A manifest we cannot read may use blobs that would otherwise look free to delete.
  checkManifests(folder);
  // Read before anything is deleted, because the blob step below still needs the digests of the
  // removed manifest.
  const std::vector<ManifestEntry> entries = manifests(folder);
  auto removed = std::find_if(entries.begin(), entries.end(),
                              [&](const ManifestEntry& entry) { return entry.name == name; });
  if (removed == entries.end()) return;

  SafetyGuard::Verdict verdict = guard.check(removed->file);
  if (!verdict.allowed()) throw std::runtime_error(verdict.reason());
  // The manifest goes before its blobs: if this throws, no blob has been touched and the model is
  // still whole.
  Removal::deleteItem(removed->file);

  std::set<std::string> used;
  for (const ManifestEntry& entry : entries) {
    // Compared by file, not by name, so another manifest with the same display name still protects
    // the blobs it uses.
    if (entry.file == removed->file) continue;
    for (const std::string& digest : entry.manifest.distinctDigests()) used.insert(digest);
  }
  for (const std::string& digest : removed->manifest.distinctDigests()) {
    if (used.contains(digest)) continue;
    std::optional<std::string> blob = blobPath(folder, digest);
    if (!blob || !guard.check(*blob).allowed()) continue;
    // Only file-system errors are swallowed, after which the loop goes on with the next blob.
    try {
      platform::AnchoredPath(*blob).removeEntry();
    } catch (const std::filesystem::filesystem_error&) {
      // A blob that cannot go now stays for the next removal to find.
    }
  }
}

}  // namespace quillbay::OllamaStore
