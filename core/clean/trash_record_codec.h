// How trash-log records are written: one JSON object per record ("id" as the upper-case
// UUID, "date" as seconds since 2001, "device" and "inode" left out when absent), the log
// file as one compact array with every "/" written "\/", and a journal line as one such
// object. Pure functions; thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clean/trash_log.h"
#include "core/platform/json_util.h"

namespace quillbay::TrashRecordCodec {

// The record as a JSON object.
json::Json toJson(const TrashLog::Record& record);

// The record an object holds, or nothing when a required key ("id", "original", "inTrash",
// "label", "bytes", "date") is missing, a value has the wrong type or the id is not a UUID
// (a lower-case UUID reads as its upper-case form). Unknown keys are ignored.
std::optional<TrashLog::Record> fromJson(const json::Json& object);

// The log file's text: a compact array of the records, in order, slashes escaped.
std::string encodeLog(const std::vector<TrashLog::Record>& records);

// The records of a log file's text, or nothing when it is not an array or any element does
// not decode (all or nothing). Both "/" and "\/" are read.
std::optional<std::vector<TrashLog::Record>> decodeLog(std::string_view text);

// One record as a compact object, slashes escaped, without a line break.
std::string encodeLine(const TrashLog::Record& record);

}  // namespace quillbay::TrashRecordCodec
