// Small helpers shared by the demo builders: demo dates as ages before DemoData::now() and
// demo paths below the demo home. Pure; thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/platform/dates.h"

namespace quillbay::DemoData::detail {

// Seconds in a day: the demo's ages are written in days.
inline constexpr std::int64_t kDay = 86'400;

// now() minus `seconds`.
Date ago(std::int64_t seconds);
// `reference` minus `seconds`.
Date before(Date reference, std::int64_t seconds);
// "/home/demo" for an empty relative path, else "/home/demo/" followed by it.
std::string homePath(std::string_view relative);
// The path with "~" in place of a leading "/home/demo"; any other path as it is.
std::string tildePath(std::string_view path);

}  // namespace quillbay::DemoData::detail
