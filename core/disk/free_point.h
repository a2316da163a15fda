// One point of the free-space timeline: when the volume was read, its free bytes and its
// capacity. A plain value compared and hashed by all three fields; thread-safe to copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>

#include "core/platform/dates.h"

namespace quillbay {

struct FreePoint {
  Date date{};             // time of the volume reading
  std::int64_t free = 0;   // the reading's free bytes
  std::int64_t total = 0;  // the reading's capacity in bytes

  bool operator==(const FreePoint&) const = default;
};

// Keyed form {"date", "free", "total"}, the date as ISO-8601 text (whole seconds).
void to_json(nlohmann::json& out, const FreePoint& point);
// Every key is required; unknown keys are ignored. Throws nlohmann::json::exception on a
// missing key, a byte count that is not a 64-bit integer or a date not in ISO-8601 text.
void from_json(const nlohmann::json& in, FreePoint& point);

}  // namespace quillbay

template <>
struct std::hash<quillbay::FreePoint> {
  std::size_t operator()(const quillbay::FreePoint& point) const noexcept;
};
