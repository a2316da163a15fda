/*
 * Turns a process table and an `ollama ps` listing into a ranked list of program families and the
 * memory they hold. Processes become rows of KiB and command, and listing lines become models with
 * a byte size. group() joins the two: it finds each row's family, sums per family, lifts Ollama's
 * total to the size of its loaded models, and lets holder() drop small families and word the
 * detail. current() gathers the live input; the parsing and grouping work on what they are passed.
 */
#include "core/protection/memory_holders.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/platform/hash_combine.h"
#include "core/platform/linux_locations.h"
#include "core/platform/number_text.h"
#include "core/platform/path_text.h"
#include "core/platform/proc.h"
#include "core/platform/shell.h"
#include "core/platform/text.h"

namespace quillbay::MemoryHolders {
namespace {

constexpr double kOllamaTimeout = 6;

// Desktop applications: the folder inside their bundle on a Mac, and the executable names
// their bundle identifier has on Linux (the table the running-app guards share).
struct Application {
  std::string_view bundleFolder;
  std::string_view bundleID;
  std::string_view family;
};
// family() takes the first row that matches. The slashes on both sides make a row match a whole
// folder name, so "/MyCursor.app/" is not Cursor. The family names are also keys for the totals:
// "Ollama" here must equal the name family() gives the command-line server, or one program would
// be split into two holders.
constexpr Application kApplications[] = {
    {"/LM Studio.app/", "ai.elementlabs.lmstudio", "LM Studio"},
    {"/Cursor.app/", "com.todesktop.230313mzl4w4u92", "Cursor"},
    {"/Claude.app/", "com.anthropic.claudefordesktop", "Claude"},
    {"/ChatGPT.app/", "com.openai.chat", "ChatGPT"},
    {"/Windsurf.app/", "com.exafunction.windsurf", "Windsurf"},
    {"/Ollama.app/", "com.electron.ollama", "Ollama"},
};

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

std::int64_t unitMultiplier(std::string_view unit) {
  if (unit == "KB") return 1'000;
  if (unit == "MB") return 1'000'000;
  if (unit == "GB") return 1'000'000'000;
  if (unit == "TB") return 1'000'000'000'000;
  return 1;
}

// An overflowing sum becomes the largest 64-bit value. Wrapping to a negative one would put a huge
// holder below the floor and drop it.
std::int64_t saturatedAdd(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<std::int64_t>::max() : sum;
}

// The plural ending is added for every count but 1: "1 process", "2 processes", "0 processes".
std::string counted(int n, std::string_view noun, std::string_view plural) {
  std::string text = std::to_string(n) + " " + std::string(noun);
  if (n != 1) text += plural;
  return text;
}

}  // namespace

std::vector<MemoryHolder> current() {
  const std::vector<ProcessRow> rows =
      processRows(platform::processReader().processesOfUser(platform::effectiveUserID()));
  std::vector<ModelRow> models;
  // Without the program nothing is run and the model list stays empty, which makes holder()
  // describe Ollama by its process count.
  if (Shell::resolve("ollama"))
    models = ollamaModels(Shell::run("ollama", {"ps"}, kOllamaTimeout).out);
  return group(rows, models);
}

std::vector<ProcessRow> processRows(const std::vector<platform::ProcessRow>& processes) {
  std::vector<ProcessRow> rows;
  rows.reserve(processes.size());
  for (const platform::ProcessRow& process : processes) {
    std::string command = !process.argv.empty() && !process.argv[0].empty()
                              ? process.argv[0]
                              : std::string(platform::withoutDeletedMark(process.executable));
    // With neither an argv[0] nor an executable path there is nothing to find a family by.
    if (command.empty()) continue;
    // Whole KiB, cut down: 5,000 bytes become 4 KiB, which group() turns back into 4,096 bytes.
    rows.push_back({process.rssBytes / 1024, std::move(command)});
  }
  return rows;
}

std::optional<ProcessRow> processRow(std::string_view line) {
  // Trimming first lets a right-aligned number be read: "  2048 /usr/bin/ollama serve" gives 2048
  // and "/usr/bin/ollama serve". A number with nothing after it has no space left and is refused.
  line = platform::trimmedView(line, " \t");
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  std::optional<std::int64_t> kib = platform::parseDecimalInteger(line.substr(0, space));
  if (!kib) return std::nullopt;
  return ProcessRow{*kib, std::string(platform::trimmedView(line.substr(space + 1), " \t"))};
}

std::optional<std::string> family(std::string_view command) {
  const std::string_view name = platform::lastComponent(command);
  // Applications come before the tools, so a program named "claude" inside "/Claude.app/" counts
  // as the desktop "Claude" and not as "Claude Code".
  for (const Application& app : kApplications) {
    const std::vector<std::string>& linuxNames = platform::linuxExecutableNames(app.bundleID);
    if (contains(command, app.bundleFolder) ||
        std::find(linuxNames.begin(), linuxNames.end(), name) != linuxNames.end())
      return std::string(app.family);
  }
  if (name == "claude") return "Claude Code";
  if (name.starts_with("codex") || contains(command, "/.codex/")) return "Codex";
  if (name == "gemini") return "Gemini CLI";
  if (name == "ollama" || name.starts_with("ollama_") || name == "llama-server") return "Ollama";
  return std::nullopt;
}

std::vector<ModelRow> ollamaModels(std::string_view text) {
  std::vector<std::string_view> lines = platform::splitDroppingEmpty(text, '\n');
  std::vector<ModelRow> models;
  // Starts at 1 to pass the header. Empty lines are already dropped, so the header is at index 0
  // even after a blank line, and empty output runs no round.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (std::optional<ModelRow> model = ollamaModel(lines[i])) models.push_back(*model);
  }
  return models;
}

