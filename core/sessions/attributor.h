// Whose is this? Ties a path or a process to a project and to the coding-agent session that
// made it, with the sentences that explain why and how sure that is. Works only from values
// the caller passes in (the project index, the session records); reads no file and keeps no
// state, so every function is thread-safe. The processes that hold a path right now are in
// live_agents.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/dates.h"
#include "core/sessions/project_attribution.h"
#include "core/sessions/session_record.h"
#include "core/vocabulary/recipe.h"

namespace quillbay {

// What is known about a thing's owner. A plain value; equality covers all four fields.
struct Attribution {
  // How far the attribution goes; declaration order is the order of comparison.
  enum class Confidence { none, project, session };

  std::optional<std::string> project;    // a folder path
  std::optional<SessionRecord> session;  // always set when confidence is session
  Confidence confidence = Confidence::none;
  std::vector<std::string> evidence;  // sentences, in the order the rules made them

  // The one-line owner text: "Not tied to one project", "Project known · session unknown",
  // or "<tool> session · still running" / "<tool> session · ended 2 hours ago", the end told
  // relative to `now`. A session confidence without a session reads as a project one.
  std::string summary(Date now) const;
  // The same relative to the system clock.
  std::string summary() const;

  bool operator==(const Attribution&) const = default;
};

// "none", "project", "session"; parsing is case-sensitive and gives nothing for other text.
std::string_view toString(Attribution::Confidence value);
std::optional<Attribution::Confidence> parseAttributionConfidence(std::string_view text);

namespace Attributor {

// A finding item's project and the sentence behind it; both set or both absent.
struct ProjectAndWhy {
  std::optional<std::string> project;
  std::optional<std::string> why;

  bool operator==(const ProjectAndWhy&) const = default;
};

// A process to tie to a session, as the process table shows it.
struct ProcessStart {
  std::int32_t pid = 0;
  Date started{};
};

// The inputs of one attribution.
struct Input {
  std::optional<std::string> path;  // absent for a process
  // The recipe identifier of the item, or "strays"; only "ai.worktrees" changes a rule.
  std::string source;
  std::optional<Date> modified;
  std::optional<std::string> project;     // a folder path already known
  std::optional<std::string> projectWhy;  // its sentence; may come without a project
  // Recorded and inferred sessions in the caller's order; a view, so the list the caller holds
  // must outlive the call.
  std::span<const SessionRecord> sessions;
  std::optional<ProcessStart> process;
  // The time a running session is active until; absent means the system clock's now.
  std::optional<Date> now;
};

// The project of `item` exactly as ProjectAttribution::project gives it (the unresolved "~"
// form included) with a sentence saying how it was found; both absent when it has none.
ProjectAndWhy attribute(const FindingItem& item, std::string_view recipe,
                        const ProjectAttribution::Index& index);

// The attribution of a path or a process. The rules run in a fixed order until one finds the
// session: a recorded process of the same pid started less than 2 s apart; a recorded
// resource holding the path or held by it (one session only); a path named after a session
// id; a worktree item in a session's worktree or working folder. Then the project's sentence,
// then timing (while no session was found), which adds evidence but never a session.
// Recorded paths are compared with their "/private" prefixes written short. An empty path
// and empty recorded paths or session ids match nothing.
Attribution attribute(const Input& input);

// The short form of a session id shown in every sentence: "0f3c2a1b" for a UUID, "2025" for a
// Codex rollout name, short ids whole, longer ones cut to 8 characters and "…".
std::string shortID(std::string_view sessionID);

// Whether `session` was active at `at`: from 300 s before its start to 300 s after its end
// (or after `now` while it runs), both ends included. With a project, only a session whose
// repo, worktree or working folder is exactly that text can be.
bool wasActive(const SessionRecord& session, const std::optional<std::string>& project, Date at,
               Date now);
// The same with the system clock's now.
bool wasActive(const SessionRecord& session, const std::optional<std::string>& project, Date at);

}  // namespace Attributor
}  // namespace quillbay

template <>
struct std::hash<quillbay::Attribution> {
  std::size_t operator()(const quillbay::Attribution& attribution) const noexcept;
};
