#include "core/sessions/claude_hooks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include "core/platform/atomic_file.h"
#include "core/platform/file_ops.h"
#include "core/platform/file_status.h"
#include "core/platform/json_util.h"
#include "core/platform/linux_locations.h"
#include "core/platform/system_error.h"
#include "core/platform/write_all.h"

namespace quillbay::ClaudeHooks {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

struct Event {
  const char* key;
  const char* word;
};
constexpr Event kEvents[] = {{"SessionStart", "start"}, {"SessionEnd", "end"}};

// Every command of ours names the tool's file followed by its "session" subcommand; the
// folder is not looked at, so a copy of the tool elsewhere still counts as ours.
constexpr std::string_view kOwnMarker = "quillbay-cli\" session";

constexpr mode_t kNewFileMode = 0600;

// Reads the whole text once without building anything, to find integers that fit neither
// 64-bit type: the parser would hand them over as doubles and the rewrite would round them.
class NumberCheck final : public Json::json_sax_t {
 public:
  bool tooLarge = false;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t& text) override {
    if (text.find_first_of(".eE") == string_t::npos) tooLarge = true;
    return true;
  }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const Json::exception&) override {
    return false;
  }
};

// `keepEveryNumber` refuses a file whose numbers would change on the way back; only a reader
// that writes the object again needs that.
Json readObject(const fs::path& file, bool keepEveryNumber) {
  int error = 0;
  std::optional<std::string> bytes =
      platform::readFile(file, &error, platform::kLargeForeignFileCap);
  if (!bytes) {
    if (error == ENOENT) return Json::object();
    platform::throwFileError("Couldn't read Claude Code's settings", file, error);
  }
  if (bytes->empty()) return Json::object();
  Json parsed = json::parse(*bytes).value_or(nullptr);
  if (!parsed.is_object()) throw HookError(std::string(kNotValidJson));
  if (keepEveryNumber) {
    NumberCheck check;
    Json::sax_parse(*bytes, &check);
    if (check.tooLarge) throw HookError(std::string(kNumberTooLarge));
  }
  return parsed;
}

bool isOwnHook(const Json& hook) {
  auto line = hook.find("command");
  return line != hook.end() && line->is_string() &&
         line->get_ref<const std::string&>().find(kOwnMarker) != std::string::npos;
}

// An entry holding a hook of ours, whatever else its array holds: an element that is no
// object (a note the user left) must not hide our hook from a disconnect.
bool isOwnEntry(const Json& entry) {
  if (!entry.is_object()) return false;
  auto hooks = entry.find("hooks");
  if (hooks == entry.end() || !hooks->is_array()) return false;
  return std::any_of(hooks->begin(), hooks->end(),
                     [](const Json& hook) { return hook.is_object() && isOwnHook(hook); });
}

// The event's array without our hooks, in order; none when the value is missing or not an
// array. Only our hook objects go: an entry that also holds the user's hooks keeps them
// and its other keys (its "matcher"); an entry that held nothing but ours goes with them.
Json foreignEntries(const Json& hooks, const char* event) {
  Json kept = Json::array();
  auto entries = hooks.find(event);
  if (entries == hooks.end() || !entries->is_array()) return kept;
  for (const Json& entry : *entries) {
    if (!isOwnEntry(entry)) {
      kept.push_back(entry);
      continue;
    }
    Json others = Json::array();
    for (const Json& hook : entry["hooks"])
      if (!hook.is_object() || !isOwnHook(hook)) others.push_back(hook);
    if (others.empty()) continue;
    Json rest = entry;
    rest["hooks"] = std::move(others);
    kept.push_back(std::move(rest));
  }
  return kept;
}

Json ownEntry(const std::string& commandLine) {
  return {{"hooks", Json::array({{{"type", "command"}, {"command", commandLine}}})}};
}

// Where the bytes of `file` really are: its chain of symbolic links followed, so the atomic
// replacement lands on the target and the link itself stays. Links inside the folders on the
// way are left to the kernel.
fs::path linkTarget(const fs::path& file) {
  fs::path path = file;
  for (int hop = 0; hop < 40; ++hop) {
    auto status = platform::linkStatus(path);
    if (!status || !S_ISLNK(status->st_mode)) return path;
    const fs::path next = fs::read_symlink(path);
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  platform::throwFileError("Too many symbolic links", file, ELOOP);
}

// Missing parents are made as usual; the folder itself, holding command lines, is private.
void makeFolder(const fs::path& folder) {
  std::error_code ec;
  if (folder.empty() || fs::is_directory(folder, ec)) return;
  fs::create_directories(folder.parent_path());
  // Raw mkdir: created 0700 at once, never readable by others even for a moment.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    platform::throwFileError("Couldn't create the folder", folder);
}

// A copy of the file beside `file` with the original's mode, never over something already
// there (a backup of the same second, or a link planted at the name). Best effort.
void backUp(const fs::path& file, const struct stat& original, Date now) {
  auto bytes = platform::readFile(file, nullptr, platform::kLargeForeignFileCap);
  if (!bytes) return;
  const fs::path backup = file.parent_path() / (file.filename().string() + ".quillbay-backup-" +
                                                localTimeText(now, "%Y%m%d-%H%M%S"));
  platform::UniqueFd fd = platform::createNewFile(backup, kNewFileMode);
  if (!fd.valid()) return;
  // Opened private and widened only once it is whole.
  if (!platform::writeAll(fd.get(), *bytes) || ::fchmod(fd.get(), original.st_mode & 0777) != 0) {
    fd.reset();
    platform::removeFile(backup);
  }
}

}  // namespace

