// The kernel's memory and time figures that a health reading shows: memory pressure (from
// pressure stall information, else the share of available memory), swap in use and the
// time since boot. Each reader takes the root of a /proc tree, so tests can hand it a fake
// one; the parsers are pure. Everything is stateless and thread-safe.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/platform/dates.h"

namespace quillbay::platform {

enum class MemoryPressure { normal, warning, critical };

// From the text of "pressure/memory": critical when the "full" line's avg10 is 10 or more,
// warning when the "some" line's is, else normal. Nothing when the text has no "some" line
// with a readable avg10 (the kernel offers no pressure stall information).
std::optional<MemoryPressure> pressureFromStallInfo(std::string_view text);

// From the text of "meminfo": critical when MemAvailable is below 5 % of MemTotal, warning
// below 15 %, else normal. Nothing when either line is missing or MemTotal is 0.
std::optional<MemoryPressure> pressureFromMeminfo(std::string_view text);

// The pressure under `procRoot`: stall information first, then meminfo; normal when
// neither can be read.
MemoryPressure readMemoryPressure(const std::filesystem::path& procRoot = "/proc");

// SwapTotal minus SwapFree of a "meminfo" text, in bytes (the file counts kibibytes); 0 when
// a line is missing or the difference is negative.
std::int64_t swapUsedFromMeminfo(std::string_view text);

// Swap in use under `procRoot`; 0 when "meminfo" cannot be read.
std::int64_t readSwapUsed(const std::filesystem::path& procRoot = "/proc");

// Seconds from the boot time ("btime" of "stat") to `now`; 0 when the boot time cannot be
// read.
double uptimeSeconds(Date now, const std::filesystem::path& procRoot = "/proc");

}  // namespace quillbay::platform
