/*
 * Converts a SizeSnapshot to and from JSON through the to_json and from_json hooks that
 * nlohmann::json finds by argument-dependent lookup. Both use the same four keys, so a key renamed
 * in one must be renamed in the other or saved files stop reading back.
 */
#include "core/disk/size_snapshot.h"
#include "core/platform/json_util.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace quillbay {

namespace {

using Json = nlohmann::json;

std::int64_t int64Of(const Json& value, const std::string& what) {
  const std::optional<std::int64_t> fits = json::int64Of(value);
  // Reuses the library's own id for a wrong type, 302, so callers catch this like its other
  // exceptions.
  if (!fits) throw Json::type_error::create(302, what + " must be a 64-bit integer", &value);
  return *fits;
}

}  // namespace

void to_json(Json& out, const SizeSnapshot& snapshot) {
  out = Json::object();
  out["date"] = toIso8601(snapshot.date);
  out["root"] = snapshot.root;
  if (snapshot.volume) out["volume"] = *snapshot.volume;
  Json sizes = Json::object();
  for (const auto& [path, bytes] : snapshot.sizes) sizes[path] = bytes;
  out["sizes"] = std::move(sizes);
}

void from_json(const Json& in, SizeSnapshot& snapshot) {
  // Decoding goes into a local value that is moved out only at the end, so a throw halfway leaves
  // the caller's snapshot untouched.
  SizeSnapshot decoded;
  const Json& date = in.at("date");
  std::optional<Date> parsed;
  if (date.is_string()) parsed = parseIso8601(date.get<std::string>());
  if (!parsed) throw Json::type_error::create(302, "date must be ISO-8601 text", &date);
  decoded.date = *parsed;
  decoded.root = in.at("root").get<std::string>();
  if (auto volume = in.find("volume"); volume != in.end() && !volume->is_null())
    decoded.volume = volume->get<VolumeStatus>();
  const Json& sizes = in.at("sizes");
  if (!sizes.is_object()) throw Json::type_error::create(302, "sizes must be an object", &sizes);
  for (const auto& [path, bytes] : sizes.items()) decoded.sizes[path] = int64Of(bytes, "a size");
  snapshot = std::move(decoded);
}

}  // namespace quillbay
