/*
 * Asks the system for a file's status; the optional-returning forms are built on the bool ones, so
 * a failed lstat or stat leaves its errno for callers of both.
 */
#include "core/platform/file_status.h"

namespace quillbay::platform {

std::optional<struct stat> linkStatus(const std::filesystem::path& path) {
  struct stat st {};
  if (!linkStatus(path, st)) return std::nullopt;
  return st;
}

std::optional<struct stat> fileStatus(const std::filesystem::path& path) {
  struct stat st {};
  if (!fileStatus(path, st)) return std::nullopt;
  return st;
}

bool linkStatus(const std::filesystem::path& path, struct stat& status) {
  return ::lstat(path.c_str(), &status) == 0;
}

bool fileStatus(const std::filesystem::path& path, struct stat& status) {
  return ::stat(path.c_str(), &status) == 0;
}

}  // namespace quillbay::platform
