// Agent transcripts for tests, in the layouts the agents use on Linux: Claude Code's
// ~/.claude/projects/<encoded working folder>/<session id>.jsonl (subagents' files in
// subfolders), Codex's ~/.codex/sessions/YYYY/MM/DD/rollout-….jsonl opening with a
// session_meta line, and Codex's older flat ~/.codex/sessions/rollout-….jsonl whose working
// folder stands in an environment block. Lines are compact JSON with plain slashes, as the
// agents write them. Not thread-safe: it writes files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/platform/dates.h"

namespace quillbay::test {

// The folder name Claude Code gives a working folder: every character other than an ASCII
// letter or digit becomes "-" ("/home/me/my_app" gives "-home-me-my-app").
std::string encodedProjectName(std::string_view cwd);

// One line each (ending in a line feed) of a Claude Code transcript.
std::string claudeSummaryLine(std::string_view summary = "Tidy the build folder");
std::string claudeUserLine(std::string_view cwd, std::string_view sessionId,
                           std::string_view text = "Please run the tests");
std::string claudeAssistantLine(std::string_view cwd, std::string_view sessionId,
                                std::string_view text = "All tests pass.");

// The first line of a Codex rollout file in the dated layout.
std::string codexSessionMetaLine(std::string_view cwd, std::string_view id);
// The first two lines of a rollout file in the older flat layout: the session header and
// the message that holds the environment block with "<cwd>…</cwd>".
std::string codexFlatHeadLines(std::string_view cwd, std::string_view id);

class TranscriptFixtures {
 public:
  explicit TranscriptFixtures(const std::filesystem::path& home)
      : claude_(home / ".claude"), codex_(home / ".codex") {}
  // With the agents' folders elsewhere ($CLAUDE_CONFIG_DIR, $CODEX_HOME).
  TranscriptFixtures(std::filesystem::path claudeFolder, std::filesystem::path codexFolder)
      : claude_(std::move(claudeFolder)), codex_(std::move(codexFolder)) {}

  std::filesystem::path claudeProjects() const { return claude_ / "projects"; }
  std::filesystem::path codexSessions() const { return codex_ / "sessions"; }

  // <projects>/<encodedProjectName(cwd)>/<sessionId>.jsonl: a summary, a user and an
  // assistant line, the last two recording `cwd`. Returns the file's path.
  std::filesystem::path claudeTranscript(std::string_view cwd, std::string_view sessionId);
  // <projects>/<folder>/<relative> with exactly `contents` (a head without a working folder,
  // a subagent's file "agents/a1.jsonl", an odd name …).
  std::filesystem::path claudeFile(std::string_view folder, std::string_view relative,
                                   std::string_view contents);

  // <sessions>/YYYY/MM/DD/rollout-YYYY-MM-DDTHH-MM-SS-<id>.jsonl (UTC parts of `when`)
  // opening with a session_meta line that records `cwd`, then a user message.
  std::filesystem::path codexRollout(std::string_view cwd, std::string_view id, Date when);
  // <sessions>/rollout-YYYY-MM-DDTHH-MM-SS-<id>.jsonl in the older flat layout.
  std::filesystem::path codexFlatRollout(std::string_view cwd, std::string_view id, Date when);
  // <sessions>/<relative> with exactly `contents`.
  std::filesystem::path codexFile(std::string_view relative, std::string_view contents);

 private:
  std::filesystem::path claude_, codex_;
};

}  // namespace quillbay::test
