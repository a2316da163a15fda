// The two JSON layouts the system writes: reports and stores pretty-printed with sorted
// keys and "/" escaped as "\/"; tool-server replies compact with slashes left plain.
// Pure functions; thread-safe.
#pragma once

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

}  // namespace quillbay::json
