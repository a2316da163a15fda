// An agent's project folder under ~/.claude/projects and the working folder it recorded, and
// the test that such a folder is gone for good. Shared by the orphan-sessions provider and
// the sessions' project attribution. Plain functions without state; thread-safe.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillbay {

// The working folder recorded in the project folder's transcripts: the first
// "cwd":"<path>" within the first 262,144 bytes of one of its first three ".jsonl"
// entries (listing order), with every "\/" turned into "/" and no other escape undone.
// Nothing when the folder cannot be listed or no such transcript records one; unreadable
// transcripts are passed over.
std::optional<std::string> projectFolder(const std::filesystem::path& folder);

// True only when the folder at `path` provably no longer exists: the standardized path is
// absolute, lies in no cloud folder of `home` (nor, when `noPrompts`, in a folder whose
// reading asks for consent), stat says "no such file", it is on no removable drive that is
// unplugged now, and its nearest existing parent can be opened. Every doubt (other stat
// errors, a relative path, an unreadable parent) answers false. Never fails.
bool folderIsGone(std::string_view path, std::string_view home, bool noPrompts);

}  // namespace quillbay
