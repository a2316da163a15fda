/*
 * Ties a path or a process to a recorded session by running a chain of rules over the caller's
 * session list. Each rule returns a pointer into that list or null, and appends its sentences to
 * one shared evidence list, so a rule that finds no session can still leave a sentence behind.
 * attribute(const Input&) stops at the first hit, copies that session into the result and derives
 * the project and the confidence from what was found. The overload for finding items works apart
 * from the sessions: it yields a project and a sentence of the kind Input takes as project and
 * projectWhy.
 */
#include "core/sessions/attributor.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <utility>

#include "core/platform/clock.h"
#include "core/platform/hash_combine.h"
#include "core/platform/path_text.h"
#include "core/platform/relative_time.h"
#include "core/platform/text.h"
#include "core/vocabulary/name_table.h"

namespace quillbay {

using std::chrono::seconds;

std::string Attribution::summary(Date now) const {
  if (confidence == Confidence::session && session) {
    // The else branch reads `ended` without a check, so it relies on isRunning() being true
    // whenever no end is recorded.
    const std::string state = session->isRunning()
                                  ? "still running"
                                  : "ended " + platform::relativeTimeText(*session->ended, now);
    return session->toolDisplayName() + " session \u00b7 " + state;
  }
  if (confidence == Confidence::none) return "Not tied to one project";
  return "Project known \u00b7 session unknown";
}

std::string Attribution::summary() const {
  return summary(platform::systemClock().now());
}

constexpr NameTable<Attribution::Confidence, 3> kConfidenceNames{{
    {Attribution::Confidence::none, "none"},
    {Attribution::Confidence::project, "project"},
    {Attribution::Confidence::session, "session"},
}};

std::string_view toString(Attribution::Confidence value) {
  // A value outside the table, such as one cast from an integer, reads as "none" instead of as
  // empty text.
  const std::string_view name = nameOf(kConfidenceNames, value);
  return name.empty() ? "none" : name;
}

std::optional<Attribution::Confidence> parseAttributionConfidence(std::string_view text) {
  return valueOf(kConfidenceNames, text);
}

namespace Attributor {
namespace {

// The one recipe treated specially: it picks its own sentence in itemSentence and lets
// byWorkingFolder name a session.
constexpr std::string_view kWorktrees = "ai.worktrees";

std::string displayName(const std::string& project) {
  // Only the "~" is dropped: "~-work-app" hands "-work-app" to shortName, while a resolved
  // "/work/app" takes the branch below and gives "app".
  if (project.starts_with("~-")) return ProjectAttribution::shortName(project.substr(1));
  return std::string(platform::lastComponent(project));
}

std::string itemSentence(std::string_view recipe, const std::string& project,
                         const std::string& itemPath) {
  const std::string path = ProjectAttribution::withUsualAgentFolders(itemPath);
  const std::string name = displayName(project);
  if (recipe == kWorktrees)
    return "A git worktree of " + name + " (its .git file points at that repository).";
  // Tested before the folder checks below, because an unresolved project must not be described as
  // recorded in a transcript even when the path lies under "/.claude/projects/".
  if (project.starts_with("~"))
    return "Named after the project folder " + name +
           "; Quillbay couldn't read which folder that was.";
  if (path.find("/.claude/projects/") != std::string::npos)
    return "Claude Code's transcripts for this folder record " + name + " as the working folder.";
  if (path.find("/file-history/") != std::string::npos)
    return "Edit checkpoints of a Claude Code session that worked in " + name + ".";
  if (path.find("/.codex/sessions/") != std::string::npos)
    return "The Codex session's first message names " + name + " as its folder.";
  return "Its folder is named after " + name + " (agents name scratch folders after the project).";
}

std::string named(const SessionRecord& session) {
  return session.toolDisplayName() + " session " + shortID(session.sessionID);
}

// Whether a recorded path R and the path P lie one inside the other (or are the same).
bool nested(const std::string& recorded, const std::string& path) {
  // Without this an empty record would become the prefix "/" below and match every absolute path.
  if (recorded.empty()) return false;
  // The added "/" makes the prefix end at a whole component, so "/work/app" holds "/work/app/src"
  // but not "/work/app2".
  return recorded == path || path.starts_with(recorded + "/") || recorded.starts_with(path + "/");
}

// "/file-history/<id>" as a whole component of the path, so a session "abc" does not claim the
// checkpoints of "abc123".
bool hasCheckpointsOf(const std::string& path, const std::string& sessionID) {
  const std::string needle = "/file-history/" + sessionID;
  // The search goes on after a partial hit. For id "abc" in
  // "/file-history/abc123/file-history/abc" the first hit ends at 17, where a "1" follows; the
  // second starts at 20 and ends at 37, the end of the path, and counts.
  for (auto at = path.find(needle); at != std::string::npos; at = path.find(needle, at + 1)) {
    const std::size_t end = at + needle.size();
    if (end == path.size() || path[end] == '/') return true;
  }
  return false;
}

// Only the recorded side is shortened here; `path` must already have gone through
// withoutPrivatePrefixes, as attribute() does. The match is exact, with no nesting.
bool isAt(const std::optional<std::string>& recorded, const std::string& path) {
  return recorded && !recorded->empty() && platform::withoutPrivatePrefixes(*recorded) == path;
}

const SessionRecord* byProcess(std::span<const SessionRecord> sessions, const ProcessStart& process,
                               std::vector<std::string>& evidence) {
  // The start time is compared as well because the system reuses pids. Both limits are excluded:
  // for a process started at second 100, a record at 101.9 matches and one at 102 does not. The
  // saturated sums keep extreme dates from overflowing.
  const Date earliest = addingSaturated(process.started, -seconds(2));
  const Date latest = addingSaturated(process.started, seconds(2));
  for (const SessionRecord& session : sessions) {
    for (const SessionRecord::Proc& proc : session.processes) {
      if (proc.pid != process.pid || proc.started <= earliest || proc.started >= latest) continue;
      evidence.push_back("Started under the " + named(session) +
                         " \u2014 Quillbay recorded process " + std::to_string(process.pid) +
                         " as part of it.");
      return &session;
    }
  }
  return nullptr;
}

const SessionRecord* byResources(std::span<const SessionRecord> sessions, const std::string& path,
                                 std::vector<std::string>& evidence) {
  std::vector<const SessionRecord*> holding;
  for (const SessionRecord& session : sessions) {
    for (const std::string& resource : session.resources) {
      if (nested(platform::withoutPrivatePrefixes(resource), path)) {
        holding.push_back(&session);
        // One match is enough; going on would enter the same session twice and make a single
        // holder look like several.
        break;
      }
    }
  }
  // Several holders leave a sentence but no session, so attribute() still tries the name and
  // working folder rules, and this sentence stays even if one of them succeeds.
  if (holding.size() > 1) {
    evidence.push_back(std::to_string(holding.size()) +
                       " recorded sessions had this folder open, so it isn't one session's "
                       "alone.");
    return nullptr;
  }
  if (holding.empty()) return nullptr;
  const SessionRecord& session = *holding.front();
  evidence.push_back("The " + named(session) + " had this folder open (recorded when it " +
                     (session.isRunning() ? "started" : "ended") + ").");
  return &session;
}

const SessionRecord* byName(std::span<const SessionRecord> sessions, const std::string& path,
                            std::vector<std::string>& evidence) {
  // stem() drops the last extension, so "abc.jsonl" is compared as "abc" and must equal the whole
  // session id.
  const std::string base =
      std::filesystem::path(std::string(platform::lastComponent(path))).stem().string();
  for (const SessionRecord& session : sessions) {
    // An empty id would otherwise claim any path that ends in "/file-history/".
    if (session.sessionID.empty()) continue;
    if (session.sessionID == base || hasCheckpointsOf(path, session.sessionID)) {
      evidence.push_back("Named after the " + named(session) + " that wrote it.");
      return &session;
    }
  }
  return nullptr;
}

const SessionRecord* byWorkingFolder(std::span<const SessionRecord> sessions,
                                     const std::string& path, std::string_view source,
                                     std::vector<std::string>& evidence) {
  std::vector<const SessionRecord*> working;
  for (const SessionRecord& session : sessions)
    if (isAt(session.worktree, path) || isAt(session.cwd, path)) working.push_back(&session);
  // This sentence is added for any source, while a single session outside a worktree leaves none.
  if (working.size() > 1) {
    evidence.push_back(std::to_string(working.size()) + " sessions worked in this folder.");
    return nullptr;
  }
  // Being some session's working folder does not make a thing that session's; a worktree is
  // the exception, as the session made it to work in.
  if (working.empty() || source != kWorktrees) return nullptr;
  evidence.push_back("The " + named(*working.front()) + " worked in this worktree.");
  return working.front();
}

// Needs input.modified to be set, as it is read without a check; attribute() calls this only then.
// It returns nothing, so timing cannot raise the confidence.
void addTiming(const Input& input, Date now, std::vector<std::string>& evidence) {
  std::vector<const SessionRecord*> active;
  for (const SessionRecord& session : input.sessions)
    if (wasActive(session, input.project, *input.modified, now)) active.push_back(&session);
  if (active.size() == 1) {
    std::string line =
        "Last changed while a " + active.front()->toolDisplayName() + " session was active";
    if (input.project) line += " in " + std::string(platform::lastComponent(*input.project));
    evidence.push_back(line + " \u2014 timing alone doesn't prove it was that session's.");
  } else if (active.size() > 1) {
    evidence.push_back("Last changed while " + std::to_string(active.size()) +
                       " sessions were active \u2014 Quillbay can't tell which one it "
                       "belongs to.");
  }
}

}  // namespace

ProjectAndWhy attribute(const FindingItem& item, std::string_view recipe,
                        const ProjectAttribution::Index& index) {
  std::optional<std::string> project = ProjectAttribution::project(item, recipe, index);
  if (!project) return {};
  const std::string path = item.url ? *item.url : std::string();
  // Built before the return statement, which moves `project` away.
  std::string why = itemSentence(recipe, *project, path);
  return {std::move(project), std::move(why)};
}

Attribution attribute(const Input& input) {
  // Taken once, so every running session is measured against the same moment.
  const Date now = input.now.value_or(platform::systemClock().now());
  std::vector<std::string> evidence;
  const SessionRecord* found = nullptr;

  if (input.process) found = byProcess(input.sessions, *input.process, evidence);
  if (input.path && !input.path->empty()) {
    // The path rules below expect this shortened form and shorten only the recorded side
    // themselves.
    const std::string path = platform::withoutPrivatePrefixes(*input.path);
    if (!found) found = byResources(input.sessions, path, evidence);
    if (!found) found = byName(input.sessions, path, evidence);
    if (!found) found = byWorkingFolder(input.sessions, path, input.source, evidence);
  }
  // Added even when no project came with it, which also keeps the "Nothing on this computer"
  // sentence out.
  if (input.projectWhy) evidence.push_back(*input.projectWhy);
  if (!found && input.modified) addTiming(input, now, evidence);

  Attribution result;
  result.project = input.project;
  // A project given by the caller wins over the session's own. Otherwise the repository comes
  // first: a session with repo "/work/app" and worktree "/work/app-fix" gives "/work/app".
  if (!result.project && found)
    result.project = found->repo ? *found->repo : found->worktree ? *found->worktree : found->cwd;
  if (found) {
    // A copy, so the result stays valid after the caller's list is gone. Session and confidence
    // are set together, which summary() relies on.
    result.session = *found;
    result.confidence = Attribution::Confidence::session;
  } else if (result.project) {
    result.confidence = Attribution::Confidence::project;
  } else if (evidence.empty()) {
    evidence.push_back(
        "Nothing on this computer ties it to a project or session \u2014 it's judged on its own "
        "(age, size, what made it).");
  }
  result.evidence = std::move(evidence);
  return result;
}

std::string shortID(std::string_view sessionID) {
  std::string_view id = sessionID;
  if (id.starts_with("rollout-")) id.remove_prefix(8);
  if (const auto cut = id.find_first_of("-_"); cut != std::string_view::npos) {
    // A first part of 4 to 10 characters stands for the id. "ab-cdefghijklm" has only 2 before the
    // dash, so it goes on to the length rule and becomes "ab-cdefg…". Cutting at "-" or "_" cannot
    // split a UTF-8 character.
    const std::size_t before = platform::characterCount(id.substr(0, cut));
    if (before >= 4 && before <= 10) return std::string(id.substr(0, cut));
  }
  if (platform::characterCount(id) < 11) return std::string(id);
  return platform::firstCharacters(id, 8) + "\u2026";
}

bool wasActive(const SessionRecord& session, const std::optional<std::string>& project, Date at,
               Date now) {
  // Compared as plain text, with no "/private" shortening, unlike isAt. An absent repo or worktree
  // counts as different.
  if (project && session.repo != project && session.worktree != project && session.cwd != *project)
    return false;
  // A session from second 1000 to 2000 is active from 700 to 2300; one still running at `now` =
  // 5000 is active until 5300.
  const Date from = addingSaturated(session.started, -seconds(300));
  const Date until = addingSaturated(session.ended.value_or(now), seconds(300));
  return at >= from && at <= until;
}

bool wasActive(const SessionRecord& session, const std::optional<std::string>& project, Date at) {
  return wasActive(session, project, at, platform::systemClock().now());
}

}  // namespace Attributor
}  // namespace quillbay

std::size_t std::hash<quillbay::Attribution>::operator()(
    const quillbay::Attribution& attribution) const noexcept {
  using quillbay::platform::hashCombine;
  std::size_t seed = 0;
  // Covers the same four fields as operator==, so equal values hash alike; a field left out of
  // equality must stay out of here too.
  hashCombine(seed, std::hash<std::optional<std::string>>{}(attribution.project));
  hashCombine(seed,
              attribution.session ? std::hash<quillbay::SessionRecord>{}(*attribution.session) : 0);
  hashCombine(seed, std::hash<std::string_view>{}(quillbay::toString(attribution.confidence)));
  for (const std::string& line : attribution.evidence)
    hashCombine(seed, std::hash<std::string>{}(line));
  return seed;
}
