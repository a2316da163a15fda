/*
 * Holds the value logic of a model record: its construction, the text shown for it, the conversion
 * of its tool to and from a name, and its hash. The name table feeds detail(), the JSON functions
 * and the parser alike, so a tool reads the same wherever it appears.
 */
#include "core/providers/local_model.h"

#include <array>
#include <functional>
#include <nlohmann/json.hpp>
#include <utility>

#include "core/platform/hash_combine.h"
#include "core/vocabulary/byte_format.h"
#include "core/vocabulary/name_table.h"

namespace quillbay {
namespace {

// A new enum value needs a row here and a larger count; renaming a row changes the JSON text, and
// values stored under the old name no longer parse.
constexpr NameTable<LocalModel::Tool, 4> kToolNames{{
    {LocalModel::Tool::ollama, "Ollama"},
    {LocalModel::Tool::huggingFace, "Hugging Face"},
    {LocalModel::Tool::lmStudio, "LM Studio"},
    {LocalModel::Tool::other, "Model cache"},
}};

}  // namespace

LocalModel::LocalModel(std::string id, Tool tool, std::string name, std::string kind,
                       std::int64_t totalBytes, std::int64_t reclaimable,
                       std::optional<Date> downloaded, std::optional<std::string> path,
                       std::vector<std::string> sameAs)
    : id(std::move(id)),
      tool(tool),
      name(std::move(name)),
      kind(std::move(kind)),
      totalBytes(totalBytes),
      reclaimable(reclaimable),
      downloaded(downloaded),
      path(std::move(path)),
      sameAs(std::move(sameAs)) {}

std::int64_t LocalModel::sharedBytes() const {
  // Unsigned subtraction: a hand-made record with extreme values must not overflow.
  if (reclaimable >= totalBytes) return 0;
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(totalBytes) -
                                   static_cast<std::uint64_t>(reclaimable));
}

std::string LocalModel::detail() const {
  std::string text;
  // A Hugging Face dataset reads "Hugging Face dataset", while a plain model gets the tool name
  // alone.
  if (tool == Tool::huggingFace && kind != "model") {
    text = "Hugging Face " + kind;
  } else {
    text = std::string(toString(tool));
  }
  // With totalBytes 500 and reclaimable 200, the remaining 300 are named as bytes that stay after
  // removal.
  if (std::int64_t shared = sharedBytes(); shared > 0) {
    text += " · " + ByteFormat::string(shared) + " shared with other models stays";
  }
  if (!sameAs.empty()) {
    text += " · same weights as ";
    for (size_t i = 0; i < sameAs.size(); ++i) {
      if (i > 0) text += ", ";
      text += sameAs[i];
    }
  }
  return text;
}

std::string_view toString(LocalModel::Tool tool) {
  return nameOf(kToolNames, tool);
}

std::optional<LocalModel::Tool> parseLocalModelTool(std::string_view text) {
  return valueOf(kToolNames, text);
}

void to_json(nlohmann::json& out, LocalModel::Tool tool) {
  out = std::string(toString(tool));
}

void from_json(const nlohmann::json& in, LocalModel::Tool& tool) {
  // The is_string() test comes first so that a number or null ends in the same error as an unknown
  // name, not in a type error from get().
  std::optional<LocalModel::Tool> parsed =
      in.is_string() ? parseLocalModelTool(in.get<std::string>()) : std::nullopt;
  // Throwing before the assignment leaves `tool` unchanged on failure.
  if (!parsed) throw nlohmann::json::other_error::create(501, "unknown model tool", &in);
  tool = *parsed;
}

}  // namespace quillbay

std::size_t std::hash<quillbay::LocalModel>::operator()(
    const quillbay::LocalModel& model) const noexcept {
  // Covers the same fields as the defaulted operator==. A field added to the record may be left
  // out here, but one that equality ignores must not be mixed in, or equal records could hash
  // differently.
  std::size_t seed = 0;
  const std::hash<std::string> text;
  quillbay::platform::hashCombine(seed, text(model.id));
  quillbay::platform::hashCombine(seed, static_cast<std::size_t>(model.tool));
  quillbay::platform::hashCombine(seed, text(model.name));
  quillbay::platform::hashCombine(seed, text(model.kind));
  quillbay::platform::hashCombine(seed, std::hash<std::int64_t>{}(model.totalBytes));
  quillbay::platform::hashCombine(seed, std::hash<std::int64_t>{}(model.reclaimable));
  // A missing date hashes like a zero time count; equality still tells the two apart.
  quillbay::platform::hashCombine(
      seed, model.downloaded
                ? std::hash<quillbay::Date::rep>{}(model.downloaded->time_since_epoch().count())
                : 0);
  quillbay::platform::hashCombine(seed, std::hash<std::optional<std::string>>{}(model.path));
  for (const std::string& label : model.sameAs) quillbay::platform::hashCombine(seed, text(label));
  for (const std::string& digest : model.weightDigests)
    quillbay::platform::hashCombine(seed, text(digest));
  // The three lists are mixed in without their lengths, so a lone "x" in sameAs hashes like a lone
  // "x" in linkedFiles. That is only a collision, which hash containers resolve through
  // operator==.
  for (const std::string& file : model.linkedFiles)
    quillbay::platform::hashCombine(seed, text(file));
  return seed;
}
