// Property lists: XML or binary files read into a small value tree (PlistValue), and
// binary property lists written from one, through libplist. Dates stay dates and data
// stays bytes, so nothing is lost between the two. Values and functions are thread-safe
// (no shared state); a PlistValue is an ordinary value type.
#pragma once

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/platform/dates.h"

namespace quillbay::platform {

class PlistValue;
using PlistArray = std::vector<PlistValue>;
using PlistDict = std::map<std::string, PlistValue, std::less<>>;
using PlistData = std::vector<std::uint8_t>;

// One value: boolean, integer, real, string, date, data, array or dictionary.
// Integers are 64 bits wide; an unsigned value above INT64_MAX reads as its bit pattern
// (cast to std::uint64_t to get it back). Dates keep microseconds.
class PlistValue {
 public:
  using Storage =
      std::variant<bool, std::int64_t, double, std::string, Date, PlistData, PlistArray, PlistDict>;

  // An empty dictionary.
  PlistValue() : storage_(PlistDict{}) {}
  PlistValue(bool value) : storage_(value) {}
  template <std::integral T>
  requires(!std::same_as<T, bool>) PlistValue(T value)
      : storage_(static_cast<std::int64_t>(value)) {}
  PlistValue(double value) : storage_(value) {}
  PlistValue(std::string value) : storage_(std::move(value)) {}
  PlistValue(std::string_view value) : storage_(std::string(value)) {}
  PlistValue(const char* value) : storage_(std::string(value)) {}
  PlistValue(Date value) : storage_(value) {}
  PlistValue(PlistData value) : storage_(std::move(value)) {}
  PlistValue(PlistArray value) : storage_(std::move(value)) {}
  PlistValue(PlistDict value) : storage_(std::move(value)) {}

  const Storage& storage() const { return storage_; }

  // The value when it has that type, else nothing (no conversions between types).
  std::optional<bool> boolean() const;
  std::optional<std::int64_t> integer() const;
  std::optional<double> real() const;
  std::optional<Date> date() const;
  // Pointers into this value when it has that type, else null.
  const std::string* string() const;
  const PlistData* data() const;
  const PlistArray* array() const;
  const PlistDict* dict() const;

  // The member under `key` of a dictionary; null when this is no dictionary or the key is
  // missing.
  const PlistValue* find(std::string_view key) const;
  // The member under `key` when it is a string; nothing otherwise.
  std::optional<std::string> stringAt(std::string_view key) const;

  bool operator==(const PlistValue&) const = default;

 private:
  Storage storage_;
};

// Parses a property list in the XML or the binary format (told apart by its first bytes).
// Nothing when the bytes are neither, or are damaged.
std::optional<PlistValue> parsePlist(std::string_view bytes);

// Reads and parses a property-list file. Nothing when it is missing, unreadable or does
// not parse.
std::optional<PlistValue> readPlist(const std::filesystem::path& path);

// The value in the binary format. Nothing when it cannot be encoded: a string or key
// that is not valid UTF-8 or holds a NUL, or a date the format cannot hold (outside
// about 1933–2069).
std::optional<std::string> encodeBinaryPlist(const PlistValue& value);

// Encodes the value in the binary format and replaces the file atomically (missing
// parent folders are created). False when encoding or writing fails; the old file is
// then untouched and `error` (when given) says why.
bool writeBinaryPlist(const std::filesystem::path& path, const PlistValue& value,
                      std::string* error = nullptr);

}  // namespace quillbay::platform
