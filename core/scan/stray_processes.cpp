/*
 * Picks out of the current user's process table the programs whose parent has gone, names them for
 * display and JSON, and can ask one to quit. find() takes one reading of the table, derives the
 * service managers and job pids from it and from launchctl, and hands plain rows to candidates(),
 * which filters them and lets classify() judge the command line. quit() works from a StrayProcess
 * that may be old, so it reads the table again and compares start and command before it signals.
 * No state is kept between calls; the pid, start and command in the value carry the identity from
 * one to the other.
 */
#include "core/scan/stray_processes.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "core/platform/hash_combine.h"
#include "core/platform/json_util.h"
#include "core/platform/path_text.h"
#include "core/platform/proc.h"
#include "core/platform/process_handle.h"
#include "core/platform/shell.h"
#include "core/platform/text.h"
#include "core/vocabulary/name_table.h"

namespace quillbay {
namespace {

using namespace std::string_view_literals;

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool containsAny(std::string_view text, std::initializer_list<std::string_view> parts) {
  return std::any_of(parts.begin(), parts.end(),
                     [text](std::string_view part) { return contains(text, part); });
}

// Changes only the bytes A to Z, whatever the locale, so UTF-8 sequences in a command line pass
// through untouched.
std::string asciiLowercase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The space-separated words of a command, runs of spaces counting as one separator.
std::vector<std::string_view> words(std::string_view text) {
  // The parts are views into text, so the caller's string must outlive them. In "a  b" the second
  // space gives an empty stretch, which the end > at test drops, leaving "a" and "b".
  std::vector<std::string_view> parts;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    if (end > at) parts.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

// An optional "+" or "-" and decimal digits only, within the type's range.
template <typename Int>
std::optional<Int> parseSignedNumber(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // A lone sign is empty by now and is refused, which is how the "-" that launchctl prints for a
  // job without a process yields nothing.
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  // Read as a wider magnitude so that the type's minimum still fits.
  std::uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  constexpr auto maximum = static_cast<std::uint64_t>(std::numeric_limits<Int>::max());
  if (negative) {
    if (magnitude > maximum + 1) return std::nullopt;
    // Subtracting one before the negation keeps the minimum in range: for 32 bits, 2147483648
    // becomes 2147483647, then -2147483647, then -2147483648. For "-0" the unsigned subtraction
    // wraps, the cast gives -1, and the result is 0 again.
    return static_cast<Int>(-static_cast<std::int64_t>(magnitude - 1) - 1);
  }
  if (magnitude > maximum) return std::nullopt;
  return static_cast<Int>(magnitude);
}

// Searched for as substrings of the whole lowercased command, so entries must be lowercase, and a
// short one matches inside longer words: "serve" also hits "server".
constexpr std::array<std::string_view, 14> kToolServerWords{
    "mcp",       "http.server", "vite",    "webpack",   "next dev", "serve", "playwright",
    "puppeteer", "uvicorn",     "jupyter", "streamlit", "gradio",   "flask", "localhost"};

// Compared with the complete executable name, case included. Versioned names such as "python3.12"
// are caught by a separate prefix test in classify().
constexpr std::array<std::string_view, 10> kRuntimes{"node", "bun",    "deno",    "uv",   "uvx",
                                                     "npx",  "python", "python3", "ruby", "java"};

constexpr std::string_view kUnreadableTable = "The process table could not be read";

// Like "ps -x": the current user's processes only; nothing when the table is unreadable.
std::optional<std::vector<platform::ProcessRow>> userProcesses() {
  // An empty optional (unreadable) must stay distinct from an empty list (no processes): quit()
  // answers differently to the two, while rows() and find() fold both into an empty list.
  return platform::processReader().tryProcessesOfUser(platform::effectiveUserID());
}

std::vector<StrayProcesses::Row> toRows(const std::vector<platform::ProcessRow>& processes) {
  std::vector<StrayProcesses::Row> result;
  result.reserve(processes.size());
  for (const platform::ProcessRow& process : processes) {
    result.push_back(StrayProcesses::toRow(process));
  }
  return result;
}

// A template because nlohmann::json and ordered_json are separate types. Fields are assigned as
// they are read, so after an exception the process may hold a mix of new and old values.
template <typename JsonType>
void readStray(const JsonType& in, StrayProcess& process) {
  auto pid = json::int64Field(in, "pid");
  // The range is checked before the narrowing cast; otherwise a pid of 4294967338 would turn into
  // 42 and name another process.
  if (!pid || *pid < std::numeric_limits<std::int32_t>::min() ||
      *pid > std::numeric_limits<std::int32_t>::max())
    throw nlohmann::json::other_error::create(501, "pid is no 32-bit integer", &in);
  process.pid = static_cast<std::int32_t>(*pid);
  auto started = parseIso8601(in.at("started").template get<std::string>());
  if (!started) throw nlohmann::json::other_error::create(501, "started is not a date", &in);
  process.started = *started;
  process.command = in.at("command").template get<std::string>();
  auto kind = parseStrayProcessKind(in.at("kind").template get<std::string>());
  if (!kind) throw nlohmann::json::other_error::create(501, "unknown kind", &in);
  process.kind = *kind;
  auto verdict = parseStrayProcessVerdict(in.at("verdict").template get<std::string>());
  if (!verdict) throw nlohmann::json::other_error::create(501, "unknown verdict", &in);
  process.verdict = *verdict;
  auto memory = json::int64Field(in, "memory");
  if (!memory) throw nlohmann::json::other_error::create(501, "memory is no 64-bit integer", &in);
  process.memory = *memory;
  process.cpuSeconds = in.at("cpuSeconds").template get<double>();
}

}  // namespace

// A pid can be reused after its process ends, so the start second is part of the identity. toRow()
// cuts starts to whole seconds.
std::string StrayProcess::id() const {
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(started.time_since_epoch());
  return std::to_string(pid) + "@" + std::to_string(seconds.count());
}

std::string StrayProcess::title() const {
  switch (kind) {
    case Kind::testBrowser:
      // Firefox is tested before the headless flags, since a headless Firefox carries "--headless"
      // too and would otherwise be titled Headless Chrome.
      if (containsAny(command, {"Firefox", "firefox"})) return "Test Firefox";
      if (containsAny(command, {"--headless", "headless_shell", "headless-shell"})) {
        return "Headless Chrome";
      }
      return "Test browser";
    case Kind::agentShell: {
      constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kAgents{{
          {"/.claude/", "Claude Code"},
          {"/tmp/claude-", "Claude Code"},
          {"/.codex/", "Codex"},
          {"/.gemini/", "Gemini"},
          {"/.cursor/", "Cursor"},
      }};
      // The first marker found wins, so the order of the table decides when a command mentions
      // several agents' folders.
      for (const auto& [marker, name] : kAgents) {
        if (contains(command, marker)) return "Agent shell (" + std::string(name) + ")";
      }
      return "Agent shell";
    }
    case Kind::automationHelper:
      return executableName(command);
    case Kind::toolServer:
    case Kind::script:
      return shortCommand(command);
  }
  // Reached only for a value outside the enumeration. Having no default case lets the compiler
  // warn when a new kind lacks its text.
  return {};
}

std::string StrayProcess::explanation() const {
  switch (kind) {
    case Kind::testBrowser:
      return "A browser started for automated testing. The test that drove it has finished.";
    case Kind::agentShell:
      return "A shell an agent opened for a command. The agent session has closed, but the "
             "shell kept running.";
    case Kind::toolServer:
      return "A dev or tool server whose terminal or agent has closed. Check you aren't "
             "still using it.";
    case Kind::automationHelper:
      return "Helps tools drive the Simulator. The tool that started it has closed.";
    case Kind::script:
      return "Started from a terminal or agent that has since closed. Check you aren't "
             "still using it.";
  }
  return {};
}

std::string StrayProcess::executableName(std::string_view command) {
  // For "/usr/bin/node server.js" the first word is "/usr/bin/node" and the result "node".
  // classify() compares this result with its lists of names.
  std::vector<std::string_view> parts = words(command);
  return std::string(platform::lastComponent(parts.empty() ? command : parts.front()));
}

std::string StrayProcess::shortCommand(std::string_view command) {
  std::vector<std::string_view> parts = words(command);
  // A command that is empty or only spaces has no first word and is returned as it is.
  if (parts.empty()) return std::string(command);
  std::string result(platform::lastComponent(parts.front()));
  // "/usr/bin/node /srv/app/server.js --port 3000 -v extra" becomes "node server.js --port 3000
  // -v": four arguments are kept and the fifth is dropped without a mark. Only words that begin
  // with "/" are shortened; relative paths stay whole.
  for (size_t i = 1; i < parts.size() && i <= 4; ++i) {
    result += ' ';
    result += parts[i].starts_with('/') ? platform::lastComponent(parts[i]) : parts[i];
  }
  // Exactly 60 characters pass uncut; 61 become 59 and the ellipsis, which makes 60 again.
  if (platform::characterCount(result) > 60)
    result = platform::firstCharacters(result, 59) + "\u2026";
  return result;
}

// These texts are the JSON form, written by to_json and looked up again on reading, so renaming
// one makes JSON written earlier unreadable.
constexpr NameTable<StrayProcess::Kind, 5> kKindNames{{
    {StrayProcess::Kind::testBrowser, "testBrowser"},
    {StrayProcess::Kind::agentShell, "agentShell"},
    {StrayProcess::Kind::toolServer, "toolServer"},
    {StrayProcess::Kind::automationHelper, "automationHelper"},
    {StrayProcess::Kind::script, "script"},
}};

constexpr NameTable<StrayProcess::Verdict, 2> kVerdictNames{{
    {StrayProcess::Verdict::likelyStray, "likelyStray"},
    {StrayProcess::Verdict::checkFirst, "checkFirst"},
}};

std::string_view toString(StrayProcess::Kind value) {
  return nameOf(kKindNames, value);
}

std::optional<StrayProcess::Kind> parseStrayProcessKind(std::string_view text) {
  return valueOf(kKindNames, text);
}

std::string_view toString(StrayProcess::Verdict value) {
  return nameOf(kVerdictNames, value);
}

std::optional<StrayProcess::Verdict> parseStrayProcessVerdict(std::string_view text) {
  return valueOf(kVerdictNames, text);
}

void to_json(nlohmann::ordered_json& out, const StrayProcess& process) {
  // Starting from a fresh object drops whatever out held. ordered_json keeps insertion order, so
  // the order of the statements below is the order of the keys.
  out = nlohmann::ordered_json::object();
  out["pid"] = process.pid;
  out["started"] = toIso8601(process.started);
  out["command"] = process.command;
  out["kind"] = std::string(toString(process.kind));
  out["verdict"] = std::string(toString(process.verdict));
  out["memory"] = process.memory;
  out["cpuSeconds"] = process.cpuSeconds;
}

void from_json(const nlohmann::ordered_json& in, StrayProcess& process) {
  readStray(in, process);
}

void from_json(const nlohmann::json& in, StrayProcess& process) {
  readStray(in, process);
}

namespace StrayProcesses {

Row toRow(const platform::ProcessRow& process) {
  Row row;
  row.pid = process.pid;
  row.ppid = process.ppid;
  // Whole kibibytes, the remainder dropped: 1000000 bytes become 976, which candidates() turns
  // back into 999424 bytes.
  row.rssKB = process.rssBytes / 1024;
  row.cpuSeconds = process.cpuSeconds;
  row.started = Date(std::chrono::floor<std::chrono::seconds>(process.started.time_since_epoch()));
  if (process.argv.empty()) {
    // What ps shows for a process without arguments (kernel threads, zombies).
    if (!process.name.empty()) row.command = "[" + process.name + "]";
  } else {
    // trimmedView gives a view, so the joined text needs a name that lives until the copy on the
    // next line is made.
    const std::string joined = platform::joinedWith(process.argv, " ");
    row.command = std::string(platform::trimmedView(joined, " \t"));
  }
  return row;
}

std::vector<Row> rows() {
  return toRows(userProcesses().value_or(std::vector<platform::ProcessRow>{}));
}

std::vector<StrayProcess> find(Date now) {
  std::vector<platform::ProcessRow> table =
      userProcesses().value_or(std::vector<platform::ProcessRow>{});
  // Managers, services and rows all come from the same table, so a parent pid and the list of
  // managers describe the same moment.
  const std::set<std::int32_t> managers = serviceManagerPIDs(table);
  std::set<std::int32_t> jobs = launchdPIDs();
  // Services of the user's manager join the launchd jobs in one set, because candidates() excludes
  // both for the same reason: something still looks after them.
  jobs.merge(servicePIDs(table, managers, platform::processReader()));
  return candidates(toRows(table), jobs, platform::currentProcessID(), now, managers);
}

QuitResult quit(const StrayProcess& process) {
  // pid 0 and negative pids address process groups; no listed process has one.
  if (process.pid <= 0) return AlreadyGone{};
  // Opened before the check: whatever the check confirms is the process this handle names.
  const platform::ProcessHandle handle(process.pid);
  // An unreadable table says nothing about the process, so it must not pass for "gone".
  std::optional<std::vector<platform::ProcessRow>> processes = userProcesses();
  if (!processes) return Failed{std::string(kUnreadableTable)};
  // Converted with the same toRow() that find() uses, so start and command are cut and trimmed
  // alike and an unchanged process compares equal.
  std::vector<Row> table = toRows(*processes);
  auto row =
      std::find_if(table.begin(), table.end(), [&](const Row& r) { return r.pid == process.pid; });
  if (row == table.end()) return AlreadyGone{};
  auto difference = row->started - process.started;
  if (difference < Date::duration::zero()) difference = -difference;
  // Between two starts in whole seconds, a difference of 0 or 1 second passes and 2 seconds fails.
  // The command must match as well, since a reused pid could belong to a process started at nearly
  // the same time.
  if (difference >= std::chrono::milliseconds(1500) || row->command != process.command) {
    return NotTheSameProcess{};
  }
  int error = handle.terminate();
  if (error == 0) return Asked{};
  // The process ended between the reading of the table and the signal, which is the outcome the
  // user wanted and no failure.
  if (error == ESRCH) return AlreadyGone{};
  return Failed{std::system_category().message(error)};
}

std::set<std::int32_t> serviceManagerPIDs(const std::vector<platform::ProcessRow>& processes) {
  std::set<std::int32_t> pids;
  for (const platform::ProcessRow& process : processes) {
    // The manager running as pid 1 need not be in this set: the functions that take it test for
    // parent 1 separately.
    if (process.name == "systemd") pids.insert(process.pid);
  }
  return pids;
}

std::set<std::int32_t> servicePIDs(const std::vector<platform::ProcessRow>& processes,
                                   const std::set<std::int32_t>& serviceManagers,
                                   platform::ProcessReader& reader) {
  std::set<std::int32_t> pids;
  for (const platform::ProcessRow& process : processes) {
    // The parent test comes first so that the reader is asked about orphans only, not about every
    // process of the user.
    if (process.ppid != 1 && !serviceManagers.contains(process.ppid)) continue;
    if (reader.userServiceUnit(process.pid)) pids.insert(process.pid);
  }
  return pids;
}

std::vector<StrayProcess> candidates(const std::vector<Row>& rows,
                                     const std::set<std::int32_t>& launchdPIDs, pid_t ownPID,
                                     Date now, const std::set<std::int32_t>& serviceManagers) {
  std::vector<StrayProcess> strays;
  for (const Row& row : rows) {
    if (row.ppid != 1 && !serviceManagers.contains(row.ppid)) continue;
    if (row.pid == ownPID) continue;
    if (launchdPIDs.contains(row.pid)) continue;
    // A process exactly 43200 seconds old is kept, one of 43199 is not. A start later than now
    // gives a negative age and is skipped too.
    if (now - row.started < std::chrono::seconds(minimumAge)) continue;
    auto classified = classify(row.command);
    if (!classified) continue;
    // Aggregate initialization: the values must follow the order in which StrayProcess declares
    // its fields.
    strays.push_back(StrayProcess{row.pid, row.started, row.command, classified->first,
                                  classified->second, row.rssKB * 1024, row.cpuSeconds});
  }
  std::stable_sort(strays.begin(), strays.end(), [](const StrayProcess& a, const StrayProcess& b) {
    return a.memory > b.memory;
  });
  return strays;
}

// The first matching rule decides, so their order carries meaning. Test browsers and automation
// helpers are recognized before the rule that gives up on bundle paths, because their own paths
// may contain ".app/" and they would otherwise be missed.
std::optional<std::pair<StrayProcess::Kind, StrayProcess::Verdict>> classify(
    std::string_view command) {
  using Kind = StrayProcess::Kind;
  using Verdict = StrayProcess::Verdict;
  const std::string lower = asciiLowercase(command);
  const std::string exe = StrayProcess::executableName(command);

  // The system's own programs are never strays.
  for (std::string_view prefix : {"/System/"sv, "/usr/libexec/"sv, "/usr/sbin/"sv, "/sbin/"sv}) {
    if (command.starts_with(prefix)) return std::nullopt;
  }

  // These markers name browser builds meant for automation, so a match alone is enough for
  // likelyStray, without a headless or debugging flag.
  const bool automation =
      containsAny(command, {"/ms-playwright/", "/puppeteer/", "Google Chrome for Testing",
                            "chrome-headless-shell", "headless_shell"});
  const bool headless = contains(command, "--headless");
  const bool drivenBrowser =
      containsAny(command, {"--remote-debugging-port", "--remote-debugging-pipe"}) ||
      (headless && (contains(lower, "chrome") || contains(lower, "chromium"))) ||
      containsAny(command, {"--user-data-dir=/var/folders/",
                            "--user-data-dir=/private/var/folders/", "--user-data-dir=/tmp/"}) ||
      automation;
  // A browser's own helpers carry "--type="; the later rules decide those.
  if (drivenBrowser && !contains(command, "--type=")) {
    // A chrome with only "--remote-debugging-port=9222" may be a window someone is using and gets
    // checkFirst; with "--headless" added it becomes likelyStray.
    return std::pair{Kind::testBrowser,
                     automation || headless ? Verdict::likelyStray : Verdict::checkFirst};
  }

  // Both halves are required: a shell without an agent's path may be the user's own, and another
  // program may merely mention such a path.
  if ((exe == "zsh" || exe == "bash" || exe == "sh") &&
      containsAny(command,
                  {"/.claude/shell-snapshots/", "/tmp/claude-", "/.codex/", "/.gemini/"})) {
    return std::pair{Kind::agentShell, Verdict::likelyStray};
  }

  if (exe == "idb_companion" || exe == "WebDriverAgentRunner") {
    return std::pair{Kind::automationHelper, Verdict::likelyStray};
  }

  // Code inside an application or bundle belongs to that application.
  if (containsAny(command, {".app/", ".appex/", ".xpc/", ".framework/"})) return std::nullopt;

  if (std::find(kRuntimes.begin(), kRuntimes.end(), exe) != kRuntimes.end() ||
      exe.starts_with("python3.")) {
    // "node /srv/vite.js" counts as a tool server and "python3 job.py" as a script. Both get
    // checkFirst, as a runtime's command line doesn't show whether somebody still needs it.
    bool server = std::any_of(kToolServerWords.begin(), kToolServerWords.end(),
                              [&](std::string_view word) { return contains(lower, word); });
    return std::pair{server ? Kind::toolServer : Kind::script, Verdict::checkFirst};
  }
  return std::nullopt;
}

std::set<std::int32_t> launchdPIDs() {
  // The exit status is not looked at: without output the parser sees fewer than two lines and
  // returns the empty set.
  return parseLaunchdPIDs(Shell::run("/bin/launchctl", {"list"}, 10).out);
}

std::set<std::int32_t> parseLaunchdPIDs(std::string_view output) {
  std::vector<std::string_view> lines;
  size_t at = 0;
  while (at < output.size()) {
    size_t end = output.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = output.size();
    // Empty lines are left out, so "\r\n" counts as one line end and index 0 is the header even
    // after leading blank lines.
    if (end > at) lines.push_back(output.substr(at, end - at));
    at = end + 1;
  }
  std::set<std::int32_t> pids;
  if (lines.size() < 2) return pids;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    // Leading tabs are skipped, so the first field that isn't empty is read: "501\t0\tlabel" gives
    // 501.
    size_t start = line.find_first_not_of('\t');
    if (start == std::string_view::npos) continue;
    size_t end = line.find('\t', start);
    std::string_view first =
        line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (auto pid = parseSignedNumber<std::int32_t>(first)) pids.insert(*pid);
  }
  return pids;
}

}  // namespace StrayProcesses
}  // namespace quillbay

std::size_t std::hash<quillbay::StrayProcess>::operator()(
    const quillbay::StrayProcess& process) const noexcept {
  // Covers the same seven fields as operator==, so equal values hash alike. memory and cpuSeconds
  // are included, so a later reading of the same process usually hashes differently; id() is the
  // key that stays.
  std::size_t seed = 0;
  quillbay::platform::hashCombine(seed, std::hash<std::int32_t>{}(process.pid));
  quillbay::platform::hashCombine(
      seed, std::hash<quillbay::Date::rep>{}(process.started.time_since_epoch().count()));
  quillbay::platform::hashCombine(seed, std::hash<std::string>{}(process.command));
  quillbay::platform::hashCombine(seed, static_cast<std::size_t>(process.kind));
  quillbay::platform::hashCombine(seed, static_cast<std::size_t>(process.verdict));
  quillbay::platform::hashCombine(seed, std::hash<std::int64_t>{}(process.memory));
  quillbay::platform::hashCombine(seed, std::hash<double>{}(process.cpuSeconds));
  return seed;
}
