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

// Parses text; nothing on any syntax error (never throws).
std::optional<Json> parse(std::string_view text);

// Replaces every "/" in serialised JSON by "\/". Only string contents can hold "/" in
// JSON text, so the rewrite never touches structure.
std::string escapeSlashes(std::string_view serialised);

}  // namespace quillbay::json
