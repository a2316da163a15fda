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

// Size caps for files that other programs write, so that a huge one (a sparse 1 GB desktop
// entry) costs no memory: small files (desktop entries, units, property lists, manifests)
// and large ones (browsers' extensions.json, settings, package lists).
inline constexpr std::size_t kSmallForeignFileCap = std::size_t{1} << 20;
inline constexpr std::size_t kLargeForeignFileCap = std::size_t{32} << 20;

// The bytes of a regular file (symbolic links followed), or nothing when it is missing,
// not a regular file (a folder, a FIFO, a device), unreadable or longer than `maxBytes`
// (whatever its stated size: the read stops one byte past the cap). `error` (when given)
// then holds the errno: ENOENT when nothing is there, EISDIR for a folder, EINVAL for
// another kind of file, EFBIG for one over the cap.
std::optional<std::string> readFile(const std::filesystem::path& path, int* error = nullptr,
                                    std::size_t maxBytes = SIZE_MAX);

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
