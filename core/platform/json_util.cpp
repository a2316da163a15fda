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

std::optional<Json> parse(std::string_view text) {
  Json j = Json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

}  // namespace quillbay::json
