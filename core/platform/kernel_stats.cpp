/*
 * Turns text from /proc into a memory pressure level, a swap figure and an uptime. The read
 * functions load a file and hand its text to the parsers, which pick out single numbers through
 * the two helpers in the unnamed namespace. A number that is missing or unreadable travels up as
 * an empty optional and becomes a plain fallback, normal or 0, before it reaches a caller of the
 * read functions.
 */
#include "core/platform/kernel_stats.h"

#include <vector>

#include "core/platform/atomic_file.h"
#include "core/platform/number_text.h"
#include "core/platform/proc.h"
#include "core/platform/text.h"

namespace quillbay::platform {
namespace {

constexpr double kStallLimit = 10;  // percent of the last ten seconds

// The avg10 value of the line that begins with `kind` ("some" or "full").
std::optional<double> averageOfTen(std::string_view text, std::string_view kind) {
  for (std::string_view line : splitDroppingEmpty(text, '\n')) {
    std::vector<std::string_view> fields = splitDroppingEmpty(line, ' ');
    if (fields.empty() || fields[0] != kind) continue;
    for (std::string_view field : fields) {
      // The first avg10 field on a matching line decides: "avg10=12.50" hands "12.50" to the
      // number parser, and whatever that yields is the answer, with no later line tried.
      if (field.starts_with("avg10=")) return parseDecimalDouble(field.substr(6));
    }
  }
  return std::nullopt;
}

// The kibibytes of a "Name:   1234 kB" line of meminfo.
std::optional<std::int64_t> meminfoValue(std::string_view text, std::string_view name) {
  for (std::string_view line : splitDroppingEmpty(text, '\n')) {
    // The colon must follow the name directly, so a longer name that merely begins with `name`
    // does not match. For "MemTotal:  16384 kB" the first field after the colon is "16384".
    if (!line.starts_with(name) || line.substr(name.size(), 1) != ":") continue;
    std::vector<std::string_view> fields = splitDroppingEmpty(line.substr(name.size() + 1), ' ');
    if (fields.empty()) return std::nullopt;
    return parseDecimalInteger(fields[0]);
  }
  return std::nullopt;
}

}  // namespace

std::optional<MemoryPressure> pressureFromStallInfo(std::string_view text) {
  std::optional<double> some = averageOfTen(text, "some");
  if (!some) return std::nullopt;
  std::optional<double> full = averageOfTen(text, "full");
  // The "full" line is tested first because critical outranks warning; without that line the
  // result can still be warning or normal. With some at 25 and full at 3 the answer is warning.
  if (full && *full >= kStallLimit) return MemoryPressure::critical;
  if (*some >= kStallLimit) return MemoryPressure::warning;
  return MemoryPressure::normal;
}

std::optional<MemoryPressure> pressureFromMeminfo(std::string_view text) {
  std::optional<std::int64_t> total = meminfoValue(text, "MemTotal");
  std::optional<std::int64_t> available = meminfoValue(text, "MemAvailable");
  if (!total || !available || *total <= 0) return std::nullopt;
  // Whole numbers: 100 × available against 5 × total, no rounding at the edge.
  const long double share = static_cast<long double>(*available) * 100;
  // With a total of 16000000 kB the right side is 80000000: 790000 kB available gives 79000000 and
  // is critical, while 800000 kB gives exactly 80000000 and is only warning.
  if (share < static_cast<long double>(*total) * 5) return MemoryPressure::critical;
  if (share < static_cast<long double>(*total) * 15) return MemoryPressure::warning;
  return MemoryPressure::normal;
}

MemoryPressure readMemoryPressure(const std::filesystem::path& procRoot) {
  if (std::optional<std::string> stall =
          readFile(procRoot / "pressure" / "memory", nullptr, kSmallForeignFileCap)) {
    // A file that was read but holds no usable "some" line falls through to meminfo, just as an
    // unreadable one does.
    if (std::optional<MemoryPressure> pressure = pressureFromStallInfo(*stall)) return *pressure;
  }
  if (std::optional<std::string> meminfo =
          readFile(procRoot / "meminfo", nullptr, kSmallForeignFileCap)) {
    if (std::optional<MemoryPressure> pressure = pressureFromMeminfo(*meminfo)) return *pressure;
  }
  return MemoryPressure::normal;
}

std::int64_t swapUsedFromMeminfo(std::string_view text) {
  std::optional<std::int64_t> total = meminfoValue(text, "SwapTotal");
  std::optional<std::int64_t> free = meminfoValue(text, "SwapFree");
  if (!total || !free || *total <= *free) return 0;
  // A total of 2097148 kB with 2000000 kB free leaves 97148 kB, which is 99479552 bytes.
  return (*total - *free) * 1024;
}

std::int64_t readSwapUsed(const std::filesystem::path& procRoot) {
  std::optional<std::string> meminfo =
      readFile(procRoot / "meminfo", nullptr, kSmallForeignFileCap);
  return meminfo ? swapUsedFromMeminfo(*meminfo) : 0;
}

double uptimeSeconds(Date now, const std::filesystem::path& procRoot) {
  std::optional<std::int64_t> boot = bootTime(procRoot);
  if (!boot) return 0;
  return secondsSince1970(now) - static_cast<double>(*boot);
}

}  // namespace quillbay::platform
