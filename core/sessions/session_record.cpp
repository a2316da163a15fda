/*
 * Turns session records into JSON and back, gives them names, and hashes them. Writing and reading
 * share one table of source names and one date format, so what to_json produces from_json accepts.
 * Reading checks each field and reports a bad one by throwing, before the caller's record is
 * touched. The hashes at the end cover the same fields as the defaulted equality, so records and
 * processes can be keys of unordered containers.
 */
#include "core/sessions/session_record.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/platform/hash_combine.h"
#include "core/platform/json_util.h"
#include "core/platform/path_text.h"
#include "core/vocabulary/name_table.h"

namespace quillbay {

using Json = nlohmann::json;

namespace {

// A value that is not a string already throws inside get(); text that does not parse throws here,
// so callers never see an empty date.
Date dateFrom(const Json& value) {
  auto date = parseIso8601(value.get<std::string>());
  if (!date) throw std::invalid_argument("not an ISO-8601 date");
  return *date;
}

// A missing key and an explicit null both give nothing; a value of another type, such as a number,
// still throws.
std::optional<std::string> optionalText(const Json& in, const char* key) {
  auto found = in.find(key);
  if (found == in.end() || found->is_null()) return std::nullopt;
  return found->get<std::string>();
}

std::size_t dateHash(Date date) {
  return std::hash<Date::rep>{}(date.time_since_epoch().count());
}

}  // namespace

// SessionRecorder::record() builds the same text by itself before it has a record, so both places
// must change together.
std::string SessionRecord::id() const {
  return tool + ":" + sessionID;
}

// With repo "/home/a/app" and worktree "/home/a/app-fix" the name is "app", so sessions in linked
// worktrees share their repository's name.
std::string SessionRecord::projectName() const {
  const std::string& folder = repo ? *repo : worktree ? *worktree : cwd;
  return std::string(platform::lastComponent(folder));
}

std::string SessionRecord::toolDisplayName() const {
  if (tool == "claude-code") return "Claude Code";
  if (tool == "codex") return "Codex";
  if (tool == "gemini") return "Gemini CLI";
  return tool;
}

// Both directions use these rows: a new Source value needs one, and changing a text makes
// from_json reject records stored with the old one.
constexpr NameTable<SessionRecord::Source, 2> kSourceNames{{
    {SessionRecord::Source::recorded, "recorded"},
    {SessionRecord::Source::inferred, "inferred"},
}};

std::string_view toString(SessionRecord::Source value) {
  return nameOf(kSourceNames, value);
}

std::optional<SessionRecord::Source> parseSessionSource(std::string_view text) {
  return valueOf(kSourceNames, text);
}

void to_json(Json& out, const SessionRecord& record) {
  out = Json::object();
  out["tool"] = record.tool;
  out["sessionID"] = record.sessionID;
  out["cwd"] = record.cwd;
  if (record.worktree) out["worktree"] = *record.worktree;
  if (record.repo) out["repo"] = *record.repo;
  out["started"] = toIso8601(record.started);
  if (record.ended) out["ended"] = toIso8601(*record.ended);
  out["source"] = std::string(toString(record.source));
  Json processes = Json::array();
  for (const auto& proc : record.processes) {
    processes.push_back(
        {{"pid", proc.pid}, {"started", toIso8601(proc.started)}, {"command", proc.command}});
  }
  out["processes"] = std::move(processes);
  out["resources"] = record.resources;
}

void from_json(const Json& in, SessionRecord& record) {
  if (!in.is_object()) throw std::invalid_argument("a session record is an object");
  // Filled apart from `record`, so a throw halfway leaves the caller's value whole and list
  // entries are not appended to old ones.
  SessionRecord read;
  read.tool = in.at("tool").get<std::string>();
  read.sessionID = in.at("sessionID").get<std::string>();
  read.cwd = in.at("cwd").get<std::string>();
  read.worktree = optionalText(in, "worktree");
  read.repo = optionalText(in, "repo");
  read.started = dateFrom(in.at("started"));
  if (auto ended = in.find("ended"); ended != in.end() && !ended->is_null())
    read.ended = dateFrom(*ended);
  auto source = parseSessionSource(in.at("source").get<std::string>());
  if (!source) throw std::invalid_argument("unknown session source");
  read.source = *source;
  const Json& processes = in.at("processes");
  // Iterating a JSON object visits its values and iterating null visits nothing, so without this
  // check both would pass as lists.
  if (!processes.is_array()) throw std::invalid_argument("processes is a list");
  for (const Json& proc : processes) {
    const Json& pid = proc.at("pid");
    if (!pid.is_number_integer()) throw std::invalid_argument("a pid is an integer");
    const std::optional<std::int64_t> value = json::int64Of(pid);
    // The range is tested before the cast below: 2147483648 is one above the maximum and throws
    // instead of becoming a negative pid.
    if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max())
      throw std::invalid_argument("a pid has 32 bits");
    read.processes.push_back({static_cast<std::int32_t>(*value), dateFrom(proc.at("started")),
                              proc.at("command").get<std::string>()});
  }
  const Json& resources = in.at("resources");
  // A lone string would otherwise be iterated as a list of one.
  if (!resources.is_array()) throw std::invalid_argument("resources is a list");
  for (const Json& resource : resources) read.resources.push_back(resource.get<std::string>());
  record = std::move(read);
}

}  // namespace quillbay

std::size_t std::hash<quillbay::SessionRecord::Proc>::operator()(
    const quillbay::SessionRecord::Proc& proc) const noexcept {
  std::size_t seed = 0;
  quillbay::platform::hashCombine(seed, std::hash<std::int32_t>{}(proc.pid));
  quillbay::platform::hashCombine(seed, quillbay::dateHash(proc.started));
  quillbay::platform::hashCombine(seed, std::hash<std::string>{}(proc.command));
  return seed;
}

// Equal records must hash equally, so a field left out of operator== must not be mixed in here.
std::size_t std::hash<quillbay::SessionRecord>::operator()(
    const quillbay::SessionRecord& record) const noexcept {
  using quillbay::platform::hashCombine;
  std::size_t seed = 0;
  hashCombine(seed, std::hash<std::string>{}(record.tool));
  hashCombine(seed, std::hash<std::string>{}(record.sessionID));
  hashCombine(seed, std::hash<std::string>{}(record.cwd));
  hashCombine(seed, std::hash<std::optional<std::string>>{}(record.worktree));
  hashCombine(seed, std::hash<std::optional<std::string>>{}(record.repo));
  hashCombine(seed, quillbay::dateHash(record.started));
  // A running session adds 0; should an end date hash to 0 too, equality still tells the two
  // apart.
  hashCombine(seed, record.ended ? quillbay::dateHash(*record.ended) : 0);
  hashCombine(seed, static_cast<std::size_t>(record.source));
  for (const auto& proc : record.processes)
    hashCombine(seed, std::hash<quillbay::SessionRecord::Proc>{}(proc));
  for (const auto& resource : record.resources)
    hashCombine(seed, std::hash<std::string>{}(resource));
  return seed;
}
