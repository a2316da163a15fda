/*
 * Turns a clean's byte counts into a user-facing explanation and converts the report to and from
 * JSON. The explanation compares the bytes removed outright with the measured change in free space
 * and speaks only when the gap passes fixed thresholds. Reading goes through small typed helpers
 * that throw on a missing or mistyped member, and fills a local value that replaces the caller's
 * only once every member has passed.
 */
#include "core/clean/clean_report.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "core/platform/json_util.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {

namespace {

using Json = nlohmann::json;

// Both limits are in bytes, like the report fields they are compared with.
constexpr std::int64_t kRoseLessFloor = 200'000'000;
constexpr std::int64_t kRoseMoreMargin = 1'000'000'000;

// at() throws out_of_range for a missing key, and type_error when the value is not an object, so
// absence never passes for a default.
const Json& reportMember(const Json& in, const char* key) {
  return in.at(key);
}

// Never returns, which is why callers may use the checked value straight after an if that calls
// this.
[[noreturn]] void wrongType(const char* key, const Json& value, const char* want) {
  throw Json::type_error::create(302, std::string(key) + " must be " + want, &value);
}

std::int64_t int64Of(const Json& in, const char* key) {
  const Json& value = reportMember(in, key);
  const std::optional<std::int64_t> fits = json::int64Of(value);
  if (!fits) wrongType(key, value, "a 64-bit integer");
  return *fits;
}

int intOf(const Json& in, const char* key) {
  std::int64_t value = int64Of(in, key);
  // The range is tested while the value is still 64-bit; after the cast, 4294967297 would
  // typically look like a valid 1.
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    wrongType(key, reportMember(in, key), "a count");
  return static_cast<int>(value);
}

std::string stringOf(const Json& in, const char* key) {
  const Json& value = reportMember(in, key);
  if (!value.is_string()) wrongType(key, value, "a string");
  return value.get<std::string>();
}

std::map<std::string, std::string> reasonsOf(const Json& in, const char* key) {
  const Json& value = reportMember(in, key);
  if (!value.is_object()) wrongType(key, value, "an object of strings");
  std::map<std::string, std::string> reasons;
  for (const auto& [item, reason] : value.items()) {
    // One non-string reason rejects the whole map, and the error names the outer key rather than
    // the item.
    if (!reason.is_string()) wrongType(key, value, "an object of strings");
    reasons[item] = reason.get<std::string>();
  }
  return reasons;
}

}  // namespace

std::int64_t CleanReport::removed() const {
  // Saturating, so a hand-built report with extreme values cannot overflow.
  std::int64_t difference = 0;
  // Overflow has two directions. A negative movedToTrash pushes the result above the maximum, so
  // it saturates there; a positive one pushes it below the minimum, which counts as 0 like any
  // negative difference.
  if (__builtin_sub_overflow(estimated, movedToTrash, &difference))
    return movedToTrash < 0 ? std::numeric_limits<std::int64_t>::max() : 0;
  return difference < 0 ? 0 : difference;
}

std::optional<std::string> CleanReport::summary() const {
  std::string text;
  if (movedToTrash >= 1)
    text = ByteFormat::string(movedToTrash) +
           " is in the Trash — it frees when you empty it, and you can still put it back.";

  // 128-bit arithmetic keeps the thresholds exact even for absurd hand-built values.
  const __int128 cleared = removed();
  const __int128 freed = verified;
  std::string second;
  // Needs more than 200,000,000 bytes cleared and under half of them seen as free. With
  // 300,000,000 cleared, 100,000,000 freed gets the sentence but 150,000,000 does not. A negative
  // change also qualifies.
  if (cleared > kRoseLessFloor && freed < cleared / 2) {
    second = snapshotsPresent
                 ? "Free space rose less than Quillbay removed. Local Time Machine snapshots "
                   "still hold some of it until they expire; other activity on the computer can "
                   "also hide freed space."
                 : "Free space rose less than Quillbay removed. Other activity on the computer "
                   "(downloads, apps writing) moves that number too, and files that shared "
                   "storage with copies free less.";
  } else if (freed > cleared + kRoseMoreMargin && freed > (3 * cleared) / 2) {
    // Both limits must be passed, so the larger decides: 1,000,000,000 cleared needs over
    // 2,000,000,000 freed (the margin), while 4,000,000,000 needs over 6,000,000,000 (the ratio).
    second =
        "Free space rose more than Quillbay removed — something else on the computer freed space "
        "at the same time.";
  }
  if (!second.empty()) text += text.empty() ? second : " " + second;
  if (text.empty()) return std::nullopt;
  return text;
}

void to_json(Json& out, const CleanReport::Line& line) {
  out = Json::object();
  out["title"] = line.title;
  out["estimated"] = line.estimated;
  out["items"] = line.items;
  out["failed"] = line.failed;
}

void to_json(Json& out, const CleanReport& report) {
  // Tested before out is reset, so a throw here leaves the caller's JSON as it was.
  if (!std::isfinite(report.duration))
    throw Json::type_error::create(302, "duration must be a finite number", nullptr);
  out = Json::object();
  out["date"] = toIso8601(report.date);
  out["lines"] = report.lines;
  out["estimated"] = report.estimated;
  out["verified"] = report.verified;
  out["movedToTrash"] = report.movedToTrash;
  out["failures"] = report.failures;
  out["refused"] = report.refused;
  out["duration"] = report.duration;
  out["snapshotsPresent"] = report.snapshotsPresent;
}

void from_json(const Json& in, CleanReport::Line& line) {
  CleanReport::Line decoded;
  decoded.title = stringOf(in, "title");
  decoded.estimated = int64Of(in, "estimated");
  decoded.items = intOf(in, "items");
  decoded.failed = intOf(in, "failed");
  line = std::move(decoded);
}

void from_json(const Json& in, CleanReport& report) {
  CleanReport decoded;
  const Json& date = reportMember(in, "date");
  std::optional<Date> parsed;
  // A date that is not a string leaves parsed empty, so it ends in the same error as text that
  // does not parse.
  if (date.is_string()) parsed = parseIso8601(date.get<std::string>());
  if (!parsed) wrongType("date", date, "ISO-8601 text");
  decoded.date = *parsed;
  const Json& lines = reportMember(in, "lines");
  if (!lines.is_array()) wrongType("lines", lines, "an array");
  // Each element goes through the Line overload above; its exception passes straight out, naming
  // the line's key but not its position.
  for (const Json& line : lines) decoded.lines.push_back(line.get<CleanReport::Line>());
  // Totals are taken as stored, not recomputed or checked against the lines.
  decoded.estimated = int64Of(in, "estimated");
  decoded.verified = int64Of(in, "verified");
  decoded.movedToTrash = int64Of(in, "movedToTrash");
  decoded.failures = reasonsOf(in, "failures");
  decoded.refused = reasonsOf(in, "refused");
  const Json& duration = reportMember(in, "duration");
  // A non-finite duration could never be written back as JSON.
  if (!duration.is_number() || !std::isfinite(duration.get<double>()))
    wrongType("duration", duration, "a finite number");
  // Whole numbers are accepted too: a stored 3 becomes 3.0.
  decoded.duration = duration.get<double>();
  const Json& snapshots = reportMember(in, "snapshotsPresent");
  if (!snapshots.is_boolean()) wrongType("snapshotsPresent", snapshots, "true or false");
  decoded.snapshotsPresent = snapshots.get<bool>();
  report = std::move(decoded);
}

}  // namespace quillbay
