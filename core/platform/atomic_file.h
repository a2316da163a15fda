// Whole-file reads and atomic whole-file writes for every store file, the clean-up of
// temporary files that crashed writers left, and the "corrupt-" move-aside of a file that
// cannot be decoded. Thread-safe: each call works on its own temporary file; callers
// serialise writers of one file themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillbay::platform {

// Size caps for files that other programs (or a hostile tree) may put in our way, one per
// kind, so that a huge or endless one (a sparse 1 GB desktop entry, a link into /proc)
// costs no memory and no time: past its cap a file is unreadable.
// Desktop entries, units, property lists, manifests, small kernel files.
inline constexpr std::size_t kSmallForeignFileCap = std::size_t{1} << 20;
// Browsers' extensions.json, settings, package lists.
inline constexpr std::size_t kLargeForeignFileCap = std::size_t{32} << 20;
// Git's own small files (".git", HEAD, config, commondir).
inline constexpr std::size_t kGitFileCap = std::size_t{64} << 10;
// One session record, one receipt.
inline constexpr std::size_t kSessionRecordCap = std::size_t{1} << 20;
inline constexpr std::size_t kReceiptCap = std::size_t{4} << 20;
// A plan lists every item of its recipes; a provider cache entry every item of one tool.
inline constexpr std::size_t kPlanCap = std::size_t{16} << 20;
inline constexpr std::size_t kProviderCacheCap = std::size_t{16} << 20;
// The trash log (and its ".added"), the history files and size snapshots; also what a read
// that names no cap of its own may take.
inline constexpr std::size_t kStoreFileCap = std::size_t{64} << 20;

std::optional<std::string> readFile(const std::filesystem::path& path, int* error = nullptr,
                                    std::size_t maxBytes = kStoreFileCap);

// Writes the bytes to a fresh temporary file in the same folder (".<name>.tmp-<12 hex>",
// created exclusively, mode 0644 unless `mode` says otherwise), flushes it to disk and
// renames it over `path`. The temporary file is flock-ed while it exists, so that a later
// writer can tell it from one a crashed writer left; those are removed first (see
// removeDeadTemporaries). Creates missing parent folders. Returns true on success; on
// failure the old file is untouched, no temporary file is left behind and `error` (when
// given) says why.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* error = nullptr, unsigned mode = 0644);

// As writeFileAtomically, but the new file gets exactly `mode` (permission bits), whatever
// the umask: for rewriting a file that belongs to another program and keeps its mode.
bool writeFileAtomicallyWithMode(const std::filesystem::path& path, std::string_view bytes,
                                 unsigned mode, std::string* error = nullptr);

// Removes the temporary files of writers of `path` that died before renaming them: entries
// named ".<name>.tmp-<12 hex>" in its folder that are regular files nobody holds a lock on.
// A live writer holds its lock from just after creating the file until the rename, so its
// file is never taken (age is no proof: a writer may be stopped for minutes). Temporaries of
// other files are not looked at. Returns how many were removed; failures count as nothing.
int removeDeadTemporaries(const std::filesystem::path& path);

// Renames a file that could not be decoded to "corrupt-<seconds since 1970>-<name>" in
// the same folder, so it is never silently overwritten; an earlier corrupt copy of the
// same second is kept too ("corrupt-<seconds>-<n>-<name>"). Returns the new path, or nothing
// when there was no file or the rename failed.
std::optional<std::filesystem::path> moveAsideCorrupt(const std::filesystem::path& path);

}  // namespace quillbay::platform
