// Claude Code's hooks: the two entries in ~/.claude/settings.json that make Claude Code run
// quillbay-cli when a session starts and when it ends, added, detected and removed here. The
// rest of the file is Claude Code's own and is written back with every value kept (its
// formatting and key order are not). Stateless functions on the caller's thread; there is no
// lock against Claude Code writing the same file: the last writer wins.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/platform/dates.h"

namespace quillbay::ClaudeHooks {

// The settings file cannot be taken apart without losing something; what() is the sentence
// shown to the user, reason() the part in its brackets.
class HookError : public std::runtime_error {
 public:
  explicit HookError(std::string reason);
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

// The settings file is there but not ours to change (read-only, or another user's); what()
// is the sentence shown to the user, reason() the part in its brackets.
class NotWritableError : public std::runtime_error {
 public:
  explicit NotWritableError(std::string reason);
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

// The reasons of NotWritableError.
inline constexpr std::string_view kReadOnly = "it is read-only";
inline constexpr std::string_view kNotOurs = "it belongs to another user";

// The reasons of HookError.
inline constexpr std::string_view kNotValidJson = "not valid JSON";
inline constexpr std::string_view kNumberTooLarge = "a number too large to keep exactly";

// "settings.json" in Claude Code's folder: $CLAUDE_CONFIG_DIR, else "<home>/.claude".
std::filesystem::path settingsFile(const std::filesystem::path& home);

// The hook's command line for an event word ("start", "end"): the tool's path in double
// quotes, then " session <event> --tool claude-code". Hooks run through a shell, so "\", """,
// "$" and "`" in the path are escaped with a backslash and the path stays one literal word.
std::string command(std::string_view cliPath, std::string_view event);

// The two hook entries as text to paste by hand: four lines, no final line feed.
std::string manualSnippet(std::string_view cliPath);

// True when both "SessionStart" and "SessionEnd" hold an entry of ours (an object whose
// "hooks" array holds one of our hook objects, whatever else it holds), wherever the tool it
// runs lies. Any failure to read or parse the file reads as false; never throws.
bool isInstalled(const std::filesystem::path& home);

// Replaces our entries under both events by one new entry each, at the end of each array, and
// rewrites the file (see writeSettings) even when nothing changed. Throws HookError for a file
// that is not a JSON object or holds a number that would not survive the rewrite, and
// std::filesystem::filesystem_error for one that cannot be read, NotWritableError for one not
// ours to change; nothing is written then. A failure to write is passed on (a backup already
// made stays).
void install(const std::filesystem::path& home, std::string_view cliPath, Date now);

// Removes our hook objects, the entries left with no hook, and the event keys and the "hooks"
// object they leave empty. A file
// without a "hooks" object (or no file) is left as it is: nothing written, no backup. Fails
// like install.
void uninstall(const std::filesystem::path& home, Date now);

// The file's JSON object: an empty one when no file is there (a dangling link included) or the
// file is empty. Throws HookError(kNotValidJson) when the bytes are not JSON or not an object,
// HookError(kNumberTooLarge) for an integer beyond 64 bits (it would come back as a rounded
// floating-point number), and filesystem_error when the file cannot be read.
nlohmann::json readSettings(const std::filesystem::path& file);

// Writes the object whole and atomically: pretty-printed, keys sorted, "/" left plain. A link
// at `file` stays a link and its target is rewritten; an existing file keeps its permission
// bits, a new one gets 0600. The file is first copied to "<its name>.quillbay-backup-<now as
// yyyyMMdd-HHmmss, local time>" beside `file`, with the original's mode; when that name is
// taken or the copy fails, the write goes on without a backup. Throws filesystem_error when
// the folder cannot be made or a link not followed, NotWritableError (before any backup) when
// the existing file lacks its owner's write bit or belongs to another user, whoever runs
// this, std::runtime_error when the file cannot be replaced, and the JSON writer's error for
// text that is not UTF-8.
void writeSettings(const nlohmann::json& object, const std::filesystem::path& file, Date now);

}  // namespace quillbay::ClaudeHooks
