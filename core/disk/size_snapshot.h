// Folder sizes at one moment: when they were measured, the measured root, the volume's
// free-space reading then and the allocated bytes of each folder the deep scan chose.
// A plain value: copy it freely between threads.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "core/platform/dates.h"
#include "core/platform/volume_status.h"

namespace quillbay {

struct SizeSnapshot {
  Date date{};                                // when the measurement was taken
  std::string root;                           // path of the measured root folder
  std::optional<VolumeStatus> volume;         // the root volume's reading at that moment
  std::map<std::string, std::int64_t> sizes;  // folder path -> allocated bytes
};

// Keyed form {"date", "root", "volume", "sizes"}: dates as ISO-8601 text (whole seconds),
// "volume" left out when absent, "sizes" an object of path -> integer.
void to_json(nlohmann::json& out, const SizeSnapshot& snapshot);
// "date", "root" and "sizes" are required; a missing or null "volume" reads as absent;
// unknown keys are ignored. Throws nlohmann::json::exception on a missing key, a value of
// the wrong type, a size outside 64 bits or a date that is not ISO-8601 text.
void from_json(const nlohmann::json& in, SizeSnapshot& snapshot);

}  // namespace quillbay
