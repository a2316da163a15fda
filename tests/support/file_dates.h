// Test helpers that back-date files: set a file's modification and access times to a
// given Date, usually "N seconds/days ago". Symbolic links are changed themselves, not
// followed. Thread-safe (each call is one system call).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>

#include "core/platform/dates.h"

namespace quillbay::test {

// Sets the modification time only. True on success; false when the file is missing or
// the change is refused.
bool setModificationDate(const std::filesystem::path& path, Date date);
// Sets the access time only. Same results.
bool setAccessDate(const std::filesystem::path& path, Date date);
// Sets both times to `date`. Same results.
bool setFileDates(const std::filesystem::path& path, Date date);

// The date `seconds` / `days` before `now` (the real clock by default).
Date secondsAgo(std::int64_t seconds, Date now = std::chrono::system_clock::now());
Date daysAgo(std::int64_t days, Date now = std::chrono::system_clock::now());

}  // namespace quillbay::test
