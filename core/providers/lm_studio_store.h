// LMStudioStore: reads LM Studio's model folders (root / publisher / model, the files at
// any depth below) into LocalModel records, and finds model files that hold the very same
// weights as an Ollama or Hugging Face weight file (equal size, then equal SHA-256).
// Read only; stateless functions, safe to call from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/platform/dates.h"
#include "core/providers/local_model.h"

namespace quillbay::LMStudioStore {

// Files larger than this may be weights.
inline constexpr std::int64_t kWeightThreshold = 50'000'000;

struct Usage {
  std::int64_t allocated = 0;
  std::int64_t reclaimable = 0;
  std::optional<Date> newest;  // whole seconds
  bool operator==(const Usage&) const = default;
};

struct WeightCandidate {
  std::string path;
  std::int64_t size = 0;
  bool operator==(const WeightCandidate&) const = default;
};

// File size → weight digests of Ollama and Hugging Face weight files of exactly that size.
using SizeMap = std::map<std::int64_t, std::set<std::string>>;

// The two roots LM Studio keeps models in: home + "/.lmstudio/models", then
// home + "/.cache/lm-studio/models".
std::vector<std::string> defaultRoots(const std::string& home);

// The model folders root / publisher / model (names beginning with "." left out; a link to
// a folder counts as a folder), in root order, then listing order. Roots or publishers that
// cannot be listed contribute nothing.
std::vector<std::string> modelFolders(const std::vector<std::string>& roots);

// One model per model folder with at least one allocated byte, named "publisher/model",
// in modelFolders order. Their weightDigests are empty.
std::vector<LocalModel> models(const std::vector<std::string>& roots);

// The allocated and reclaimable bytes (files with at most one hard link) of the regular
// files below `folder`, each inode once, and their newest modification. All zero and no
// date when the folder cannot be read.
Usage usage(const std::string& folder);

// Every file below `folder` larger than 50,000,000 bytes (a final link not followed),
// with its size, in listing order. Empty when the folder cannot be read.
std::vector<WeightCandidate> weightCandidates(const std::string& folder);

// The same models in the same order; a model's candidate whose size is in `sizes` is
// hashed, and its digest is added to weightDigests when `sizes` holds it for that size.
std::vector<LocalModel> matchWeights(std::vector<LocalModel> models, const SizeMap& sizes);

}  // namespace quillbay::LMStudioStore
