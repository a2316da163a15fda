#include "core/platform/dates.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace quillbay {

namespace {

constexpr double kSince1970To2001 = 978307200.0;

using days_t = std::chrono::sys_days;

bool allDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

int number(std::string_view s) {
  int n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}

}  // namespace

std::string toIso8601(Date date) {
  using namespace std::chrono;
  auto secs = floor<seconds>(date);
  auto day = floor<days>(secs);
  year_month_day ymd{day};
  hh_mm_ss hms{secs - day};
  // Written digit by digit: a scan report dates thousands of items. The clock's range
  // (about 1678 to 2262) keeps every year at four digits.
  std::string text = "0000-00-00T00:00:00Z";
  auto put = [&text](std::size_t at, unsigned value, std::size_t width) {
    for (std::size_t i = width; i > 0; --i, value /= 10) text[at + i - 1] = char('0' + value % 10);
  };
  put(0, unsigned(int(ymd.year())), 4);
  put(5, unsigned(ymd.month()), 2);
  put(8, unsigned(ymd.day()), 2);
  put(11, unsigned(hms.hours().count()), 2);
  put(14, unsigned(hms.minutes().count()), 2);
  put(17, unsigned(hms.seconds().count()), 2);
  return text;
}

std::optional<Date> parseIso8601(std::string_view t) {
  using namespace std::chrono;
  // YYYY-MM-DDTHH:MM:SSZ
  if (t.size() != 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' ||
      t[16] != ':' || t[19] != 'Z')
    return std::nullopt;
  auto y = t.substr(0, 4), mo = t.substr(5, 2), d = t.substr(8, 2), h = t.substr(11, 2),
       mi = t.substr(14, 2), s = t.substr(17, 2);
  for (auto part : {y, mo, d, h, mi, s})
    if (!allDigits(part)) return std::nullopt;
  year_month_day ymd{year{number(y)}, month{unsigned(number(mo))}, day{unsigned(number(d))}};
  if (!ymd.ok() || number(h) > 23 || number(mi) > 59 || number(s) > 59) return std::nullopt;
  // The clock counts nanoseconds in 64 bits: years outside about 1678–2261 do not fit.
  if (number(y) < 1678 || number(y) > 2261) return std::nullopt;
  return Date{sys_days{ymd} + hours{number(h)} + minutes{number(mi)} + seconds{number(s)}};
}

double secondsSince1970(Date date) {
  return std::chrono::duration<double>(date.time_since_epoch()).count();
}

Date dateFromSecondsSince1970(double seconds) {
  using namespace std::chrono;
  if (!std::isfinite(seconds)) seconds = 0;
  // Clamped to what the clock can hold (about ±292 years): converting a larger double to
  // integer ticks is undefined behaviour. Rounded to the nearest tick, not truncated.
  constexpr double kLimit = 9.2e9;
  seconds = std::clamp(seconds, -kLimit, kLimit);
  duration<double, system_clock::period> ticks = duration<double>(seconds);
  return Date{system_clock::duration(static_cast<system_clock::rep>(std::llround(ticks.count())))};
}

double secondsSince2001(Date date) {
  return secondsSince1970(date) - kSince1970To2001;
}

Date dateFromSecondsSince2001(double seconds) {
  return dateFromSecondsSince1970(seconds + kSince1970To2001);
}

std::string localTimeText(Date date, const char* format) {
  const std::time_t when =
      std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(date));
  // localtime_r need not look at TZ again; tzset makes a changed TZ count.
  ::tzset();
  struct tm local {};
  if (::localtime_r(&when, &local) == nullptr) return {};
  char text[128];
  const std::size_t n = std::strftime(text, sizeof text, format, &local);
  return std::string(text, n);
}

Date addingSaturated(Date date, std::chrono::nanoseconds offset) {
  const auto ticks = std::chrono::duration_cast<Date::duration>(offset).count();
  Date::rep moved = 0;
  if (__builtin_add_overflow(date.time_since_epoch().count(), ticks, &moved))
    return ticks > 0 ? Date::max() : Date::min();
  return Date(Date::duration(moved));
}

}  // namespace quillbay
