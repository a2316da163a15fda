// File dates beyond what stat gives: the creation ("birth") date, read with statx where the
// file system keeps one, and a file's creation and modification dates together with the
// distant past standing in for a date that cannot be read. Plain functions; thread-safe.
#pragma once

#include <filesystem>
#include <optional>

#include "core/platform/dates.h"

namespace quillbay::platform {

// The earliest time a Date holds; stands in for a date that cannot be read. Subtracting it
// from another Date overflows: compare with it, don't measure from it.
Date distantPast();

// The creation date of the entry at `path` (a final symbolic link is dated itself), from
// statx's birth time. Nothing when the entry cannot be examined or when its file system
// keeps no birth time.
std::optional<Date> creationDate(const std::filesystem::path& path);

// The creation and modification dates of one entry.
struct FileDates {
  Date created{};
  Date modified{};

  bool operator==(const FileDates&) const = default;
};

// Both dates of the entry at `path` (a final symbolic link is dated itself). A date that
// cannot be read (no birth time on this file system) is distantPast(); when the entry
// cannot be examined at all, both are. Never fails.
FileDates fileDates(const std::filesystem::path& path);

}  // namespace quillbay::platform
