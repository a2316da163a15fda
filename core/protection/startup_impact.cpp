/*
 * Joins startup items with a snapshot of processes to show what each item's program is using. The
 * snapshot comes either live from the process reader or from a process-table text; both become a
 * list of Entry values, so matching and sorting are the same for the two. Each item is then
 * compared with the whole list by exact program path, and the sums become its Row. Nothing is kept
 * between calls.
 */
#include "core/protection/startup_impact.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/platform/number_text.h"
#include "core/platform/path_text.h"
#include "core/platform/proc.h"
#include "core/platform/text.h"

namespace quillbay::StartupImpact {
namespace {

std::vector<Row> rowsFor(const std::vector<StartupItem>& items, const std::vector<Entry>& table) {
  std::vector<Row> rows;
  rows.reserve(items.size());
  for (const StartupItem& item : items) rows.push_back({item, usage(item, table)});
  // A stable sort keeps the items' own order among equal weights. The -1 puts a row without usage
  // below one whose processes add up to 0 bytes.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    const std::int64_t left = a.usage ? a.usage->memory : -1;
    const std::int64_t right = b.usage ? b.usage->memory : -1;
    return left > right;
  });
  return rows;
}

// The next word of `text` from `at`, blanks before it skipped; `at` ends up on the blank
// after it (or the end).
std::string_view nextWord(std::string_view text, std::size_t& at) {
  while (at < text.size() && text[at] == ' ') ++at;
  const std::size_t start = at;
  while (at < text.size() && text[at] != ' ') ++at;
  return text.substr(start, at - start);
}

}  // namespace

std::string processName(const StartupItem& item) {
  if (item.program) return std::string(platform::lastComponent(*item.program));
  return item.label;
}

std::vector<Row> measure(const std::vector<StartupItem>& items) {
  return rowsFor(items, entries(platform::processReader().processes()));
}

std::vector<Row> measure(const std::vector<StartupItem>& items, std::string_view processTable) {
  return rowsFor(items, parseProcessTable(processTable));
}

std::vector<Entry> entries(const std::vector<platform::ProcessRow>& processes) {
  std::vector<Entry> table;
  table.reserve(processes.size());
  for (const platform::ProcessRow& process : processes) {
    // A program whose file was replaced while it runs carries the deleted mark; with the mark left
    // on, its path would no longer equal the item's.
    table.push_back({process.rssBytes, process.cpuSeconds,
                     std::string(platform::withoutDeletedMark(process.executable)),
                     process.argv.empty() ? std::string() : process.argv[0]});
  }
  return table;
}

std::vector<Entry> parseProcessTable(std::string_view text) {
  std::vector<Entry> table;
  for (std::string_view line : platform::splitDroppingEmpty(text, '\n')) {
    std::size_t at = 0;
    const std::string_view size = nextWord(line, at);
    const std::string_view time = nextWord(line, at);
    // After two words `at` rests on the blank behind the time. If it has reached the end of the
    // line, there is no command, and `at + 1` below would be out of range.
    if (size.empty() || time.empty() || at >= line.size()) continue;
    const std::string_view command = platform::trimmedView(line.substr(at + 1), " \t");
    if (command.empty()) continue;
    const std::optional<std::int64_t> kib = platform::parseDecimalInteger(size);
    std::int64_t bytes = 0;
    // A size too large to express in bytes drops the line instead of wrapping round.
    if (!kib || __builtin_mul_overflow(*kib, std::int64_t{1024}, &bytes)) continue;
    table.push_back({bytes, cpuSeconds(time), std::string(command), {}});
  }
  return table;
}

double cpuSeconds(std::string_view text) {
  double seconds = 0;
  double weight = 1;
  const std::vector<std::string_view> parts = platform::splitDroppingEmpty(text, ':');
  // Going from the right makes the last part seconds however many parts there are: "1:02:03" adds
  // 3, then 2 * 60, then 1 * 3,600.
  for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
    seconds += platform::parseDecimalDouble(*part).value_or(0) * weight;
    weight *= 60;
  }
  return seconds;
}

std::optional<Usage> usage(const StartupItem& item, const std::vector<Entry>& entries) {
  if (!item.program || !item.program->starts_with('/')) return std::nullopt;
  const std::string& program = *item.program;
  Usage total;
  for (const Entry& entry : entries) {
    // Either name is enough, and an entry that matches by both is still counted once. An empty
    // `startedAs` can't match, since `program` starts with "/".
    if (entry.command != program && entry.startedAs != program) continue;
    ++total.processes;
    // On overflow the builtin stores the wrapped sum, so it is replaced by the largest value and
    // the item still sorts first.
    if (__builtin_add_overflow(total.memory, entry.bytes, &total.memory))
      total.memory = std::numeric_limits<std::int64_t>::max();
    total.cpuSeconds += entry.cpuSeconds;
  }
  if (total.processes == 0) return std::nullopt;
  return total;
}

}  // namespace quillbay::StartupImpact
