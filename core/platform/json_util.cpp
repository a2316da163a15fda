#include "core/platform/json_util.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// Builds the value as nlohmann's own DOM parser does, but refuses to open an array or object
// more than kMaxDepth levels deep: the parse stops there, before anything deeper exists.
// (The library's parser callback could refuse it too, but then scans each container for
// discarded members after every child, which is quadratic in a long array.)
template <typename Value>
class BoundedBuilder {
 public:
  using number_integer_t = typename Value::number_integer_t;
  using number_unsigned_t = typename Value::number_unsigned_t;
  using number_float_t = typename Value::number_float_t;
  using string_t = typename Value::string_t;
  using binary_t = typename Value::binary_t;

  explicit BoundedBuilder(Value& root) : root_(root) {}

  bool null() { return add(Value(nullptr)); }
  bool boolean(bool value) { return add(Value(value)); }
  bool number_integer(number_integer_t value) { return add(Value(value)); }
  bool number_unsigned(number_unsigned_t value) { return add(Value(value)); }
  bool number_float(number_float_t value, const string_t&) { return add(Value(value)); }
  bool string(string_t& value) { return add(Value(std::move(value))); }
  bool binary(binary_t&) { return false; }  // JSON text holds none
  bool start_object(std::size_t) { return open(Value::object()); }
  bool key(string_t& name) {
    key_ = std::move(name);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Value::array()); }
  bool end_array() { return close(); }
  template <typename Exception>
  bool parse_error(std::size_t, const std::string&, const Exception&) {
    return false;
  }

 private:
  // Places the value in the open container (an object under the last key), or as the root;
  // returns where it now is.
  Value& place(Value&& value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return root_;
    }
    Value& container = *open_.back();
    if (container.is_array()) {
      container.push_back(std::move(value));
      return container.back();
    }
    Value& slot = container[key_];  // a repeated key keeps its last value, as the library's
    slot = std::move(value);
    return slot;
  }
  bool add(Value&& value) {
    place(std::move(value));
    return true;
  }
  // Containers are only ever added to at their end, so the places held here stay valid.
  bool open(Value&& container) {
    if (open_.size() >= static_cast<std::size_t>(kMaxDepth)) return false;
    open_.push_back(&place(std::move(container)));
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  Value& root_;
  std::vector<Value*> open_;
  string_t key_;
};

template <typename Value>
std::optional<Value> parseBounded(std::string_view text) {
  Value value;
  BoundedBuilder<Value> builder(value);
  if (!Value::sax_parse(text.begin(), text.end(), &builder)) return std::nullopt;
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
