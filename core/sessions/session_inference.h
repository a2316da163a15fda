// Sessions inferred from the agents' own files, for the sessions the hooks did not record:
// Claude Code's transcripts (~/.claude/projects/<folder>/<id>.jsonl) and Codex's rollout
// files (~/.codex/sessions/…/rollout-….jsonl), each read only at its head, and the merge of
// these with the recorded sessions so that each session is listed once. The agents' files
// are only read. No state: every function is thread-safe.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/platform/dates.h"
#include "core/sessions/session_record.h"

namespace quillbay::SessionInference {

// The Claude Code sessions of the `limit` most recently modified transcripts (the "*.jsonl"
// files directly inside the folders of `home` + "/.claude/projects"), newest modification
// first. Only those transcripts are opened; one whose first 65,536 bytes record no
// "cwd":"…" is dropped but still took its place, so fewer than `limit` may come back. A
// session started at its file's creation date (the modification date where the file
// system keeps none) and ended at its modification date once that is more than 1,800 s
// before `now`; until then it runs. A missing projects folder gives nothing; never fails.
std::vector<SessionRecord> claudeSessions(std::string_view home, Date now, std::size_t limit);

// The same for Codex: the files named "rollout-*.jsonl" anywhere below `home` +
// "/.codex/sessions" (symbolic links are never followed into), with the working folder of
// ProjectAttribution::transcriptCwd; the session id is the whole name without ".jsonl".
std::vector<SessionRecord> codexSessions(std::string_view home, Date now, std::size_t limit);

// The recorded sessions followed by the inferred ones whose "<tool>:<sessionID>" no recorded
// session has, ordered by start, newest first; equal starts keep that order, so a recorded
// session comes before an inferred one. Inferred sessions are not compared with each other.
std::vector<SessionRecord> merge(std::vector<SessionRecord> recorded,
                                 std::vector<SessionRecord> inferred);

// The sessions known for `home` at `now`: the recorded ones merged with the 60 newest
// sessions inferred from Claude Code's transcripts, then the 60 newest from Codex's. The one
// list the hand-off, the session commands and the tool server read. Never fails.
std::vector<SessionRecord> known(std::string_view home, Date now);

}  // namespace quillbay::SessionInference
