/*
 * Keeps a newest-first list in memory and mirrors it to one JSON file. Construction reads that
 * file through decode; each add changes the list first, tells its readers, then passes the whole
 * list through encode and replaces the file. Decoding is all or nothing, so one bad element sends
 * the file aside instead of yielding a partial list. Disk errors go no further than this code, so
 * the list in memory can be ahead of the file.
 */
#include "Quillbay/model/activity_log.h"

#include <cerrno>
#include <chrono>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "core/platform/anchored_path.h"
#include "core/platform/atomic_file.h"
#include "core/platform/hash_combine.h"
#include "core/platform/json_util.h"
#include "core/platform/text.h"
#include "core/platform/uuid.h"
#include "core/scan/app_support.h"

namespace quillbay {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

constexpr std::string_view kFileName = "activity.json";

// These names are stored in the file, and decode refuses a whole file over one unknown name:
// renaming an entry makes existing logs undecodable. A new Kind needs a row here too, or it is
// written as "info".
constexpr std::pair<ActivityEntry::Kind, std::string_view> kKindNames[] = {
    {ActivityEntry::Kind::scan, "scan"},       {ActivityEntry::Kind::clean, "clean"},
    {ActivityEntry::Kind::protect, "protect"}, {ActivityEntry::Kind::duplicates, "duplicates"},
    {ActivityEntry::Kind::trash, "trash"},     {ActivityEntry::Kind::info, "info"},
    {ActivityEntry::Kind::warning, "warning"},
};

// A JSON string literal: quotes, backslashes and control characters escaped, everything
// else (slashes, non-ASCII) written as it is. Nothing for text that is not UTF-8.
std::optional<std::string> quoted(const std::string& text) {
  try {
    // The strict handler throws on bytes that are not UTF-8; the catch below turns that into an
    // empty result.
    return Json(text).dump(-1, ' ', false, Json::error_handler_t::strict);
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

// The pointer leads into the parsed document and is valid only while that document lives, so
// decode copies what it keeps. A missing key and a value of another type both give null.
const std::string* stringField(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return nullptr;
  return it->get_ptr<const std::string*>();
}

// Moves the undecodable file beside itself; an earlier copy of the same second is kept
// by counting on ("-2", "-3" …). Failures leave the file where it is.
void moveAside(const fs::path& file, Date now) {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  // At 1700000000 seconds the first name is "activity.corrupt-1700000000.json" and the next
  // "activity.corrupt-1700000000-2.json".
  const std::string base = file.stem().string() + ".corrupt-" + std::to_string(seconds);
  for (int attempt = 1; attempt <= 1000; ++attempt) {
    std::string name = base + (attempt == 1 ? "" : "-" + std::to_string(attempt)) + ".json";
    const int error = platform::renameNoReplace(file, file.parent_path() / name);
    // Only a taken name leads to another try; success and any other error both end the loop.
    if (error != EEXIST) return;
  }
}

}  // namespace

std::string_view ActivityEntry::toString(Kind kind) {
  for (const auto& [value, name] : kKindNames) {
    if (value == kind) return name;
  }
  // Reached only for a value without a row in the table.
  return "info";
}

// Has no fallback, unlike toString, so that decode can tell an unknown kind from a real "info".
std::optional<ActivityEntry::Kind> ActivityEntry::parseKind(std::string_view text) {
  for (const auto& [value, name] : kKindNames) {
    if (name == text) return value;
  }
  return std::nullopt;
}

// The record list reads entries_ through a reference, not a copy, so each later change to the
// vector must be announced to it. The clock is held by reference as well and must outlive the log.
ActivityLog::ActivityLog(std::optional<fs::path> directory, const platform::Clock& clock,
                         QObject* parent)
    : QObject(parent),
      url_((directory ? *directory : AppSupport::directory()) / kFileName),
      clock_(clock),
      entriesList_([this]() -> const std::vector<ActivityEntry>& { return entries_; },
                   {{"id", [](const ActivityEntry& e) { return roleText(e.id); }},
                    {"date", [](const ActivityEntry& e) { return roleDate(e.date); }},
                    fieldRole("kind", &ActivityEntry::kind),
                    {"text", [](const ActivityEntry& e) { return roleText(e.text); }}},
                   this) {
  load();
}

// Fills entries_ without announcing it, which works because it runs inside the constructor, before
// anyone can connect to the log.
void ActivityLog::load() {
  std::optional<std::string> bytes = platform::readFile(url_);
  if (!bytes) return;
  if (auto decoded = decode(*bytes)) {
    entries_ = std::move(*decoded);
    return;
  }
  moveAside(url_, clock_.now());
}

void ActivityLog::add(ActivityEntry::Kind kind, std::string text) {
  // A file name that is not UTF-8 would make every later write fail: keep it readable.
  if (!platform::isValidUtf8(text)) text = platform::escapingInvalidUtf8(text);
  ActivityEntry entry{platform::newUuid(), clock_.now(), kind, std::move(text)};
  // The vector changes only between beginReplace and endReplace, since the record list reads it
  // directly.
  entriesList_.beginReplace();
  entries_.insert(entries_.begin(), std::move(entry));
  entriesList_.endReplace();
  emit entriesChanged();
  // With 200 entries the insertion makes 201 and the resize drops the last, which is the oldest. A
  // loaded file of 250 goes from 251 to 200 in one step. Listeners then get entriesChanged twice
  // for one add.
  if (entries_.size() > maxEntries) {
    entriesList_.beginReplace();
    entries_.resize(maxEntries);
    entriesList_.endReplace();
    emit entriesChanged();
  }
  std::error_code ignored;
  // The folder may not exist yet. An error here is dropped because the write below then fails by
  // itself.
  fs::create_directories(url_.parent_path(), ignored);
  if (auto bytes = encode(entries_)) platform::writeFileAtomically(url_, *bytes);
}

std::optional<std::string> ActivityLog::encode(const std::vector<ActivityEntry>& entries) {
  // Written by hand: the keys keep this order, which a JSON library would sort.
  std::string out = "[";
  for (const ActivityEntry& entry : entries) {
    auto text = quoted(entry.text);
    auto id = quoted(entry.id);
    if (!text || !id) return std::nullopt;
    // Before the first element the text is just "[", so a length above 1 means an element precedes
    // and needs a comma. An empty list becomes "[]".
    if (out.size() > 1) out += ',';
    out += "{\"id\":" + *id;
    out += ",\"date\":\"" + toIso8601(entry.date) + '"';
    out += ",\"kind\":\"" + std::string(ActivityEntry::toString(entry.kind)) + '"';
    out += ",\"text\":" + *text + '}';
  }
  out += ']';
  return out;
}

std::optional<std::vector<ActivityEntry>> ActivityLog::decode(std::string_view bytes) {
  std::optional<Json> parsed = json::parse(bytes);
  // An empty array passes and gives an empty list, so load leaves such a file in place.
  if (!parsed || !parsed->is_array()) return std::nullopt;
  std::vector<ActivityEntry> entries;
  entries.reserve(parsed->size());
  for (const Json& element : *parsed) {
    if (!element.is_object()) return std::nullopt;
    const std::string* id = stringField(element, "id");
    const std::string* date = stringField(element, "date");
    const std::string* kind = stringField(element, "kind");
    const std::string* text = stringField(element, "text");
    if (!id || !date || !kind || !text) return std::nullopt;
    ActivityEntry entry;
    // The entry keeps the canonical form returned here, not the spelling found in the file.
    auto uuid = platform::canonicalUuid(*id);
    auto when = parseIso8601(*date);
    auto parsedKind = ActivityEntry::parseKind(*kind);
    if (!uuid || !when || !parsedKind) return std::nullopt;
    entries.push_back({std::move(*uuid), *when, *parsedKind, *text});
  }
  return entries;
}

}  // namespace quillbay

// Combines the same four fields that the defaulted equality compares, so equal entries hash alike.
// A field added to the entry can be left out here without breaking that, but not one that equality
// ignores added in.
std::size_t std::hash<quillbay::ActivityEntry>::operator()(
    const quillbay::ActivityEntry& entry) const noexcept {
  std::size_t seed = std::hash<std::string>{}(entry.id);
  quillbay::platform::hashCombine(seed,
                                  std::hash<long long>{}(entry.date.time_since_epoch().count()));
  quillbay::platform::hashCombine(seed, static_cast<std::size_t>(entry.kind));
  quillbay::platform::hashCombine(seed, std::hash<std::string>{}(entry.text));
  return seed;
}