std::optional<ModelRow> ollamaModel(std::string_view line) {
  // Runs of padding spaces yield no pieces, so the columns keep their index: "llama3:8b 365c 6.7
  // GB" has "6.7" at 2 and "GB" at 3, which makes 6,700,000,000 bytes.
  std::vector<std::string_view> pieces = platform::splitDroppingEmpty(line, ' ');
  if (pieces.size() < 4) return std::nullopt;
  std::optional<double> size = platform::parseDecimalDouble(pieces[2]);
  if (!size) return std::nullopt;
  const double bytes = std::trunc(*size * static_cast<double>(unitMultiplier(pieces[3])));
  // A size that is not a finite count within 64 bits names no model we can weigh.
  if (!std::isfinite(bytes) || bytes >= 9.2e18 || bytes <= -9.2e18) return std::nullopt;
  // The cast is defined because the range test above keeps the value just inside the 64-bit limit
  // of about 9.22e18.
  return ModelRow{std::string(pieces[0]), static_cast<std::int64_t>(bytes)};
}

std::vector<MemoryHolder> group(const std::vector<ProcessRow>& processes,
                                const std::vector<ModelRow>& models) {
  std::map<std::string, std::int64_t> totals;
  std::map<std::string, int> counts;
  for (const ProcessRow& row : processes) {
    std::optional<std::string> name = family(row.command);
    if (!name) continue;
    std::int64_t bytes = 0;
    // Clamped for the same reason as in saturatedAdd().
    if (__builtin_mul_overflow(row.residentKiB, std::int64_t{1024}, &bytes))
      bytes = std::numeric_limits<std::int64_t>::max();
    totals[*name] = saturatedAdd(totals[*name], bytes);
    ++counts[*name];
  }
  if (!models.empty()) {
    std::int64_t loaded = 0;
    for (const ModelRow& model : models) loaded = saturatedAdd(loaded, model.bytes);
    // The lookup creates the entry when no Ollama process was seen, so loaded models alone can
    // make a holder. Taking the larger figure avoids counting a model twice, once in its process
    // and once in the listing: 1.2 GB of processes and 6.7 GB of models give 6.7 GB.
    std::int64_t& ollama = totals["Ollama"];
    ollama = std::max(ollama, loaded);
  }
  std::vector<MemoryHolder> holders;
  for (const auto& [name, bytes] : totals) {
    if (std::optional<MemoryHolder> one = holder(name, bytes, counts, models))
      holders.push_back(std::move(*one));
  }
  // The map hands the families over by name and the sort is stable, so equal totals stay in name
  // order and the list does not shuffle between readings.
  std::stable_sort(holders.begin(), holders.end(),
                   [](const MemoryHolder& a, const MemoryHolder& b) { return a.bytes > b.bytes; });
  return holders;
}

std::optional<MemoryHolder> holder(const std::string& family, std::int64_t bytes,
                                   const std::map<std::string, int>& counts,
                                   const std::vector<ModelRow>& models) {
  if (bytes < kFloorBytes) return std::nullopt;
  // A family that comes from loaded models alone has no entry in the counts and is taken as 0.
  const auto count = counts.find(family);
  const int n = count == counts.end() ? 0 : count->second;
  std::string detail;
  // These names must stay equal to the ones family() returns; a renamed tool would fall through to
  // the process wording.
  if (family == "Claude Code" || family == "Codex" || family == "Gemini CLI") {
    detail = counted(n, "session", "s");
  } else if (family == "Ollama" && !models.empty()) {
    std::vector<std::string> names;
    for (const ModelRow& model : models) names.push_back(model.name);
    detail = platform::joinedWith(names, ", ") + " loaded";
  } else {
    detail = counted(n, "process", "es");
  }
  return MemoryHolder{family, std::move(detail), bytes};
}

}  // namespace quillbay::MemoryHolders

// Mixes the three fields that equality compares, so equal holders hash alike. A field left out of
// equality must stay out of here as well.
std::size_t std::hash<quillbay::MemoryHolder>::operator()(
    const quillbay::MemoryHolder& holder) const noexcept {
  std::size_t seed = 0;
  quillbay::platform::hashCombine(seed, std::hash<std::string>{}(holder.name));
  quillbay::platform::hashCombine(seed, std::hash<std::string>{}(holder.detail));
  quillbay::platform::hashCombine(seed, std::hash<std::int64_t>{}(holder.bytes));
  return seed;
}
