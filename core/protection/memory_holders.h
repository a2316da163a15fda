// Memory holders: the program families (desktop AI applications and editors, coding-agent
// command-line tools, local model servers) that hold the most memory right now, one entry
// per family with its resident total and a short detail. A namespace of functions without
// state; everything is thread-safe. current() blocks while it reads the process table and,
// when Ollama is installed, runs `ollama ps`.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/proc.h"

namespace quillbay {

// One family holding memory. Plain value; equality covers every field; its name identifies
// it in lists.
struct MemoryHolder {
  std::string name;    // the family's name ("Cursor", "Claude Code", "Ollama" …)
  std::string detail;  // "2 sessions", "1 process", "llama3:8b, qwen2:1.5b loaded"
  std::int64_t bytes = 0;

  const std::string& id() const { return name; }
  bool operator==(const MemoryHolder&) const = default;
};

namespace MemoryHolders {

// A family with less than this in total is left out.
inline constexpr std::int64_t kFloorBytes = 50'000'000;

// One process: resident size in KiB and its command (a path or a bare name).
struct ProcessRow {
  std::int64_t residentKiB = 0;
  std::string command;
  bool operator==(const ProcessRow&) const = default;
};

// One loaded model of `ollama ps`.
struct ModelRow {
  std::string name;
  std::int64_t bytes = 0;
  bool operator==(const ModelRow&) const = default;
};

// The holders now, largest first: the current user's processes from the process reader,
// and the loaded models when Shell::resolve finds "ollama" (its output read whatever its
// exit status). Empty when nothing holds enough; never fails.
std::vector<MemoryHolder> current();

// The user's processes as rows: the command is argv[0], else the program's path (without
// the kernel's " (deleted)" mark); resident bytes in whole KiB.
std::vector<ProcessRow> processRows(const std::vector<platform::ProcessRow>& processes);

// One "<KiB> <command>" line: white space trimmed, the text before the first space a decimal
// integer, the rest (trimmed, inner spaces kept) the command. Nothing for any other line.
std::optional<ProcessRow> processRow(std::string_view line);

// The family of a command, tested in a fixed order (an application's folder inside its
// ".app" bundle or its Linux executable names first, then the command-line tools by the
// command's last path component); nothing when it belongs to none. Case-sensitive.
std::optional<std::string> family(std::string_view command);

// The models of an `ollama ps` listing, header line skipped, unreadable lines passed over,
// in listing order.
std::vector<ModelRow> ollamaModels(std::string_view text);

// One listing line "NAME ID SIZE UNIT …": the size is the third piece read as a number times
// the unit's decimal multiplier (KB, MB, GB, TB; any other unit 1), cut toward zero.
// Nothing with fewer than four pieces, or a size that is not a finite number of bytes.
std::optional<ModelRow> ollamaModel(std::string_view line);

// Process rows and loaded models into the holders, largest first. Ollama's total is the
// larger of its processes and its models' sizes when any model is loaded.
std::vector<MemoryHolder> group(const std::vector<ProcessRow>& processes,
                                const std::vector<ModelRow>& models);

// One family's holder from its byte total, the process counts by family and the loaded
// models; nothing below kFloorBytes. The detail counts sessions for the agent tools, names
// the models for Ollama when any are loaded, and counts processes otherwise.
std::optional<MemoryHolder> holder(const std::string& family, std::int64_t bytes,
                                   const std::map<std::string, int>& counts,
                                   const std::vector<ModelRow>& models);

}  // namespace MemoryHolders
}  // namespace quillbay

template <>
struct std::hash<quillbay::MemoryHolder> {
  std::size_t operator()(const quillbay::MemoryHolder& holder) const noexcept;
};
