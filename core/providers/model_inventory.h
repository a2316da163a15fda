// ModelInventory: the one list of every local AI model of a home folder. It reads the Ollama,
// Hugging Face and LM Studio stores, links models that hold identical weights in different
// tools, and orders them by the space that removing each would free. Also the two helpers
// the stores share: the environment lookup and the file digest.
// Stateless functions, safe to call from any thread; all of them block.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/providers/local_model.h"

namespace quillbay::ModelInventory {

// The value of the environment variable `name`: the process environment's when set and not
// empty, else what "/bin/launchctl getenv <name>" prints (5-second time-out), trimmed of
// white space and line breaks. Nothing when both are empty, also when launchctl is missing
// (as on this platform) or fails; its exit status is not looked at.
std::optional<std::string> environmentValue(const std::string& name);

// The 64 lowercase hexadecimal characters of the SHA-256 of the file's content, read in
// pieces of 8 MiB (never whole). Nothing when the file cannot be opened; a read that fails
// part-way ends the reading and the digest covers what was read.
std::optional<std::string> fileDigest(const std::string& path);

// Every model of the three stores with at least one byte, `sameAs` filled, ordered by
// `reclaimable`, largest first; equal values keep Ollama, then Hugging Face, then LM Studio
// order. Without OLLAMA_MODELS, Ollama's system service folder below `systemRoot` is read
// too, after the home's (ids with OllamaStore::kSystemIDPrefix). Never fails: a missing
// tool folder contributes nothing.
std::vector<LocalModel> scan(const std::string& home, const std::string& systemRoot = "/");

// The same models in the same order, each `sameAs` set to the sorted labels
// ("<name> (<tool display name>)") of the other models sharing one of its weight digests.
std::vector<LocalModel> linkSharedWeights(std::vector<LocalModel> models);

}  // namespace quillbay::ModelInventory
