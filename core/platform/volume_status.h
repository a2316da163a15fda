// One reading of a volume's capacity and free space (total, free, available for important
// use, when). A plain value: copy it freely between threads. Reading a volume keeps no
// state and may run on any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "core/platform/dates.h"

namespace quillbay {

struct VolumeStatus {
  std::int64_t total = 0;                  // capacity in bytes
  std::int64_t free = 0;                   // bytes available right now
  std::int64_t availableForImportant = 0;  // free plus what can be purged; never below free
  Date date{};                             // when the reading was taken
  // Blocks the file system keeps back for the system (free, but not for ordinary users).
  // Read with the volume, never stored: a stored reading has 0 here.
  std::int64_t reserved = 0;

  bool operator==(const VolumeStatus&) const = default;

  // availableForImportant − free, or 0 when that is not positive.
  std::int64_t purgeable() const;
  // What is used of what ordinary users can have, as `df` counts it:
  // max(total − reserved − free, 0) ÷ (total − reserved), or 0 when that is not above 0.
  // Reserved blocks are the system's, neither used by files nor free.
  double usedFraction() const;

  // A fresh reading (dated now) of the volume holding `at`, any path on it. Nothing when
  // the volume's values cannot be read, e.g. because the path does not exist.
  static std::optional<VolumeStatus> read(const std::filesystem::path& at);

  // Bytes the file system holding `at` keeps back for the system (its reserved blocks:
  // free blocks less those available to ordinary users); 0 when it cannot be read.
  static std::int64_t reservedBytes(const std::filesystem::path& at);

  // The reading made of raw volume values: nothing when total or available is missing;
  // availableForImportant is the larger of important and available (available when
  // important is missing).
  static std::optional<VolumeStatus> fromValues(std::optional<std::int64_t> total,
                                                std::optional<std::int64_t> available,
                                                std::optional<std::int64_t> important, Date date);
};

// Keyed form {"total", "free", "availableForImportant", "date"}: sizes as integers, the date
// as ISO-8601 text (whole seconds). With ordered_json the keys keep that order.
void to_json(nlohmann::json& out, const VolumeStatus& status);
void to_json(nlohmann::ordered_json& out, const VolumeStatus& status);
// Every key is required; unknown keys are ignored. Throws nlohmann::json::exception when a
// key is missing, a size is not an integer or the date is not ISO-8601 text.
void from_json(const nlohmann::json& in, VolumeStatus& status);
void from_json(const nlohmann::ordered_json& in, VolumeStatus& status);

}  // namespace quillbay
