#include "core/platform/json_util.h"

#include <optional>

namespace quillbay::json {

namespace {
// Invalid UTF-8 is replaced, never thrown on: a stray byte in a file name must not
// lose a whole report.
constexpr auto kHandler = Json::error_handler_t::replace;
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
  return escapeSlashes(value.dump(2, ' ', false, kHandler));
}

std::string prettySortedPlainSlashes(const Json& value) {
  return value.dump(2, ' ', false, kHandler);
}

std::string compact(const Json& value) {
  return value.dump(-1, ' ', false, kHandler);
}

std::optional<Json> parse(std::string_view text) {
  Json j = Json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

}  // namespace quillbay::json
