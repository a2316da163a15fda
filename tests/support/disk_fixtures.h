// Files of a chosen allocated size and du's word on a tree: what size tests compare against.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quillbay::test {

// A file of `bytes` written bytes (parents made).
void writeBytes(const std::filesystem::path& path, std::size_t bytes);
// A file whose `bytes` blocks are allocated without writing them (parents made); false on
// any failure.
bool allocateFile(const std::filesystem::path& path, std::int64_t bytes);
// A sparse file `length` bytes long with one 4096-byte block written in its middle (parents
// made); false on any failure.
bool writeSparse(const std::filesystem::path& path, off_t length);
// A file of `logical` bytes whose first `written` bytes hold data and the rest is a hole
// (parents made); false on any failure.
bool writeDataThenHole(const std::filesystem::path& path, std::int64_t logical,
                       std::int64_t written);
// st_blocks × 512 of the path itself (a link is not followed); -1 when lstat fails.
std::int64_t allocatedOf(const std::filesystem::path& path);
// `du -s -B1 [extra…] -- path`, run without a shell: allocated bytes, hard links counted
// once, also when du could not read a folder inside; -1 when du prints no total.
std::int64_t duBytes(const std::filesystem::path& path, const std::vector<std::string>& extra = {});

}  // namespace quillbay::test
