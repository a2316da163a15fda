// OllamaStore: reads the folder in which Ollama keeps its models (manifests/ naming layer
// digests, blobs/ holding one file per digest) into LocalModel records, asks the running
// Ollama which models are loaded, parses its list output, and removes a model's files when
// the tool itself cannot be used. Stateless functions, safe to call from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/dates.h"
#include "core/providers/local_model.h"
#include "core/scan/safety_guard.h"

namespace quillbay::OllamaStore {

// The manifest folder of Ollama's public registry; names from it are written without it.
inline constexpr std::string_view kDefaultRegistry = "registry.ollama.ai";

// Layers larger than this whose media type ends in ".model" are weights.
inline constexpr std::int64_t kWeightThreshold = 50'000'000;

// One manifest file as JSON. Other keys are ignored.
struct Manifest {
  struct Layer {
    std::string digest;  // "sha256:" and 64 lowercase hexadecimal digits
    std::int64_t size = 0;
    std::optional<std::string> mediaType;
    bool operator==(const Layer&) const = default;
  };
  std::optional<Layer> config;
  std::vector<Layer> layers;

  // The digests of config (when present), then of the layers, each once, first occurrence
  // first.
  std::vector<std::string> distinctDigests() const;
  // The first layer (config first) with this digest; null when there is none.
  const Layer* firstLayer(std::string_view digest) const;

  bool operator==(const Manifest&) const = default;
};

// The manifest of a JSON text: an object with "layers" (a list) and an optional "config"
// (absent or null); each layer needs "digest" and an integer "size", "mediaType" may be
// absent or null. Nothing for any other text, and for a digest that is not "sha256:"
// followed by 64 lowercase hexadecimal digits (it would name a file outside blobs/).
std::optional<Manifest> decodeManifest(std::string_view text);

// The blob file of a digest: folder + "/blobs/sha256-<hex>". Nothing for a malformed digest.
std::optional<std::string> blobPath(const std::string& folder, std::string_view digest);

// One manifest as the reader found it.
struct ManifestEntry {
  std::string name;  // display name, e.g. "llama3.1:8b"
  Manifest manifest;
  std::optional<Date> modified;
  std::string file;  // full path of the manifest file
  bool operator==(const ManifestEntry&) const = default;
};

// The error of a manifest that cannot be read or decoded; what() is the user text.
class UnreadableManifest : public std::runtime_error {
 public:
  explicit UnreadableManifest(std::string file);
  const std::string& file() const { return file_; }

 private:
  std::string file_;
};

// OLLAMA_MODELS (ModelInventory::environmentValue) when it has a value, else
// home + "/.ollama/models". Never fails.
std::string modelsFolder(const std::string& home);

// The models folder of Ollama's system service (Linux's install script runs it as the
// "ollama" user): "usr/share/ollama/.ollama/models" below `systemRoot`. Its files belong to
// that user: only `ollama rm` removes a model there, never this program.
std::string systemModelsFolder(const std::string& systemRoot = "/");

// Ids of the system folder's models begin with this instead of "ollama:".
inline constexpr std::string_view kSystemIDPrefix = "ollama-system:";

// The display name of a manifest path relative to manifests/: "model:tag", with the
// namespace in front unless it is "library" and the registry in front unless it is the
// default one. A path of fewer than three pieces comes back unchanged.
std::string displayName(std::string_view relative);

// Every readable, decodable manifest file below folder/manifests, in enumeration order.
// Empty when the folder is missing; unreadable files are left out.
std::vector<ManifestEntry> manifests(const std::string& folder);

// One model per manifest of the folder, in the same order, with `reclaimable` lowered for
// blobs that another hard link keeps alive (never below 0).
std::vector<LocalModel> models(const std::string& folder);

// One model per entry, in order, with reference counts over all entries (no file access).
std::vector<LocalModel> models(const std::vector<ManifestEntry>& entries);

// The model of one entry, given how many manifests use each digest.
LocalModel model(const ManifestEntry& entry, const std::map<std::string, int>& references);

// Names of the models the running Ollama has loaded ("ollama ps", 8 s). Empty when the
// tool is not found, fails, or lists nothing.
std::set<std::string> loadedModels();

// Model name → identifier column of "ollama list" output (heading line skipped; lines of
// fewer than two pieces ignored; a later line wins). Empty for fewer than two lines.
std::map<std::string, std::string> parseList(std::string_view output);

// Throws UnreadableManifest for the first file below folder/manifests (".DS_Store" aside)
// that cannot be read or decoded. A missing manifests folder is fine.
void checkManifests(const std::string& folder);

// Removes the model named `name` by its files: its manifest, then the blobs no other
// manifest uses. Every file is put to `guard` first. Throws UnreadableManifest (nothing
// removed) when any manifest is unreadable, std::runtime_error with the guard's reason when
// the manifest is refused, or the file-system error when the manifest cannot be deleted.
// A name no manifest has is not an error. Refused or failing blobs are left silently.
void remove(const std::string& name, const std::string& folder, const SafetyGuard& guard);

}  // namespace quillbay::OllamaStore