NotWritableError::NotWritableError(std::string reason)
    : std::runtime_error("Quillbay can't change ~/.claude/settings.json (" + reason +
                         ") \u2014 it was left unchanged."),
      reason_(std::move(reason)) {}

HookError::HookError(std::string reason)
    : std::runtime_error("Quillbay couldn't read ~/.claude/settings.json (" + reason +
                         ") \u2014 it was left unchanged."),
      reason_(std::move(reason)) {}

fs::path settingsFile(const fs::path& home) {
  return fs::path(platform::claudeFolder(home.string())) / "settings.json";
}

std::string command(std::string_view cliPath, std::string_view event) {
  std::string line = "\"";
  for (char c : cliPath) {
    if (c == '\\' || c == '"' || c == '$' || c == '`') line += '\\';
    line += c;
  }
  line += "\" session ";
  line += event;
  line += " --tool claude-code";
  return line;
}

std::string manualSnippet(std::string_view cliPath) {
  auto quoted = [&](const char* event) { return json::compact(Json(command(cliPath, event))); };
  return "\"hooks\": {\n"
         "  \"SessionStart\": [{ \"hooks\": [{ \"type\": \"command\", \"command\": " +
         quoted("start") +
         " }] }],\n"
         "  \"SessionEnd\":   [{ \"hooks\": [{ \"type\": \"command\", \"command\": " +
         quoted("end") +
         " }] }]\n"
         "}";
}

bool isInstalled(const fs::path& home) {
  Json settings;
  try {
    settings = readObject(settingsFile(home), false);
  } catch (const std::exception&) {
    return false;
  }
  auto hooks = settings.find("hooks");
  if (hooks == settings.end() || !hooks->is_object()) return false;
  for (const Event& event : kEvents) {
    auto entries = hooks->find(event.key);
    if (entries == hooks->end() || !entries->is_array()) return false;
    bool found = false;
    for (const Json& entry : *entries) found = found || isOwnEntry(entry);
    if (!found) return false;
  }
  return true;
}

void install(const fs::path& home, std::string_view cliPath, Date now) {
  const fs::path file = settingsFile(home);
  Json settings = readSettings(file);
  Json hooks = Json::object();
  if (auto found = settings.find("hooks"); found != settings.end() && found->is_object())
    hooks = std::move(*found);
  for (const Event& event : kEvents) {
    Json entries = foreignEntries(hooks, event.key);
    entries.push_back(ownEntry(command(cliPath, event.word)));
    hooks[event.key] = std::move(entries);
  }
  settings["hooks"] = std::move(hooks);
  writeSettings(settings, file, now);
}

void uninstall(const fs::path& home, Date now) {
  const fs::path file = settingsFile(home);
  Json settings = readSettings(file);
  auto found = settings.find("hooks");
  if (found == settings.end() || !found->is_object()) return;
  Json hooks = std::move(*found);
  for (const Event& event : kEvents) {
    Json entries = foreignEntries(hooks, event.key);
    if (entries.empty())
      hooks.erase(event.key);
    else
      hooks[event.key] = std::move(entries);
  }
  if (hooks.empty())
    settings.erase("hooks");
  else
    settings["hooks"] = std::move(hooks);
  writeSettings(settings, file, now);
}

Json readSettings(const fs::path& file) {
  return readObject(file, true);
}

void writeSettings(const Json& object, const fs::path& file, Date now) {
  const fs::path target = linkTarget(file);
  makeFolder(target.parent_path());
  mode_t mode = kNewFileMode;
  if (auto existing = platform::fileStatus(target)) {
    // Judged by its owner and mode bits, not by a write that might go through: root writes
    // over a read-only file, and the user made it read-only for a reason.
    if (existing->st_uid != ::geteuid()) throw NotWritableError(std::string(kNotOurs));
    if (!(existing->st_mode & S_IWUSR)) throw NotWritableError(std::string(kReadOnly));
    mode = existing->st_mode & 0777;
    backUp(file, *existing, now);
  }
  // Strict: text that is not UTF-8 fails here rather than reaching Claude Code altered.
  const std::string text = object.dump(2, ' ', false, Json::error_handler_t::strict) + "\n";
  std::string error;
  if (!platform::writeFileAtomicallyWithMode(target, text, mode, &error))
    throw std::runtime_error(error);
}

}  // namespace quillbay::ClaudeHooks
