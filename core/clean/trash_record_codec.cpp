/*
 * Turns trash-log records into JSON text and back, with one object form shared by the whole log
 * and by single lines. Writing goes through toJson, then compacting, then slash escaping; reading
 * a log goes through the parser and then fromJson, element by element. Failures come back as an
 * empty optional rather than a half-filled record, so a caller can tell bad text from an empty
 * log.
 */
#include "core/clean/trash_record_codec.h"

#include <cstdint>
#include <limits>
#include <utility>

#include "core/platform/dates.h"
#include "core/platform/json_util.h"
#include "core/platform/uuid.h"

namespace quillbay::TrashRecordCodec {

using Record = TrashLog::Record;
using Json = json::Json;

namespace {

bool stringField(const Json& object, const char* key, std::string& out) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

// An optional unsigned key: absent or null is fine, anything but a whole non-negative number
// is not.
bool optionalUnsigned(const Json& object, const char* key, std::optional<std::uint64_t>& out) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  // A negative number such as -5 or a fraction such as 3.0 fails here, and with it the whole
  // record.
  if (!it->is_number_unsigned()) return false;
  out = it->get<std::uint64_t>();
  return true;
}

}  // namespace

Json toJson(const Record& record) {
  Json object = {{"id", record.id},           {"original", record.original},
                 {"inTrash", record.inTrash}, {"label", record.label},
                 {"bytes", record.bytes},     {"date", secondsSince2001(record.date)}};
  if (record.device) object["device"] = *record.device;
  if (record.inode) object["inode"] = *record.inode;
  return object;
}

std::optional<Record> fromJson(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  Record record;
  std::string id;
  if (!stringField(object, "id", id)) return std::nullopt;
  // Ids are brought to one spelling here, so a later comparison by id need not care about letter
  // case.
  auto uuid = platform::canonicalUuid(id);
  if (!uuid) return std::nullopt;
  record.id = *uuid;
  if (!stringField(object, "original", record.original) ||
      !stringField(object, "inTrash", record.inTrash) ||
      !stringField(object, "label", record.label))
    return std::nullopt;
  const std::optional<std::int64_t> bytes = json::int64Field(object, "bytes");
  if (!bytes) return std::nullopt;
  record.bytes = *bytes;
  auto date = object.find("date");
  // Whole numbers pass as well as fractions, since both convert to double.
  if (date == object.end() || !date->is_number()) return std::nullopt;
  record.date = dateFromSecondsSince2001(date->get<double>());
  if (!optionalUnsigned(object, "device", record.device) ||
      !optionalUnsigned(object, "inode", record.inode))
    return std::nullopt;
  return record;
}

std::string encodeLog(const std::vector<Record>& records) {
  Json array = Json::array();
  for (const auto& record : records) array.push_back(toJson(record));
  // Compact JSON has slashes only inside strings, so escaping the finished text cannot disturb its
  // structure.
  return json::escapeSlashes(json::compact(array));
}

std::optional<std::vector<Record>> decodeLog(std::string_view text) {
  auto parsed = json::parse(text);
  if (!parsed || !parsed->is_array()) return std::nullopt;
  std::vector<Record> records;
  records.reserve(parsed->size());
  for (const auto& object : *parsed) {
    auto record = fromJson(object);
    // One bad element discards the records already decoded; the text "[]" gives an empty vector
    // instead.
    if (!record) return std::nullopt;
    records.push_back(std::move(*record));
  }
  return records;
}

std::string encodeLine(const Record& record) {
  return json::escapeSlashes(json::compact(toJson(record)));
}

}  // namespace quillbay::TrashRecordCodec
