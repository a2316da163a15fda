// Ties a finding item to the project folder it was made for, from what the agents left on
// disk: Claude Code's transcript folders and the working folder recorded in them, its edit
// checkpoints and temporary folders, the heads of Codex rollout files, and the tokens of the
// worktree and orphaned-session items. An Index holds what was read from disk once, so many
// items can be attributed without reading again. Plain values and functions; thread-safe.
//
// A project is text: a folder path as the agent or git recorded it (never normalised), or
// "~" followed by a transcript folder's encoded name when that folder's working folder is
// unknown. Callers that need a real folder treat text beginning with "~" as no project.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/vocabulary/recipe.h"

namespace quillbay::ProjectAttribution {

struct Index {
  // Encoded folder name under ~/.claude/projects -> the working folder recorded for it.
  std::map<std::string, std::string> cwdByEncoded;
  // Claude Code session id (a transcript's name without ".jsonl") -> the encoded folder
  // name holding that transcript.
  std::map<std::string, std::string> encodedBySession;

  // Both maps empty.
  Index() = default;

  // From the paths of the findings alone (items, then kept items); reads no file. Each path's
  // first component beginning with "-Users-" maps to itself with every "-" turned into "/",
  // so hyphens inside names are lost: this serves made-up findings, not real transcripts.
  explicit Index(const std::vector<Finding>& findings);

  // Read from `home` + "/.claude/projects": every entry whose name begins with "-" gets its
  // recorded working folder (projectFolder), when it has one,
  // and each of its "*.jsonl" names maps to it as a session; a session id found in two
  // folders keeps the one listed last. Anything unreadable only shrinks the index.
  static Index build(std::string_view home);

  bool operator==(const Index&) const = default;
};

// The project of `item`, whose recipe has the identifier `recipe`, or nothing. Worktree
// items answer with their token, orphaned-session items through their token's folder name;
// other items by their path: a transcript folder, an edit checkpoint (through its session),
// a Claude Code temporary folder, then a Codex rollout file (the only file read here).
// Comparisons are exact and the path is taken as stored.
std::optional<std::string> project(const FindingItem& item, std::string_view recipe,
                                   const Index& index);

// `path` below Claude Code's or Codex's folder where $CLAUDE_CONFIG_DIR or $CODEX_HOME moved
// it, written as below the usual "/.claude" or "/.codex" (the rest of the path kept), so that
// rules naming those folders recognise it; any other path as it is.
std::string withUsualAgentFolders(const std::string& path);

// The working folder recorded in the first 16,384 bytes of a transcript file: the first
// "<cwd>…</cwd>" tag, else the first "cwd":"…" key, with every "\/" turned into "/". Nothing
// when the file cannot be opened, is not a regular file, or its head records no folder.
std::optional<std::string> transcriptCwd(const std::filesystem::path& path);

// A display name for an encoded folder name: its last two non-empty pieces between "-",
// joined by "-" ("-Users-me-my-app" gives "my-app"); fewer pieces give what there is.
std::string shortName(std::string_view encoded);

}  // namespace quillbay::ProjectAttribution
