// The first bytes of a file as text, for the readers that look only at the start of agents'
// transcripts however long these grow. A head is taken with one bounded read from a regular
// file opened non-blocking, so a FIFO or a device named like a transcript cannot hang the
// reader. Plain functions; thread-safe.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillbay::platform {

// At most `limit` bytes from the start of the file at `path` (symbolic links followed),
// decoded with decodeUtf8Lossy. Nothing when the file cannot be opened or is not a regular
// file; a read that fails counts as no bytes (""), not as an error.
std::optional<std::string> readTextHead(const std::filesystem::path& path, std::size_t limit);

// The bytes as UTF-8 with every ill-formed part (each maximal invalid prefix of a sequence)
// replaced by U+FFFD, so a character cut off at the end becomes one replacement character.
std::string decodeUtf8Lossy(std::string_view bytes);

}  // namespace quillbay::platform
