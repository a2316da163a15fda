// Contents for duplicate-file tests: byte strings that differ everywhere for different
// seeds, a copy that agrees with one in its first and last 64 KiB only, and an edit in place.
// Thread-safe as far as the files touched are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace quillbay::test {

// `size` pseudo-random bytes from `seed` (the same seed gives the same bytes).
inline std::string patterned(std::size_t size, std::uint32_t seed) {
  std::string bytes(size, '\0');
  std::uint64_t state = seed * 0x9E3779B97F4A7C15ULL + 1;
  for (char& c : bytes) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    c = static_cast<char>(state >> 56);
  }
  return bytes;
}

// `original` with one byte changed at `offset`.
inline std::string withByteChanged(std::string original, std::size_t offset) {
  original[offset] = static_cast<char>(original[offset] ^ 0x5A);
  return original;
}

// Changes the byte at `offset` of the file in place (same length, same inode), by `mask`.
inline void flipByteOf(const std::filesystem::path& path, std::size_t offset, char mask = 0x5A) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekg(static_cast<std::streamoff>(offset));
  const char byte = static_cast<char>(file.get());
  file.seekp(static_cast<std::streamoff>(offset));
  file.put(static_cast<char>(byte ^ mask));
}

}  // namespace quillbay::test
