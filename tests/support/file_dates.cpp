/*
 * Each setter builds an access and modification pair and passes it to a single utimensat call,
 * with an omit marker in the slot whose time must stay as it is. The "ago" functions touch no
 * file; they compute dates to hand to the setters.
 */
#include "tests/support/file_dates.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace quillbay::test {

namespace {

timespec toTimespec(Date date) {
  using namespace std::chrono;
  // Whole seconds rounded down keep tv_nsec in [0, 1e9) also before 1970.
  auto secs = floor<seconds>(date);
  timespec t{};
  t.tv_sec = static_cast<time_t>(secs.time_since_epoch().count());
  // A date 0.25 s before 1970 becomes tv_sec -1 and tv_nsec 750000000.
  t.tv_nsec = static_cast<long>(duration_cast<nanoseconds>(date - secs).count());
  return t;
}

timespec omit() {
  timespec t{};
  // With this marker utimensat ignores tv_sec and leaves that time alone.
  t.tv_nsec = UTIME_OMIT;
  return t;
}

bool setTimes(const std::filesystem::path& path, timespec accessed, timespec modified) {
  timespec times[2] = {accessed, modified};
  return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

bool setModificationDate(const std::filesystem::path& path, Date date) {
  return setTimes(path, omit(), toTimespec(date));
}

bool setAccessDate(const std::filesystem::path& path, Date date) {
  return setTimes(path, toTimespec(date), omit());
}

bool setFileDates(const std::filesystem::path& path, Date date) {
  return setTimes(path, toTimespec(date), toTimespec(date));
}

Date secondsAgo(std::int64_t seconds, Date now) {
  return now - std::chrono::seconds(seconds);
}

Date daysAgo(std::int64_t days, Date now) {
  return now - std::chrono::days(days);
}

}  // namespace quillbay::test
