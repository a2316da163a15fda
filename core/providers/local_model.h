// LocalModel: one AI model (or the pseudo model of unused downloads) that a local tool keeps
// on disk — Ollama, the Hugging Face hub cache or LM Studio — with the bytes it occupies, the
// bytes removing it alone would free, and the other models holding the same weights.
// A plain value: copy it freely between threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/dates.h"

namespace quillbay {

struct LocalModel {
  // Which tool keeps the model; the raw string is the tool's display name.
  enum class Tool { ollama, huggingFace, lmStudio, other };

  std::string id;  // "ollama:<name>", a model folder, or "<cache>/blobs#unreferenced"
  Tool tool = Tool::ollama;
  std::string name;
  std::string kind;  // "model", "dataset", "space" or "download"
  std::int64_t totalBytes = 0;
  std::int64_t reclaimable = 0;
  std::optional<Date> downloaded;
  std::optional<std::string> path;
  std::vector<std::string> sameAs;       // labels of models with the same weights, sorted
  std::set<std::string> weightDigests;   // lowercase hexadecimal SHA-256 digests
  std::vector<std::string> linkedFiles;  // shared blobs outside the folder (Hugging Face)

  LocalModel() = default;
  // Stores the nine values; weightDigests and linkedFiles start empty.
  LocalModel(std::string id, Tool tool, std::string name, std::string kind, std::int64_t totalBytes,
             std::int64_t reclaimable, std::optional<Date> downloaded,
             std::optional<std::string> path, std::vector<std::string> sameAs);

  // totalBytes − reclaimable, never below 0.
  std::int64_t sharedBytes() const;

  // The one-line description under the model's name: the tool label, the shared bytes
  // that stay, and the models with the same weights, joined with " · ".
  std::string detail() const;

  bool operator==(const LocalModel&) const = default;
};

// "Ollama", "Hugging Face", "LM Studio", "Model cache".
std::string_view toString(LocalModel::Tool tool);
// The tool whose display name equals `text` exactly; nothing for any other text.
std::optional<LocalModel::Tool> parseLocalModelTool(std::string_view text);

// JSON: the display name. from_json throws nlohmann::json::exception on unknown text.
void to_json(nlohmann::json& out, LocalModel::Tool tool);
void from_json(const nlohmann::json& in, LocalModel::Tool& tool);

}  // namespace quillbay

template <>
struct std::hash<quillbay::LocalModel> {
  std::size_t operator()(const quillbay::LocalModel& model) const noexcept;
};
