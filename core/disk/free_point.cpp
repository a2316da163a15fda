/*
 * Converts a free-space reading to JSON and back, and hashes it over the same three fields that
 * equality compares. Decoding is strict: a missing key or a value of the wrong kind ends as a JSON
 * exception, which a list loader can catch to treat its file as undecodable.
 */
#include "core/disk/free_point.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "core/platform/hash_combine.h"
#include "core/platform/json_util.h"

namespace quillbay {

namespace {

using Json = nlohmann::json;

std::int64_t int64Of(const Json& in, const char* key) {
  const Json& value = in.at(key);
  const std::optional<std::int64_t> fits = json::int64Of(value);
  if (!fits)
    throw Json::type_error::create(302, std::string(key) + " must be a 64-bit integer", &value);
  return *fits;
}

}  // namespace

void to_json(Json& out, const FreePoint& point) {
  out = Json::object();
  out["date"] = toIso8601(point.date);
  out["free"] = point.free;
  out["total"] = point.total;
}

void from_json(const Json& in, FreePoint& point) {
  const Json& date = in.at("date");
  std::optional<Date> parsed;
  if (date.is_string()) parsed = parseIso8601(date.get<std::string>());
  // Reached both for a value that is not a string and for text that does not parse.
  if (!parsed) throw Json::type_error::create(302, "date must be ISO-8601 text", &date);
  // Filled as a local first, so a throw on a later key leaves the caller's point as it was.
  FreePoint decoded;
  decoded.date = *parsed;
  decoded.free = int64Of(in, "free");
  decoded.total = int64Of(in, "total");
  point = decoded;
}

}  // namespace quillbay

std::size_t std::hash<quillbay::FreePoint>::operator()(
    const quillbay::FreePoint& point) const noexcept {
  std::size_t seed = std::hash<std::int64_t>{}(point.date.time_since_epoch().count());
  for (std::int64_t part : {point.free, point.total})
    quillbay::platform::hashCombine(seed, std::hash<std::int64_t>{}(part));
  return seed;
}
