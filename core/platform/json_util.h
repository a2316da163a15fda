// The two JSON layouts the system writes: reports and stores pretty-printed with sorted
// keys and "/" escaped as "\/"; tool-server replies compact with slashes left plain.
// Pure functions; thread-safe.
#pragma once

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace quillbay::json {

using Json = nlohmann::json;

// Pretty-printed (two-space indent), keys sorted, every "/" inside strings written "\/".
std::string prettySorted(const Json& value);

// Pretty-printed, keys sorted, slashes plain.
std::string prettySortedPlainSlashes(const Json& value);

// One line, no spaces, slashes plain.
std::string compact(const Json& value);

// How deeply arrays and objects may nest in JSON read from outside: the outermost value
// counts as one level. Copying and printing a value recurse once per level.
inline constexpr int kMaxDepth = 512;

// Parses text; nothing on any syntax error or when arrays and objects nest more than
// kMaxDepth levels deep (never throws). The depth is checked while parsing, so a deeper
// value is never built. The one reader for JSON from files and other programs.
std::optional<Json> parse(std::string_view text);

// As parse, keeping every object's keys in the order of the text.
std::optional<nlohmann::ordered_json> parseOrdered(std::string_view text);

// Replaces every "/" in serialised JSON by "\/". Only string contents can hold "/" in
// JSON text, so the rewrite never touches structure.
std::string escapeSlashes(std::string_view serialised);

// Integers read from JSON: the one check for "an integer that fits in 64 bits", for every
// decoder of sizes, counts and identifiers. Each caller says what a misfit means to it.

// The value as a signed 64-bit integer: nothing unless it is a JSON integer (read with or
// without a sign) within the range of std::int64_t. Fractions, text and larger numbers are
// none. For nlohmann::json and nlohmann::ordered_json alike.
template <class BasicJson>
std::optional<std::int64_t> int64Of(const BasicJson& value) {
  if (!value.is_number_integer()) return std::nullopt;
  // An unsigned value above the signed range would otherwise wrap to a negative number.
  if (value.is_number_unsigned() &&
      value.template get<std::uint64_t>() >
          static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return std::nullopt;
  return value.template get<std::int64_t>();
}

// The member `key` of `object` as int64Of reads it; nothing when `object` has no such member
// (or is no object) or the member is no integer that fits.
template <class BasicJson>
std::optional<std::int64_t> int64Field(const BasicJson& object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  auto found = object.find(key);
  if (found == object.end()) return std::nullopt;
  return int64Of(*found);
}

}  // namespace quillbay::json
