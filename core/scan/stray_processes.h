// Stray processes: programs that tests, coding agents and terminals left running after the
// program that started them ended (re-parented to pid 1 or to the user's service manager, at
// least 12 hours old, not a launchd job or a service), sorted into five kinds with a verdict,
// and a careful way to ask one to quit. Everything here keeps no state and is safe to call
// from several threads at once.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/platform/dates.h"
#include "core/platform/proc.h"

namespace quillbay {

// One stray process as the user sees it. A plain value; equality covers every field.
struct StrayProcess {
  enum class Kind { testBrowser, agentShell, toolServer, automationHelper, script };
  enum class Verdict { likelyStray, checkFirst };

  std::int32_t pid = 0;
  Date started{};       // whole seconds
  std::string command;  // full command line, trimmed of spaces and tabs
  Kind kind = Kind::script;
  Verdict verdict = Verdict::checkFirst;
  std::int64_t memory = 0;  // resident bytes
  double cpuSeconds = 0;

  // "<pid>@<seconds since 1970, truncated toward zero>", e.g. "42@3".
  std::string id() const;
  // Short display title chosen by kind and command line.
  std::string title() const;
  // One sentence per kind.
  std::string explanation() const;

  // Last path component of the first space-separated word ("" for an empty command).
  static std::string executableName(std::string_view command);
  // The executable's name and up to four arguments (paths cut to their last component),
  // at most 60 characters ("…" marks a cut).
  static std::string shortCommand(std::string_view command);

  bool operator==(const StrayProcess&) const = default;
};

std::string_view toString(StrayProcess::Kind value);
std::optional<StrayProcess::Kind> parseStrayProcessKind(std::string_view text);
std::string_view toString(StrayProcess::Verdict value);
std::optional<StrayProcess::Verdict> parseStrayProcessVerdict(std::string_view text);

// JSON object with the keys "pid", "started", "command", "kind", "verdict", "memory",
// "cpuSeconds" in that order; started as ISO-8601 text, kind and verdict as raw strings.
void to_json(nlohmann::ordered_json& out, const StrayProcess& process);
// Reads the same layout; throws nlohmann::json::exception on a missing key, a wrong type,
// an unknown kind or verdict, or a start date that is not ISO-8601.
void from_json(const nlohmann::ordered_json& in, StrayProcess& process);
void from_json(const nlohmann::json& in, StrayProcess& process);

namespace StrayProcesses {

// The least age of a stray process: 12 hours.
inline constexpr std::int64_t minimumAge = 43200;

// One line of the process table, with the fields and units ps prints.
struct Row {
  std::int32_t pid = 0;
  std::int32_t ppid = 0;
  std::int64_t rssKB = 0;  // resident memory in kibibytes
  double cpuSeconds = 0;
  Date started{};       // whole seconds
  std::string command;  // argv joined with spaces, trimmed of spaces and tabs

  bool operator==(const Row&) const = default;
};

// The outcomes of quit().
struct Failed {
  std::string message;  // the system's text for the error number
  bool operator==(const Failed&) const = default;
};
struct Asked {
  bool operator==(const Asked&) const = default;
};
struct AlreadyGone {
  bool operator==(const AlreadyGone&) const = default;
};
struct NotTheSameProcess {
  bool operator==(const NotTheSameProcess&) const = default;
};
using QuitResult = std::variant<Failed, Asked, AlreadyGone, NotTheSameProcess>;

// The current user's processes from platform::processReader(), in pid order, as rows.
// An unreadable process table gives an empty list.
std::vector<Row> rows();

// One process as a row: start cut to whole seconds, memory in kibibytes, and the command
// line from argv ("[name]" when the process shows no arguments, as for kernel threads).
Row toRow(const platform::ProcessRow& process);

// The stray processes now, largest memory first. Reads the process table once (the user's
// processes, and among them the service managers an orphan may be re-parented to), the
// launchd job list and the cgroups of the orphans (a service of the user's service manager
// is a job like a launchd one); an unreadable table gives an empty list.
std::vector<StrayProcess> find(Date now);

// Asks the process to quit with SIGTERM, after checking that its pid is still the current
// user's and runs the same program (start within 1.5 s, identical command line). Never waits
// and never escalates. AlreadyGone when the user has no process with that pid or the process
// ended before the signal; NotTheSameProcess (nothing sent) when the pid now runs something
// else; Failed with the system's text when the signal is refused, and with "The process
// table could not be read" (nothing sent) when the table cannot be read.
QuitResult quit(const StrayProcess& process);

// The pids of the user's service managers among `processes`: those whose kernel name is
// "systemd" (the "systemd --user" instance, a child subreaper that adopts the user's orphans
// where a Mac's launchd would). Pure.
std::set<std::int32_t> serviceManagerPIDs(const std::vector<platform::ProcessRow>& processes);

// The pids among `processes` whose parent is 1 or one of `serviceManagers` and that run as a
// service of the user's service manager (ProcessReader::userServiceUnit of `reader`).
std::set<std::int32_t> servicePIDs(const std::vector<platform::ProcessRow>& processes,
                                   const std::set<std::int32_t>& serviceManagers,
                                   platform::ProcessReader& reader);

// The rows that are strays: parent 1 or one of `serviceManagers` (the parent went away), not
// ownPID, not a launchd job, at least minimumAge old at `now`, and classified. Largest
// memory first; equal memory keeps row order.
std::vector<StrayProcess> candidates(const std::vector<Row>& rows,
                                     const std::set<std::int32_t>& launchdPIDs, pid_t ownPID,
                                     Date now, const std::set<std::int32_t>& serviceManagers = {});

// The kind and verdict of a command line, or nothing when it is none of the known kinds.
std::optional<std::pair<StrayProcess::Kind, StrayProcess::Verdict>> classify(
    std::string_view command);

// The pids of launchd jobs from "/bin/launchctl list". A missing or failing launchctl
// (always so on Linux) gives an empty set.
std::set<std::int32_t> launchdPIDs();

// The pids in the first column of launchctl list output, header line skipped; lines whose
// first field is not a number ("-") add nothing. Fewer than two lines give an empty set.
std::set<std::int32_t> parseLaunchdPIDs(std::string_view output);

}  // namespace StrayProcesses
}  // namespace quillbay

template <>
struct std::hash<quillbay::StrayProcess> {
  std::size_t operator()(const quillbay::StrayProcess& process) const noexcept;
};
