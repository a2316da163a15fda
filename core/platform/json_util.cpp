#include "core/platform/json_util.h"

#include <optional>
#include <utility>

#include "core/platform/text.h"

namespace quillbay::json {

namespace {

// The value with every string (keys too) that is not UTF-8 written with "\xHH" escapes.
Json escapingInvalid(const Json& value) {
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    return platform::isValidUtf8(text) ? value : Json(platform::escapingInvalidUtf8(text));
  }
  if (value.is_array()) {
    Json out = Json::array();
    for (const auto& element : value) out.push_back(escapingInvalid(element));
    return out;
  }
  if (value.is_object()) {
    Json out = Json::object();
    for (const auto& [key, element] : value.items())
      out[platform::escapingInvalidUtf8(key)] = escapingInvalid(element);
    return out;
  }
  return value;
}

// A stray byte in a file name must not lose a whole report, nor turn into U+FFFD, which
// would read as a real character: such strings are written with "\xHH" escapes, the form the
// command line shows too. Only a text that needs it pays for the second pass.
std::string dump(const Json& value, int indent) {
  try {
    return value.dump(indent, ' ', false, Json::error_handler_t::strict);
  } catch (const Json::type_error&) {
    return escapingInvalid(value).dump(indent, ' ', false, Json::error_handler_t::replace);
  }
}

}  // namespace

std::string escapeSlashes(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 16);
  for (char c : s) {
    if (c == '/')
      out += "\\/";
    else
      out += c;
  }
  return out;
}

std::string prettySorted(const Json& value) {
  return escapeSlashes(dump(value, 2));
}

std::string prettySortedPlainSlashes(const Json& value) {
  return dump(value, 2);
}

std::string compact(const Json& value) {
  return dump(value, -1);
}

namespace {

template <typename Value>
std::optional<Value> parseBounded(std::string_view text) {
  // The callback sees each array and object as it opens, at the depth of its container
  // (0 for the outermost), before anything below it is built. Refusing one discards it
  // and the parse runs on to the end without building anything further down.
  bool tooDeep = false;
  auto limit = [&tooDeep](int depth, nlohmann::detail::parse_event_t event, Value&) {
    using Event = nlohmann::detail::parse_event_t;
    if ((event == Event::object_start || event == Event::array_start) && depth >= kMaxDepth)
      tooDeep = true;
    return !tooDeep;
  };
  Value value = Value::parse(text.begin(), text.end(), limit, false);
  if (tooDeep || value.is_discarded()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<Json> parse(std::string_view text) {
  return parseBounded<Json>(text);
}

std::optional<nlohmann::ordered_json> parseOrdered(std::string_view text) {
  return parseBounded<nlohmann::ordered_json>(text);
}

}  // namespace quillbay::json
