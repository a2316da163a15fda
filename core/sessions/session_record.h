// One coding-agent session: which agent tool ran it, in which folder and repository, when it
// started and ended, which processes belonged to it and which temporary files and folders
// they held open. Recorded sessions come from the agent's hooks and are stored (see
// session_store.h); inferred ones are built from transcripts and never written. Plain values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/dates.h"

namespace quillbay {

struct SessionRecord {
  // One process of the session. The same pid with another start or command line is another
  // process.
  struct Proc {
    std::int32_t pid = 0;
    Date started{};       // whole seconds
    std::string command;  // as the process table lists it (the recorder keeps 300 characters)

    bool operator==(const Proc&) const = default;
  };

  enum class Source { recorded, inferred };

  std::string tool;       // "claude-code", "codex", or whatever key the hook passed
  std::string sessionID;  // the agent's own id, or "unknown-<seconds since 1970>"
  std::string cwd;
  std::optional<std::string> worktree;  // top level of the git working tree holding cwd
  std::optional<std::string> repo;      // the main checkout's folder
  Date started{};
  std::optional<Date> ended;  // absent while the session runs
  Source source = Source::recorded;
  std::vector<Proc> processes;
  std::vector<std::string> resources;  // temporary files and folders the processes held open

  // "<tool>:<sessionID>": the record's identity everywhere, and the key of its file.
  std::string id() const;
  // True exactly while there is no end time; nothing else is looked at.
  bool isRunning() const { return !ended.has_value(); }
  // Last path component of repo, else worktree, else cwd.
  std::string projectName() const;
  // "Claude Code", "Codex", "Gemini CLI" for their keys (exact case); any other key as it is.
  std::string toolDisplayName() const;

  bool operator==(const SessionRecord&) const = default;
};

std::string_view toString(SessionRecord::Source value);
std::optional<SessionRecord::Source> parseSessionSource(std::string_view text);

// The stored JSON form: keys cwd, ended (only when set), processes (objects with command, pid
// and started), repo and worktree (only when known), resources, sessionID, source, started,
// tool; dates as ISO-8601 text. Reading takes null for an absent optional and ignores keys it
// does not know; it throws (a std::exception) on a missing required key, a wrong type, an
// unknown source, a date that is not ISO-8601 or a pid outside 32 bits.
void to_json(nlohmann::json& out, const SessionRecord& record);
void from_json(const nlohmann::json& in, SessionRecord& record);

}  // namespace quillbay

template <>
struct std::hash<quillbay::SessionRecord::Proc> {
  std::size_t operator()(const quillbay::SessionRecord::Proc& proc) const noexcept;
};
template <>
struct std::hash<quillbay::SessionRecord> {
  std::size_t operator()(const quillbay::SessionRecord& record) const noexcept;
};
