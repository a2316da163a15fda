#include "core/platform/file_times.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>

namespace quillbay::platform {

namespace {

Date fromTimestamp(const struct statx_timestamp& stamp) {
  using namespace std::chrono;
  return Date(duration_cast<Date::duration>(seconds(stamp.tv_sec) + nanoseconds(stamp.tv_nsec)));
}

// statx of the entry itself; nothing when it fails.
std::optional<struct statx> statxOf(const std::filesystem::path& path, unsigned int mask) {
  struct statx status {};
  if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, mask, &status) != 0) return std::nullopt;
  return status;
}

}  // namespace

Date distantPast() {
  return Date::min();
}

std::optional<Date> creationDate(const std::filesystem::path& path) {
  const auto status = statxOf(path, STATX_BTIME);
  // Some file systems (and older kernels) answer without a birth time: the mask says so.
  if (!status || (status->stx_mask & STATX_BTIME) == 0) return std::nullopt;
  return fromTimestamp(status->stx_btime);
}

FileDates fileDates(const std::filesystem::path& path) {
  FileDates dates{distantPast(), distantPast()};
  const auto status = statxOf(path, STATX_BTIME | STATX_MTIME);
  if (!status) return dates;
  if ((status->stx_mask & STATX_BTIME) != 0) dates.created = fromTimestamp(status->stx_btime);
  if ((status->stx_mask & STATX_MTIME) != 0) dates.modified = fromTimestamp(status->stx_mtime);
  return dates;
}

}  // namespace quillbay::platform
