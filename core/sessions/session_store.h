// The recorded coding sessions: one JSON file per session in the folder "sessions" of the
// data folder. The recorder is its one writer; everything else reads. No state and no lock of
// its own: each save replaces one whole file atomically, so a reader sees the old or the new
// version, never a mixture. Thread-safe.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/sessions/session_record.h"

namespace quillbay::SessionStore {

// "<data folder>/sessions". Creates nothing.
std::filesystem::path directory();

// The file name of a key: every "/" becomes "_", then every ":" becomes "-", then ".json".
// Nothing when the result is not one plain file-name component of at most 255 bytes (a key
// with control characters, or one too long), so no key can name a file elsewhere.
std::optional<std::string> fileName(std::string_view key);

// Creates the sessions folder (0700: records hold command lines) and its missing parents, when
// it is not there yet. Throws std::filesystem::filesystem_error when it cannot be made.
void makeDirectory(const std::filesystem::path& folder);

// Writes the record whole and atomically (folder 0700, file 0600: records hold command
// lines), replacing an earlier version. Throws std::runtime_error when the key gives no file
// name, or the folder or the file cannot be written; the stored file is then unchanged.
void save(const SessionRecord& record,
          const std::optional<std::filesystem::path>& folder = std::nullopt);

// The record stored under `key` (a SessionRecord::id()), or nothing when its file is
// missing, unreadable or undecodable. Never throws.
std::optional<SessionRecord> load(
    std::string_view key, const std::optional<std::filesystem::path>& folder = std::nullopt);

// As load, for a writer about to replace the record: a file that is there but cannot be
// read or decoded is first moved aside ("corrupt-<seconds>-<name>", see moveAsideCorrupt), so
// the next save never overwrites it. Nothing then, as for a missing file. Never throws.
std::optional<SessionRecord> loadForUpdate(
    std::string_view key, const std::optional<std::filesystem::path>& folder = std::nullopt);

// Every decodable "*.json" file of the folder (not descending), later start first; equal
// starts keep the listing's order. Files that cannot be read or decoded are skipped and left
// where they are. A missing or unlistable folder gives an empty list. Never throws.
std::vector<SessionRecord> all(const std::optional<std::filesystem::path>& folder = std::nullopt);

}  // namespace quillbay::SessionStore
