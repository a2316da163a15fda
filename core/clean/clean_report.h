// The outcome of one clean: one line per recipe, what the scan estimated for what was
// removed, how much free space really came back, what went to the Trash, what failed or
// was refused and why, how long it took, and the sentence that explains a gap between
// removed bytes and free space. A plain value record; copy it freely between threads.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/dates.h"

namespace quillbay {

// Why an item that is no longer what the preview showed is left alone.
inline constexpr std::string_view kChangedSincePreview =
    "Changed since the preview — run a new preview";

struct CleanReport {
  // One recipe's share of a clean, identified by the recipe's title.
  struct Line {
    std::string title;
    std::int64_t estimated = 0;  // scan sizes of this recipe's items that count as cleaned
    int items = 0;               // items that count as cleaned
    int failed = 0;              // items refused or failed

    const std::string& id() const { return title; }
  };

  Date date{};  // when the clean started
  std::vector<Line> lines;
  // Scan sizes of everything removed, trashed or already gone, plus what left the disk of an
  // item whose removal stopped part-way (measured as it went).
  std::int64_t estimated = 0;
  std::int64_t verified = 0;      // free bytes after settling minus before; may be negative
  std::int64_t movedToTrash = 0;  // scan sizes of the items moved to the Trash
  std::map<std::string, std::string> failures;  // item key -> why the removal failed
  std::map<std::string, std::string> refused;   // item key -> why a re-check left it alone
  double duration = 0;                          // seconds, start to end of settling
  bool snapshotsPresent = false;                // local Time Machine snapshots present at the end

  // A report is identified by its start time.
  Date id() const { return date; }

  // Bytes removed outright: estimated − movedToTrash, or 0 when that is negative.
  std::int64_t removed() const;

  // Up to two sentences joined by one space: what sits in the Trash, then why free space
  // rose less or more than what was removed. Nothing when there is nothing to explain.
  std::optional<std::string> summary() const;
};

// Keyed forms: a line {"title", "estimated", "items", "failed"}; a report {"date", "lines",
// "estimated", "verified", "movedToTrash", "failures", "refused", "duration",
// "snapshotsPresent"} with the date as ISO-8601 text (whole seconds). Writing emits every
// key. Throws nlohmann::json::type_error when the duration is not finite, since JSON has
// no form for it and a stand-in would make the stored list unreadable.
void to_json(nlohmann::json& out, const CleanReport::Line& line);
void to_json(nlohmann::json& out, const CleanReport& report);
// Every key is required and must hold its own type (counts and byte sizes integers,
// duration any finite number); unknown keys are ignored. Throws nlohmann::json::exception
// otherwise, so one bad member fails the whole report.
void from_json(const nlohmann::json& in, CleanReport::Line& line);
void from_json(const nlohmann::json& in, CleanReport& report);

}  // namespace quillbay
